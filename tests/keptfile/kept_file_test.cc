#include "keptfile/kept_file.h"

#include <cstdint>
#include <string>
#include <utility>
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

// What a replace meets when another program holds the file open: a refusal.
Fault refused_replace(testkit::Call call) {
  return call == testkit::Call::kRename ? Fault::kLocked : Fault::kNone;
}

// A big file replaced whole has its writeback started as it goes, each
// step of the bytes once, so that the commit's sync waits only for the
// tail; a small one, and a file written in place, which no sync follows,
// cost no call.
TEST(KeptFile, ABigNewFileHasItsWritebackStartedAsItIsWritten) {
  using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
  constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
  constexpr std::size_t kBlock = std::size_t{64} << 10;
  static_assert(KeptFile::kWritebackStep == 8 * kMiB);
  struct Case {
    const char* name;
    std::size_t blocks;
    std::size_t block_size;
    bool in_place;
    Ranges started;
  };
  const Case cases[] = {
      {"a bulletin", 1, 4000, false, {}},
      {"just short of a step", 128, kBlock - 1, false, {}},
      {"20 MiB in blocks of 64 KiB", 320, kBlock, false, {{0, 8 * kMiB}, {8 * kMiB, 8 * kMiB}}},
      {"21 MiB in blocks of 3 MiB", 7, 3 * kMiB, false, {{0, 9 * kMiB}, {9 * kMiB, 9 * kMiB}}},
      {"20 MiB in place", 320, kBlock, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem file_system;
    file_system.add_file("/work/QUOTES.DAT", "old");
    file_system.read_only = c.in_place;  // No new file can be made beside it.
    const auto kept = KeptFile::open(file_system, "/work/QUOTES.DAT",
                                     [](const platform::FileId&) { return false; });
    ASSERT_EQ(kept->replaces_whole(), !c.in_place);
    std::string expected;
    for (std::size_t i = 0; i < c.blocks; ++i) {
      const std::string block(c.block_size, static_cast<char>('a' + i % 26));
      kept->write(reinterpret_cast<const std::uint8_t*>(block.data()), block.size());
      expected += block;
    }
    kept->commit();
    kept->close();
    EXPECT_EQ(file_system.writebacks, c.started);
    EXPECT_TRUE(file_system.contents("/work/QUOTES.DAT") == expected);
  }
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem file_system;
    const std::string old_text(c.old_length, 'o');
    const std::string new_text(c.new_length, 'n');
    file_system.add_file("/work/DAILY.BBS", old_text);
    file_system.disk_space = c.new_length;  // The new file fits, and no more.
    file_system.fail = [&](testkit::Call call) {
      if (call == testkit::Call::kSeek && c.space_taken_meanwhile) {
        file_system.disk_space = 0;
      }
      return refused_replace(call);
    };
    if (c.whole) {
      keep(file_system, "/work/DAILY.BBS", new_text);
      EXPECT_EQ(file_system.contents("/work/DAILY.BBS"), new_text);
    } else {
      testkit::expect_raises(error::ErrorNumber::kDiskFull,
                             [&] { keep(file_system, "/work/DAILY.BBS", new_text); });
      EXPECT_EQ(file_system.contents("/work/DAILY.BBS"), old_text);
    }
    EXPECT_EQ(file_system.paths(), (std::vector<std::string>{"/", "/work", "/work/DAILY.BBS"}));
    EXPECT_EQ(file_system.open_handles(), 0);
  }
}

// Written in place only into the file the open found, or one made then
// where there was none: where by the commit the name leads to another file
// (a link changed to a file the run guards, another file renamed there),
// the refused replace fails the run and that file keeps its bytes.
TEST(KeptFile, FileHeldOpenAgainstAReplaceIsWrittenInPlaceOnlyIfStillThere) {
  for (const bool there_at_the_open : {true, false}) {
    SCOPED_TRACE(there_at_the_open);
    MemoryFileSystem file_system;
    if (there_at_the_open) {
      file_system.add_file("/work/DAILY.BBS", "old");
    }
    file_system.add_file("/work/OTHER", "other");
    const auto kept = KeptFile::open(file_system, "/work/DAILY.BBS",
                                     [](const platform::FileId&) { return false; });
    kept->write(reinterpret_cast<const std::uint8_t*>("new"), 3);
    ASSERT_EQ(file_system.rename("/work/OTHER", "/work/DAILY.BBS", true), Fault::kNone);
    file_system.fail = refused_replace;
    testkit::expect_raises(error::ErrorNumber::kPermissionDenied, [&] { kept->commit(); });
    kept->drop();
    EXPECT_EQ(file_system.contents("/work/DAILY.BBS"), "other");
    EXPECT_EQ(file_system.paths(), (std::vector<std::string>{"/", "/work", "/work/DAILY.BBS"}));
    EXPECT_EQ(file_system.open_handles(), 0);
  }
}

}  // namespace
}  // namespace adagious::keptfile
