#include "keptfile/kept_file.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expect_raises.h"
#include "memory_file_system.h"

namespace adagious::keptfile {
namespace {

using platform::Fault;
using testkit::MemoryFileSystem;

// Writes `text` to the kept file at `path` and commits it.
void keep(MemoryFileSystem& file_system, const std::string& path, const std::string& text) {
  const auto kept =
      KeptFile::open(file_system, path, [](const platform::FileId&) { return false; });
  const platform::Transferred stored =
      kept->write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  ASSERT_EQ(stored.fault, Fault::kNone);
  kept->commit();
  kept->close();
}

// A file that another program holds open against a replace is written in
// place at the commit. The new file's space is given back first, so a disk
// with room for the new text once takes it whole; where that room is gone
// by then, the commit fails with the disk full and the old file stays as it
// was, never cut.
TEST(KeptFile, FileHeldOpenAgainstAReplaceIsWrittenInPlaceOnlyWhole) {
  struct Case {
    const char* name;
    std::size_t old_length;
    std::size_t new_length;
    bool space_taken_meanwhile;  // By another program, once the new file is gone.
    bool whole;
  };
  const Case cases[] = {
      {"longer, room for it once", 700, 1500, false, true},
      {"shorter, no room to spare", 1500, 700, false, true},
      {"as long, no room to spare", 900, 900, false, true},
      {"longer, the room taken meanwhile", 700, 1500, true, false},
      {"shorter, the room taken meanwhile", 1500, 700, true, true},
      {"none there before, the room taken meanwhile", 0, 700, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem file_system;
    const std::string old_text(c.old_length, 'o');
    const std::string new_text(c.new_length, 'n');
    if (c.old_length != 0) {
      file_system.add_file("/work/DAILY.BBS", old_text);
    }
    file_system.disk_space = c.new_length;  // The new file fits, and no more.
    file_system.fail = [&](testkit::Call call) {
      if (call == testkit::Call::kSeek && c.space_taken_meanwhile) {
        file_system.disk_space = 0;
      }
      return call == testkit::Call::kRename ? Fault::kLocked : Fault::kNone;
    };
    if (c.whole) {
      keep(file_system, "/work/DAILY.BBS", new_text);
      EXPECT_EQ(file_system.contents("/work/DAILY.BBS"), new_text);
    } else {
      testkit::expect_raises(error::ErrorNumber::kDiskFull,
                             [&] { keep(file_system, "/work/DAILY.BBS", new_text); });
      if (c.old_length != 0) {
        EXPECT_EQ(file_system.contents("/work/DAILY.BBS"), old_text);
      }
    }
    std::vector<std::string> names{"/", "/work"};
    if (c.whole || c.old_length != 0) {
      names.emplace_back("/work/DAILY.BBS");
    }
    EXPECT_EQ(file_system.paths(), names);
    EXPECT_EQ(file_system.open_handles(), 0);
  }
}

}  // namespace
}  // namespace adagious::keptfile
