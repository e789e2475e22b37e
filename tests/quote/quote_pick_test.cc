#include "quote/quote_pick.h"

#include <string>

#include <gtest/gtest.h>

#include "expect_raises.h"
#include "memory_file_system.h"
#include "quote/configuration.h"

namespace adagious::quote {
namespace {

using errortrap::ErrorNumber;
using testkit::expect_raises;
using testkit::MemoryFileSystem;

std::string ten_lines() {
  std::string data;
  for (int i = 1; i <= 10; ++i) {
    data += "quote " + std::to_string(i) + "\r\n";
  }
  return data;
}

// The whole pick, as the run sequence makes it, at a given time of day.
std::string pick_at(MemoryFileSystem& file_system, platform::TimeOfDay time) {
  textfile::Channels files(file_system);
  Generator generator;
  const float count = count_quotes(files);
  generator.seed(static_cast<double>(time_of_day_value(time)));
  const float pick = pick_from_draw(generator.draw(), count);
  return read_quote(files, pick);
}

TEST(QuotePick, TenLinesAtNoonAndMidnight) {
  MemoryFileSystem file_system;
  file_system.add_file("/work/ADAGIOUS.DAT", ten_lines());
  EXPECT_EQ(pick_at(file_system, {12, 0, 0, 0}), "quote 6");
  EXPECT_EQ(pick_at(file_system, {0, 0, 0, 0}), "quote 8");
  EXPECT_EQ(file_system.open_handles(), 0);
}

TEST(QuotePick, EmptyFileFailsInTheSecondPass) {
  MemoryFileSystem file_system;
  file_system.add_file("/work/ADAGIOUS.DAT", "");
  textfile::Channels files(file_system);
  EXPECT_EQ(count_quotes(files), 0.0F);
  expect_raises(ErrorNumber::kInputPastEndOfFile, [&] { read_quote(files, 1.0F); });
}

TEST(QuotePick, SecondPassSeeksOnlyInAnUnchangedFile) {
  std::string data;
  for (int i = 1; i <= 50000; ++i) {
    data += "line " + std::to_string(i) + "\r\n";
  }
  MemoryFileSystem file_system;
  file_system.read_size = 4096;
  file_system.add_file("/work/ADAGIOUS.DAT", data);
  textfile::Channels files(file_system);
  EXPECT_EQ(count_quotes(files), 50000.0F);
  EXPECT_EQ(read_quote(files, 49999.0F), "line 49999");
  EXPECT_EQ(file_system.seeks, 1);

  // Changed between the passes: read plainly from the start again.
  EXPECT_EQ(count_quotes(files), 50000.0F);
  file_system.add_file("/work/ADAGIOUS.DAT", "changed\r\n" + data);
  EXPECT_EQ(read_quote(files, 49999.0F), "line 49998");
  EXPECT_EQ(file_system.seeks, 1);
}

TEST(Configuration, ReadsFourLines) {
  struct Case {
    std::string file;
    std::string path;  // Empty with error != 0.
    int error;
  };
  const Case cases[] = {
      {"h1\r\nh2\r\nh3\r\nC:\\BBS\\X.BBS", "C:\\BBS\\X.BBS", 0},
      {"h1\r\nh2\r\nh3\r\nX.BBS\r\nfive\r\nsix\r\n", "X.BBS", 0},
      {"h1\r\nh2\r\nh3\r\n\r\n", "", 0},
      {"h1\r\nh2\r\nh3\r\n\nX.BBS\r\n", "\nX.BBS", 0},
      {"h1\r\nh2\r\nh3\r\nX.BBS\r\n\x1A", "X.BBS", 0},
      {"h1\r\nh2\r\nh3\r\n", "", 62},
      {"h1\nh2\nh3\nX.BBS\n", "", 62},
      {"h1\r\nh2\r\n\x1Ah3\r\nX.BBS\r\n", "", 62},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.file));
    MemoryFileSystem file_system;
    file_system.add_file("/work/adagious.cfg", c.file);
    textfile::Channels files(file_system);
    try {
      const Configuration configuration = read_configuration(files);
      EXPECT_EQ(c.error, 0);
      EXPECT_EQ(configuration.header_1, "h1");
      EXPECT_EQ(configuration.bulletin_path, c.path);
      EXPECT_EQ(file_system.open_handles(), 0);
    } catch (const errortrap::RunError& failure) {
      EXPECT_EQ(static_cast<int>(failure.number), c.error);
    }
  }
}

}  // namespace
}  // namespace adagious::quote
