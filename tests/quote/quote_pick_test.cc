#include "quote/quote_pick.h"

#include <string>

#include <gtest/gtest.h>

#include "expect_raises.h"
#include "memory_file_system.h"

namespace adagious::quote {
namespace {

using error::ErrorNumber;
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

TEST(QuotePick, PickFromDraw) {
  struct Case {
    std::uint32_t drawn;
    float count;
    float pick;
  };
  constexpr Case kCases[] = {
      {0x8CEFC3, 10.0F, 6.0F},
      {0xC39EC3, 10.0F, 8.0F},
      {0x000000, 10.0F, 1.0F},
      {0xFFFFFF, 10.0F, 10.0F},
      {0x8CEFC3, 0.0F, 1.0F},
      {0xFFFFFF, 1.0F, 1.0F},
      {0xFFFFFF, 16777216.0F, 16777216.0F},
      {0x800000, 16777216.0F, 8388609.0F},
      {0x000001, 16777216.0F, 2.0F},
      {0x000000, 16777216.0F, 1.0F},
      {0x7FFFFF, 2.0F, 1.0F},
      {0x800000, 2.0F, 2.0F},
      {0xAAAAAA, 3.0F, 2.0F},  // 0xAAAAAA * 3 just under 2 * 2^24,
      {0xAAAAAB, 3.0F, 3.0F},  // and just over.
      {0xFFFFFF, 16777215.0F, 16777215.0F},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.drawn);
    EXPECT_EQ(pick_from_draw(static_cast<float>(c.drawn) / 16777216.0F, c.count), c.pick);
  }
}

TEST(QuotePick, CountStopsGrowingAt2To24) {
  EXPECT_EQ(count_as_single(0), 0.0F);
  EXPECT_EQ(count_as_single(12), 12.0F);
  EXPECT_EQ(count_as_single(16777215), 16777215.0F);
  EXPECT_EQ(count_as_single(16777216), 16777216.0F);
  EXPECT_EQ(count_as_single(20000000), 16777216.0F);
  // The single arithmetic it stands for.
  volatile float count = 16777216.0F;
  count = count + 1.0F;
  EXPECT_EQ(count, 16777216.0F);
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

// The second pass seeks to a checkpoint of the first, in a file with LF
// line ends too.
TEST(QuotePick, SecondPassSeeksOnlyInAnUnchangedFile) {
  for (const std::string line_end : {"\r\n", "\n"}) {
    SCOPED_TRACE(line_end == "\n" ? "LF" : "CR LF");
    // The count tells an LF file's line ends as it goes: it reads the file
    // once, with no look ahead and no seek back, as it reads a CR LF file.
    const int look_ahead = 0;
    std::string data;
    for (int i = 1; i <= 50000; ++i) {
      data += "line " + std::to_string(i) + line_end;
    }
    MemoryFileSystem file_system;
    file_system.read_size = 4096;
    file_system.add_file("/work/ADAGIOUS.DAT", data);
    textfile::Channels files(file_system);
    EXPECT_EQ(count_quotes(files), 50000.0F);
    EXPECT_EQ(file_system.seeks, look_ahead);
    EXPECT_EQ(read_quote(files, 49999.0F), "line 49999");
    EXPECT_EQ(file_system.seeks, look_ahead + 1);

    // Changed between the passes: read plainly from the start again.
    file_system.seeks = 0;
    EXPECT_EQ(count_quotes(files), 50000.0F);
    std::string changed = "changed" + line_end;
    changed += data;
    file_system.add_file("/work/ADAGIOUS.DAT", changed);
    EXPECT_EQ(read_quote(files, 49999.0F), "line 49998");
    // A changed file is read without its count, which looks ahead in an LF
    // file for its line ends and seeks back.
    EXPECT_EQ(file_system.seeks, line_end == "\n" ? 1 : 0);
  }
}

}  // namespace
}  // namespace adagious::quote
