#include "textfile/channels.h"

#include <cstdio>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "expect_raises.h"
#include "expected_errors.h"
#include "failing_call.h"
#include "keptfile/kept_file.h"
#include "memory_file_system.h"

namespace adagious::textfile {
namespace {

using error::ErrorNumber;
using platform::Fault;
using testkit::Call;
using testkit::expect_raises;
using testkit::MemoryFileSystem;

// The new file beside the files of /work while one is replaced whole; empty
// when there is none.
std::string new_file_in_work(const MemoryFileSystem& file_system) {
  for (const std::string& path : file_system.paths()) {
    if (path.starts_with("/work/") && keptfile::is_new_file_name(path.substr(6))) {
      return path;
    }
  }
  return {};
}

TEST(Channels, WritesLinesWithCrLf) {
  MemoryFileSystem file_system;
  Channels files(file_system);
  files.open_for_writing("OUT.TXT", 1);
  files.write_line(1, "x");
  files.write_line(1, "");
  files.write_line(1, std::string("\x1A\0\r", 3));
  files.close(1);
  EXPECT_EQ(file_system.contents("/work/OUT.TXT"), std::string("x\r\n\r\n\x1A\0\r\r\n", 10));
  EXPECT_EQ(file_system.open_handles(), 0);
}

TEST(Channels, ExistingFileIsCutOnlyAtTheFirstHandOver) {
  MemoryFileSystem file_system;
  file_system.add_file("/work/old.bbs", std::string(10000, 'o'));
  Channels files(file_system);
  files.open_for_writing("OLD.BBS", 1);
  files.write_line(1, "abc");
  EXPECT_EQ(file_system.contents("/work/old.bbs").size(), 10000U);  // Still buffered.
  files.close(1);
  EXPECT_EQ(file_system.contents("/work/old.bbs"), "abc\r\n");

  files.open_for_writing("old.bbs", 1);
  files.close(1);
  EXPECT_EQ(file_system.contents("/work/old.bbs"), "");
}

TEST(Channels, FullBufferIsHandedOverAt512Bytes) {
  MemoryFileSystem file_system;
  Channels files(file_system);
  files.open_for_writing("BIG", 1);
  files.write_line(1, std::string(600, 'b'));
  EXPECT_EQ(file_system.contents(new_file_in_work(file_system)).size(), 512U);
  files.close(1);
  EXPECT_EQ(file_system.contents("/work/BIG").size(), 602U);
}

TEST(Channels, DiskFullClosesTheChannelAndDropsTheNewFile) {
  MemoryFileSystem file_system;
  file_system.disk_space = 100;
  Channels files(file_system);
  files.open_for_writing("FULL", 1);
  expect_raises(ErrorNumber::kDiskFull, [&] { files.write_line(1, std::string(600, 'f')); });
  EXPECT_EQ(file_system.paths(), (std::vector<std::string>{"/", "/work"}));
  EXPECT_EQ(file_system.open_handles(), 0);
  expect_raises(ErrorNumber::kBadFileNameOrNumber, [&] { files.write_line(1, "x"); });
  files.open_for_writing("AGAIN", 1);  // The channel is free again.
}

TEST(Channels, MisuseRaisesItsNumber) {
  MemoryFileSystem file_system;
  file_system.add_file("/work/in", "line\r\n");
  Channels files(file_system);
  files.open_for_reading("IN", 1);
  files.open_for_writing("OUT", 2);
  expect_raises(ErrorNumber::kBadFileNameOrNumber, [&] { files.read_line(3); });
  expect_raises(ErrorNumber::kBadFileNameOrNumber, [&] { files.end_of_file(0); });
  expect_raises(ErrorNumber::kBadFileNameOrNumber, [&] { files.open_for_reading("IN", 0); });
  expect_raises(ErrorNumber::kBadFileNameOrNumber, [&] { files.open_for_reading("IN", 256); });
  expect_raises(ErrorNumber::kBadFileNameOrNumber, [&] { files.open_for_reading("", 1); });
  expect_raises(ErrorNumber::kBadFileName, [&] { files.open_for_reading("*", 300); });
  expect_raises(ErrorNumber::kFileAlreadyOpen, [&] { files.open_for_reading("IN", 1); });
  expect_raises(ErrorNumber::kFileAlreadyOpen, [&] { files.open_for_writing("out", 3); });
  expect_raises(ErrorNumber::kBadFileMode, [&] { files.end_of_file(2); });
  expect_raises(ErrorNumber::kBadFileMode, [&] { files.write_line(1, "x"); });
  expect_raises(ErrorNumber::kInputPastEndOfFile, [&] { files.read_line(2); });
  EXPECT_EQ(files.read_line(1), "line");
  expect_raises(ErrorNumber::kInputPastEndOfFile, [&] { files.read_line(1); });
  files.close(7);  // Not open: passed over.
  files.close(300);
  files.close_all();
  EXPECT_EQ(file_system.open_handles(), 0);
}

TEST(Channels, FileReadThisRunIsNeverWritten) {
  MemoryFileSystem file_system;
  file_system.add_file("/work/adagious.dat", "quote\r\n");
  Channels files(file_system);
  files.open_for_reading("ADAGIOUS.DAT", 1);
  files.close(1);
  for (const char* name : {"ADAGIOUS.DAT", "adagious.dat", "C:\\WORK\\ADAGIOUS.DAT"}) {
    SCOPED_TRACE(name);
    expect_raises(ErrorNumber::kPathFileAccessError, [&] { files.open_for_writing(name, 1); });
  }
  EXPECT_EQ(file_system.contents("/work/adagious.dat"), "quote\r\n");
  EXPECT_EQ(file_system.open_handles(), 0);
}

// Two runs at once each publish a whole file, and the last rename stays.
TEST(Channels, CreateThatMeetsAFileCreatedMeanwhileReplacesIt) {
  MemoryFileSystem file_system;
  // The first open finds nothing; by the rename, another run has made it.
  file_system.add_file("/work/NEW.BBS", "other run");
  int opens = 0;
  file_system.fail = [&](Call call) {
    return call == Call::kOpenWrite && ++opens == 1 ? Fault::kNotFound : Fault::kNone;
  };
  Channels files(file_system);
  files.open_for_writing("NEW.BBS", 1);
  files.write_line(1, "x");
  files.close(1);
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(file_system.paths(), (std::vector<std::string>{"/", "/work", "/work/NEW.BBS"}));
  EXPECT_EQ(file_system.contents("/work/NEW.BBS"), "x\r\n");
}

TEST(Channels, WriteFaultAfterAPartialWriteNeverWritesAByteTwice) {
  MemoryFileSystem file_system;
  file_system.add_file("/work/OUT", "old");
  Channels files(file_system);
  files.open_for_writing("OUT", 1);
  std::string text;
  for (int i = 0; i < 598; ++i) {
    text += static_cast<char>('a' + i % 26);
  }
  // The first hand-over stores 100 of its 512 bytes and then meets an I/O
  // error; the rest stays buffered and goes at the close.
  file_system.short_write = 100;
  expect_raises(ErrorNumber::kDeviceIoError, [&] { files.write_line(1, text); });
  files.close(1);
  EXPECT_EQ(file_system.contents("/work/OUT"), text.substr(0, Channels::kWriteBufferSize));
  EXPECT_EQ(file_system.open_handles(), 0);
}

// A block of many lines gives the file the same bytes as writing them a
// buffer at a time, also when the host stores only part of a hand-over and
// fails: whatever stands in the buffer before it, whatever its size.
TEST(Channels, ABlockWritesWhatWritingItAByteAtATimeWould) {
  std::string text;
  for (int i = 0; i < 2000; ++i) {
    text += static_cast<char>('a' + i % 26);
  }
  for (const std::size_t before : {0U, 7U, 512U}) {
    for (const std::size_t size : {0U, 300U, 505U, 512U, 1024U, 1500U, 2000U}) {
      for (const std::size_t short_write : {0U, 100U}) {
        SCOPED_TRACE(testing::Message() << before << " " << size << " " << short_write);
        std::string files_written[2];
        for (const bool as_block : {false, true}) {
          MemoryFileSystem file_system;
          Channels files(file_system);
          files.open_for_writing("OUT", 1);
          files.write(1, std::string(before, '-'));
          file_system.short_write = short_write;
          try {
            if (as_block) {
              files.write_block(1, text.substr(0, size));
            } else {
              files.write(1, text.substr(0, size));
            }
          } catch (const error::RunError& raised) {
            EXPECT_EQ(raised.number, ErrorNumber::kDeviceIoError);
          }
          file_system.short_write = 0;
          files.close(1);
          files_written[as_block ? 1 : 0] = file_system.contents("/work/OUT");
        }
        EXPECT_EQ(files_written[1], files_written[0]);
      }
    }
  }
}

TEST(Channels, FailedCreateMakesNoChannel) {
  MemoryFileSystem file_system;
  file_system.fail = [](Call call) {
    return call == Call::kCreate || call == Call::kOpenReplacement ? Fault::kNoHandle
                                                                   : Fault::kNone;
  };
  Channels files(file_system);
  expect_raises(ErrorNumber::kTooManyFiles, [&] { files.open_for_writing("NEW.BBS", 1); });
  EXPECT_FALSE(file_system.exists("/work/NEW.BBS"));
  expect_raises(ErrorNumber::kBadFileNameOrNumber, [&] { files.write_line(1, "x"); });
  EXPECT_EQ(file_system.open_handles(), 0);
}

// A stretch that cannot be opened or looked into leaves the file in fewer
// stretches, never a failure: they still hold every line.
TEST(Channels, StretchesThatCannotBeHadLeaveFewer) {
  std::string data;
  for (int i = 0; i < 1000; ++i) {
    data += "line " + std::to_string(i) + "\r\n";
  }
  struct Case {
    const char* name;
    Call call;
    bool replaced;  // Another file under the name since the open.
    std::size_t stretches;
  };
  const Case cases[] = {
      {"no second open", Call::kOpenRead, false, 1},
      {"no look into it", Call::kSeek, false, 1},
      {"no read of it", Call::kRead, false, 1},
      {"another file since the open", Call::kRemove, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem file_system;
    file_system.add_file("/work/IN", data);
    Channels files(file_system);
    files.open_for_reading("IN", 1);
    if (c.replaced) {
      file_system.remove("/work/IN");
      file_system.add_file("/work/IN", data + data);
    }
    file_system.fail = [&](Call call) { return call == c.call ? Fault::kIoError : Fault::kNone; };
    EXPECT_EQ(files.cut_into_stretches(1, 4, 1), c.stretches);
    file_system.fail = [](Call) { return Fault::kNone; };
    std::size_t lines = 0;
    for (std::size_t stretch = 0; stretch < c.stretches; ++stretch) {
      struct Count final : LineReader::LineVisitor {
        std::size_t& lines;
        explicit Count(std::size_t& total) : lines(total) {}
        void visit(const LineReader::LineView&) override { ++lines; }
      } count(lines);
      files.visit_stretch(1, stretch, count);
    }
    EXPECT_EQ(lines, 1000U);
  }
}

TEST(Channels, GuardedFilesAreNeverOpenedForWriting) {
  MemoryFileSystem file_system;
  file_system.add_file("/work/ADAGIOUS.DAT", "quote\r\n");
  Channels files(file_system);
  files.guard("ADAGIOUS.DAT");
  files.guard("MISSING.TXT");        // Nothing there: nothing to guard.
  files.guard("NOWHERE\\FILE.TXT");  // Nor on a missing path.
  files.guard("bad.name.txt");       // Nor under a bad name.
  expect_raises(ErrorNumber::kPathFileAccessError,
                [&] { files.open_for_writing("adagious.dat", 1); });
  EXPECT_EQ(file_system.contents("/work/ADAGIOUS.DAT"), "quote\r\n");
  files.open_for_writing("MISSING.TXT", 1);
  files.close(1);
  EXPECT_EQ(file_system.open_handles(), 0);
}

// A file read or guarded is held while the run lasts: when another program
// replaces it meanwhile, no file made after can be given its inode number
// and be taken for it. Without the hold, the bulletin made here would get
// the old quote file's number and be refused with a false 75.
TEST(Channels, AGuardedFileReplacedMeanwhileLendsNoOtherFileItsId) {
  for (const bool read : {true, false}) {
    SCOPED_TRACE(read ? "read" : "guarded");
    MemoryFileSystem file_system;
    file_system.reuse_inodes = true;
    file_system.add_file("/work/ADAGIOUS.DAT", "quote\r\n");
    Channels files(file_system);
    if (read) {
      files.open_for_reading("ADAGIOUS.DAT", 1);
      files.close(1);
    } else {
      files.guard("ADAGIOUS.DAT");
    }
    // An import elsewhere puts a new quote file in its place, and another
    // run makes the bulletin.
    file_system.add_file("/work/new quotes", "other\r\n");
    ASSERT_EQ(file_system.rename("/work/new quotes", "/work/ADAGIOUS.DAT", true), Fault::kNone);
    file_system.add_file("/work/DAILY.BBS", "yesterday\r\n");
    files.open_for_writing("DAILY.BBS", 1);
    files.write_line(1, "today");
    files.close(1);
    files.close_all();
    EXPECT_EQ(file_system.contents("/work/DAILY.BBS"), "today\r\n");
    EXPECT_EQ(file_system.contents("/work/ADAGIOUS.DAT"), "other\r\n");
  }
}

TEST(Channels, FailuresCarryTheFileNameAsWritten) {
  MemoryFileSystem file_system;
  file_system.add_file("/work/IN", "line\r\n");
  Channels files(file_system);
  const auto name_of_failure = [](auto operation) {
    try {
      operation();
    } catch (const error::RunError& failure) {
      return failure.file;
    }
    return std::string("no failure");
  };
  EXPECT_EQ(name_of_failure([&] { files.open_for_reading("gone.txt", 1); }), "gone.txt");
  EXPECT_EQ(name_of_failure([&] { files.open_for_writing("NO\\where.txt", 1); }), "NO\\where.txt");
  files.open_for_reading("in", 2);
  files.read_line(2);
  EXPECT_EQ(name_of_failure([&] { files.read_line(2); }), "in");
  EXPECT_EQ(name_of_failure([&] { files.read_line(7); }), "");  // No file on channel 7.
}

TEST(Channels, EveryFaultOfEveryCallGivesItsNumber) {
  for (const testkit::ExpectedErrors& row : testkit::kExpectedErrors) {
    if (row.call == Call::kSeek || row.call == Call::kLock) {
      continue;  // Only a second pass with an index seeks; a lock fault is no error.
    }
    for (std::size_t i = 0; i < testkit::kFaultCount; ++i) {
      const Fault fault = testkit::kFaults[i];
      if (row.call == Call::kOpenWrite && fault == Fault::kNotFound) {
        continue;  // "Not there" from the first open just means the file is created.
      }
      SCOPED_TRACE(::testing::Message() << "call " << static_cast<int>(row.call) << " fault "
                                        << static_cast<int>(fault));
      EXPECT_EQ(number_when_failing(row.call, fault), row.numbers[i]);
    }
  }
}

// How a file that is there is written: whole through a new file beside it,
// or in place where a new file could not keep what the old one has. Either
// way the old contents stay until the close, and nothing is left beside it.
TEST(Channels, ExistingFileIsReplacedWholeOrWrittenInPlace) {
  struct Case {
    const char* name;
    bool second_name;
    bool read_only_directory;
    Call failing;
    Fault fault;
    bool in_place;
  };
  const Case cases[] = {
      {"plain file", false, false, Call::kRemove, Fault::kNone, false},
      {"second name", true, false, Call::kRemove, Fault::kNone, true},
      {"directory refuses a new file", false, true, Call::kRemove, Fault::kNone, true},
      {"owner cannot be given", false, false, Call::kCopyAttributes, Fault::kAccessDenied, true},
      {"held open against a replace", false, false, Call::kRename, Fault::kLocked, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem file_system;
    file_system.add_file("/work/DAILY.BBS", "old");
    std::vector<std::string> names{"/", "/work", "/work/DAILY.BBS"};
    if (c.second_name) {
      file_system.add_hard_link("/work/DAILY.BBS", "/work/LINK.BBS");
      names.push_back("/work/LINK.BBS");
    }
    file_system.read_only = c.read_only_directory;
    file_system.fail = [&](Call call) { return call == c.failing ? c.fault : Fault::kNone; };
    const std::uint64_t inode = file_system.identify_path("/work/DAILY.BBS").inode;
    Channels files(file_system);
    files.open_for_writing("DAILY.BBS", 1);
    files.write_line(1, std::string(600, 'n'));
    // Held open against a replace shows only at the close.
    const bool cut_at_first_hand_over = c.in_place && c.failing != Call::kRename;
    EXPECT_EQ(file_system.contents("/work/DAILY.BBS"),
              cut_at_first_hand_over ? std::string(512, 'n') : "old");
    files.close(1);
    const std::string whole = std::string(600, 'n') + "\r\n";
    EXPECT_EQ(file_system.contents("/work/DAILY.BBS"), whole);
    EXPECT_EQ(file_system.identify_path("/work/DAILY.BBS").inode == inode, c.in_place);
    if (c.second_name) {
      EXPECT_EQ(file_system.contents("/work/LINK.BBS"), whole);
    }
    EXPECT_EQ(file_system.paths(), names);
    EXPECT_EQ(file_system.open_handles(), 0);
  }
}

// A file too big to hold in memory a second time (an import of millions of
// quotes) is not written in place when another program holds the old one
// open against a replace: the close fails, and the old file stays.
TEST(Channels, BigFileHeldOpenAgainstAReplaceLeavesTheOldOne) {
  MemoryFileSystem file_system;
  file_system.add_file("/work/QUOTES.DAT", "old\r\n");
  file_system.fail = [](Call call) {
    return call == Call::kRename ? Fault::kLocked : Fault::kNone;
  };
  Channels files(file_system);
  files.open_host_file_for_writing("/work/QUOTES.DAT", 1);
  const std::string quote(1000, 'q');
  for (std::size_t written = 0; written <= keptfile::KeptFile::kHeldMost; written += 1002) {
    files.write_line(1, quote);
  }
  expect_raises(ErrorNumber::kPermissionDenied, [&] { files.close(1); });
  files.close_all();
  EXPECT_EQ(file_system.contents("/work/QUOTES.DAT"), "old\r\n");
  EXPECT_EQ(file_system.paths(), (std::vector<std::string>{"/", "/work", "/work/QUOTES.DAT"}));
  EXPECT_EQ(file_system.open_handles(), 0);
}

// A run cut short closes its files through close_all(): a file being
// replaced whole stays as it was, with nothing left beside it.
TEST(Channels, FileNotClosedByItsWriterIsDroppedAtTheEnd) {
  for (const bool exists : {false, true}) {
    SCOPED_TRACE(exists);
    MemoryFileSystem file_system;
    if (exists) {
      file_system.add_file("/work/DAILY.BBS", "old");
    }
    Channels files(file_system);
    files.open_for_writing("DAILY.BBS", 1);
    files.write_line(1, std::string(600, 'n'));
    files.close_all();
    EXPECT_EQ(file_system.exists("/work/DAILY.BBS"), exists);
    if (exists) {
      EXPECT_EQ(file_system.contents("/work/DAILY.BBS"), "old");
    }
    EXPECT_EQ(new_file_in_work(file_system), "");
    EXPECT_EQ(file_system.open_handles(), 0);
  }
}

// No DOS name reaches the new file beside a bulletin, so no run, preview or
// check can take a leftover of a killed run for a file of its own.
TEST(Channels, NoDosNameReachesAReplacement) {
  for (const char* host : {"/work/DAILY.BBS", "/work/quote", "/work/A.B"}) {
    MemoryFileSystem file_system;
    file_system.add_file(host, "old");
    Channels files(file_system);
    files.open_host_file_for_writing(host, 1);
    const std::string path = new_file_in_work(file_system);
    files.close_all();
    const std::string name = path.substr(path.rfind('/') + 1);
    SCOPED_TRACE(name);
    ASSERT_FALSE(path.empty());
    EXPECT_FALSE(short_form(name));
    expect_raises(ErrorNumber::kBadFileName, [&] { parse_file_name(name, file_system); });
  }
}

// A second pass that meets a file rewritten under the same id (same size,
// timestamps too coarse to differ) trusts a checkpoint only when the 64
// bytes in front of it are what the first pass saw, wherever they lay in
// its blocks. Here the line end before the checkpoint is the first byte of
// a block; the rewrite keeps that LF byte but not the line ends around it.
TEST(Channels, RewriteUnderTheSameIdIsSeenAcrossABlockEdge) {
  constexpr std::size_t kBlock = 1000;
  std::string first = std::string(769, 'a') + "\r\n";
  char number[16];
  for (int i = 2; i <= 1100; ++i) {
    std::snprintf(number, sizeof number, "%08d\r\n", i);
    first += number;
  }
  // Line 1024 ends with the LF at a block's first byte.
  ASSERT_EQ(first[11 * kBlock], '\n');
  ASSERT_EQ(first[11 * kBlock - 1], '\r');
  // The rewrite: shorter lines, and one with a data LF where the first had
  // its line end.
  std::string second;
  for (int i = 1; second.size() + 7 <= 11 * kBlock - 3; ++i) {
    std::snprintf(number, sizeof number, "%05d\r\n", i);
    second += number;
  }
  ASSERT_EQ(second.size(), 11 * kBlock - 3);
  second += "abc\ndef\r\n";
  while (second.size() + 9 <= first.size()) {
    second += "more\r\n";
  }
  second += std::string(first.size() - second.size() - 2, 'z') + "\r\n";
  ASSERT_EQ(second.size(), first.size());

  MemoryFileSystem file_system;
  file_system.read_size = kBlock;
  file_system.add_file("/work/Q", first);
  Channels files(file_system);
  files.open_for_reading("Q", 1);
  EXPECT_EQ(files.count_lines(1), 1100U);
  files.close(1);
  file_system.rewrite_unseen("/work/Q", second);
  files.open_for_reading("Q", 1);
  files.skip_lines(1, 1024);
  EXPECT_EQ(files.read_line(1), "01025");  // Line 1025 of the rewritten file, whole.
  files.close(1);
}

// Where Windows' own name rules meet ours: a file to be written is never
// one found only through another form of its name (a short alias), though
// a file to be read may be; and a case variant of a file the run read is
// never written, where a directory keeps both.
TEST(Channels, WritingRefusesAnAliasAndACaseVariantOfAnInput) {
  MemoryFileSystem file_system;
  file_system.add_file("/work/quotefile.bbs", "keep");
  file_system.aliases["/work/QUOT~1DC.BBS"] = "/work/quotefile.bbs";
  file_system.add_file("/work/ADAGIOUS.CFG", "read\r\n");
  file_system.add_file("/work/ADAGIouS.cfG", "a second spelling\r\n");
  {
    Channels reader(file_system);
    reader.open_for_reading("QUOT~1DC.BBS", 1);
    EXPECT_EQ(reader.read_line(1), "keep");
    reader.close(1);
  }
  Channels files(file_system);
  files.open_for_reading("ADAGIOUS.CFG", 1);
  files.close(1);
  struct Case {
    const char* name;
    std::string reason;
  };
  const Case cases[] = {
      {"QUOT~1DC.BBS", "names a file there only through another form of its name"},
      {"ADAGIouS.cfG", "names ADAGIOUS.CFG, which the run reads and never writes over"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      files.open_for_writing(c.name, 1);
      ADD_FAILURE() << "opened";
    } catch (const error::RunError& failure) {
      EXPECT_EQ(failure.number, ErrorNumber::kPathFileAccessError);
      EXPECT_EQ(failure.reason, c.reason);
    }
  }
  EXPECT_EQ(file_system.contents("/work/quotefile.bbs"), "keep");
  EXPECT_EQ(file_system.contents("/work/ADAGIouS.cfG"), "a second spelling\r\n");
  EXPECT_EQ(file_system.paths(),
            (std::vector<std::string>{"/", "/work", "/work/ADAGIOUS.CFG", "/work/ADAGIouS.cfG",
                                      "/work/quotefile.bbs"}));
  EXPECT_EQ(file_system.open_handles(), 0);
}

// A host path to be written (an export's or an import's output) is refused
// when it names an input in another case, however its directory is
// reached: here once as the input's own, once through a second path to it
// (a link), and once as a directory of its own, where the name is free.
TEST(Channels, AHostPathWrittenIsNoCaseVariantOfAnInput) {
  MemoryFileSystem file_system;
  file_system.add_file("/work/SHOW.BBS", "keep");
  file_system.aliases["/srv/bbs"] = "/work";
  file_system.add_directory("/work/other");
  struct Case {
    std::string path;
    std::optional<ErrorNumber> refused;  // None: written.
  };
  const Case cases[] = {
      {"/work/show.bbs", ErrorNumber::kPathFileAccessError},
      {"/srv/bbs/Show.Bbs", ErrorNumber::kPathFileAccessError},
      {"/work/other/show.bbs", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Channels files(file_system);
    files.guard_host_file("/work/SHOW.BBS");
    if (!c.refused) {
      files.open_host_file_for_writing(c.path, 1);
      files.close(1);
      EXPECT_EQ(file_system.contents(c.path), "");
    } else {
      expect_raises(*c.refused, [&] { files.open_host_file_for_writing(c.path, 1); });
    }
    EXPECT_EQ(file_system.contents("/work/SHOW.BBS"), "keep");
    EXPECT_EQ(file_system.open_handles(), 0);
  }
}

// What the check foresees of a bulletin name is what the open then does.
TEST(Channels, ForeseenWritingIsWhatTheOpenDoes) {
  using Refusal = Channels::Refusal;
  struct Case {
    const char* name;
    bool read_only;
    Refusal refusal;
    ErrorNumber number;
    std::string guarded;
  };
  const Case cases[] = {
      {"DAILY.BBS", false, Refusal::kNone, {}, ""},
      {"KEPT.BBS", false, Refusal::kNone, {}, ""},
      {"quoteoftheday.bbs", false, Refusal::kName, ErrorNumber::kBadFileName, ""},
      {"NOWHERE\\DAILY.BBS", false, Refusal::kName, ErrorNumber::kPathNotFound, ""},
      {"QUOT~1DC.BBS", false, Refusal::kName, ErrorNumber::kPathFileAccessError, ""},
      {"adagious.dat", false, Refusal::kGuarded, ErrorNumber::kPathFileAccessError, "ADAGIOUS.DAT"},
      {"C:\\WORK\\ADAGIOUS.CFG", false, Refusal::kGuarded, ErrorNumber::kPathFileAccessError,
       "ADAGIOUS.CFG"},
      {"DAILY.BBS", true, Refusal::kNotWritable, ErrorNumber::kPathFileAccessError, ""},
      {"KEPT.BBS", true, Refusal::kNone, {}, ""},  // Written in place.
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.read_only ? " read-only" : ""));
    MemoryFileSystem file_system;
    file_system.add_file("/work/ADAGIOUS.CFG", "read\r\n");
    file_system.add_file("/work/ADAGIOUS.DAT", "quote\r\n");
    file_system.add_file("/work/KEPT.BBS", "old");
    file_system.add_file("/work/quotefile.bbs", "keep");
    file_system.aliases["/work/QUOT~1DC.BBS"] = "/work/quotefile.bbs";
    Channels files(file_system);
    files.open_for_reading("ADAGIOUS.CFG", 1);
    files.close(1);
    files.guard("ADAGIOUS.DAT");
    file_system.read_only = c.read_only;
    const Channels::WritingOutlook outlook = files.foresee_writing(c.name);
    EXPECT_EQ(outlook.refusal, c.refusal);
    EXPECT_EQ(outlook.guarded, c.guarded);
    if (c.refusal == Refusal::kNone) {
      EXPECT_EQ(outlook.host_path, std::string("/work/") + c.name);
      files.open_for_writing(c.name, 1);
      files.close(1);
    } else {
      EXPECT_EQ(outlook.number, c.number);
      expect_raises(c.number, [&] { files.open_for_writing(c.name, 1); });
    }
    EXPECT_EQ(file_system.open_handles(), 0);
  }
}

}  // namespace
}  // namespace adagious::textfile

namespace adagious::textfile {
namespace {

// A count in stretches ends where a count from the start ends: at the first
// Ctrl-Z or refused line in file order, whatever stretch it lies in and
// whatever the stretches after it hold; a line refused on a worker thread
// is raised here, its LFs noted as a count from the start notes them.
TEST(Channels, CountInStretchesEndsWhereTheFileEnds) {
  std::string quotes;
  for (int i = 0; i < 20000; ++i) {
    quotes += "quote " + std::to_string(10000 + i) + "\r\n";  // 13 bytes a line.
  }
  const std::string refused(40000, 'x');
  const std::string refused_with_line_feeds = std::string(20000, 'x') + "\n" + refused;
  struct Case {
    const char* name;
    std::string data;
    std::uint64_t lines;
    int error;
    std::vector<std::string> with_line_feeds;
  };
  const Case cases[] = {
      {"whole", quotes, 20000, 0, {}},
      {"a refused line in the last stretch", quotes + refused + "\r\n", 0, 5, {}},
      {"one with an LF", quotes + refused_with_line_feeds + "\r\n", 0, 5, {"IN"}},
      {"a Ctrl-Z in the first stretch, a refused line after",
       quotes.substr(0, std::size_t{13} * 100) + "\x1A" + quotes + refused + "\r\n",
       100,
       0,
       {}},
      {"a Ctrl-Z in the third of four",
       quotes.substr(0, std::size_t{13} * 12000) + "\x1A" + quotes,
       12000,
       0,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem file_system;
    file_system.add_file("/work/IN", c.data);
    Channels files(file_system);
    files.plan_counts(4, 1000);
    files.open_for_reading("IN", 1);
    std::uint64_t lines = 0;
    int error = 0;
    try {
      lines = files.count_lines(1);
    } catch (const error::RunError& failure) {
      error = static_cast<int>(failure.number);
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(files.files_with_line_feeds(), c.with_line_feeds);
    files.close_all();
    EXPECT_EQ(file_system.open_handles(), 0);
  }
}

}  // namespace
}  // namespace adagious::textfile
