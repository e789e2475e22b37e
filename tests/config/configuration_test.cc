/*
 * Runs read_configuration over small files held in memory and compares each outcome with a table
 * row: either the fourth line comes back as the bulletin path, or error 62 is raised.
 */
#include "config/configuration.h"

#include <string>

#include <gtest/gtest.h>

#include "error/error.h"
#include "memory_file_system.h"

namespace adagious::config {
namespace {

using testkit::MemoryFileSystem;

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
      {"h1\nh2\nh3\nX.BBS\n", "X.BBS", 0},  // LF line ends.
      {"h1\nh2\nh3\r\nX.BBS\n", "", 62},    // A CR: LFs are data.
      {"h1\r\nh2\r\n\x1Ah3\r\nX.BBS\r\n", "", 62},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.file));
    MemoryFileSystem file_system;
    file_system.add_file("/work/adagious.cfg", c.file);
    textfile::Channels files(file_system);
    // A row that expects 62 also fails if the read succeeds, as its number is then compared with
    // 0.
    try {
      const Configuration configuration = read_configuration(files);
      EXPECT_EQ(c.error, 0);
      EXPECT_EQ(configuration.header_1, "h1");
      EXPECT_EQ(configuration.bulletin_path, c.path);
      EXPECT_EQ(file_system.open_handles(), 0);
    } catch (const error::RunError& failure) {
      EXPECT_EQ(static_cast<int>(failure.number), c.error);
    }
  }
}

}  // namespace
}  // namespace adagious::config
