// Every host file call of a normal run and of a documentation run is made to
// fail in turn, with every fault the host can report, once or from then on.
// Each run must end in exactly one error line (or the fatal report, when the
// failure hits the trap's own closing), exit with that error number, leave
// the input files as they were and touch no file but the one being written.
// A failure after a file was renamed into place (the directory's sync, the
// close) is no failure of the run: it ends well and tells it on standard
// error.

#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/run_sequence.h"
#include "expected_errors.h"
#include "fake_host.h"

namespace adagious::driver {
namespace {

using platform::Fault;
using testkit::Call;
using testkit::expected_error;
using testkit::FakeHost;
using testkit::kFaults;

const std::map<std::string, int> kMessages = {
    {"Device I/O error", 57},  {"Disk full", 61},        {"Path/File access error", 75},
    {"Disk not ready", 71},    {"Disk-media error", 72}, {"Device unavailable", 68},
    {"Permission denied", 70},
};

struct Tally {
  int runs = 0;
  int fatal_reports = 0;
  int unconfirmed = 0;  // Runs that ended well with a file the disk did not confirm.
};

enum class Persistence { kOnce, kFromThenOn };

// What standard error tells of the files written whole that were in place
// when `fault` first hit `call` after `renames` renames, the same call
// failing again on the files after when it persists.
std::string unconfirmed_lines(bool documentation, Call call, Fault fault, Persistence persistence,
                              int renames) {
  const std::vector<std::string> kept =
      documentation ? std::vector<std::string>{"ADAGIOUS.DOC", "FILE_ID.DIZ"}
                    : std::vector<std::string>{"DAILY.BBS"};
  // The directory's sync fails as a write does.
  const int number = expected_error(call == Call::kClose ? Call::kClose : Call::kWrite, fault);
  std::string message;
  for (const auto& [text, numbered] : kMessages) {
    if (numbered == number) {
      message = text;
    }
  }
  const std::size_t first = static_cast<std::size_t>(renames) - 1;
  const std::size_t last = persistence == Persistence::kOnce ? first : kept.size() - 1;
  std::string lines;
  for (std::size_t i = first; i <= last; ++i) {
    lines += "adagious: warning: " + kept[i] +
             " is in place, but the disk did not confirm it (error " + std::to_string(number) +
             ", " + message + "); a power cut may still undo it\n";
  }
  return lines;
}

// The bulletin of a run that meets no failure.
const std::string& todays_bulletin() {
  static const std::string bulletin = [] {
    FakeHost fake(false);
    std::string quotes;
    for (int i = 1; i <= 300; ++i) {
      quotes += "quote number " + std::to_string(i) + "\r\n";
    }
    fake.file_system.add_file("/work/ADAGIOUS.CFG", "head 1\r\nhead 2\r\nhead 3\r\nDAILY.BBS\r\n");
    fake.file_system.add_file("/work/ADAGIOUS.DAT", quotes);
    EXPECT_EQ(run(fake.host, ""), 0);
    return fake.file_system.contents("/work/DAILY.BBS");
  }();
  return bulletin;
}

// Runs with the n-th call failing; returns false once the run no longer
// reaches an n-th call.
bool run_with_failure(bool documentation, Fault fault, Persistence persistence, int n,
                      Tally& tally) {
  FakeHost fake(false);
  const std::string cfg = "head 1\r\nhead 2\r\nhead 3\r\nDAILY.BBS\r\n";
  std::string quotes;
  for (int i = 1; i <= 300; ++i) {
    quotes += "quote number " + std::to_string(i) + "\r\n";
  }
  fake.file_system.add_file("/work/ADAGIOUS.CFG", cfg);
  fake.file_system.add_file("/work/ADAGIOUS.DAT", quotes);
  fake.file_system.add_file("/work/other.txt", "bystander");
  // Yesterday's bulletin: a failed run leaves it, or puts the whole new one
  // in its place when only the close after that failed.
  const std::string yesterday = "yesterday's bulletin\r\n";
  if (!documentation) {
    fake.file_system.add_file("/work/DAILY.BBS", yesterday);
  }
  fake.file_system.read_size = 1000;
  int calls = 0;
  int open_reads = 0;
  int renames = 0;  // Made, before the failure.
  int renames_at_failure = 0;
  bool failed = false;
  Call failed_call = Call::kRead;
  int region_of_failure = 0;
  fake.file_system.fail = [&](Call call) {
    ++calls;
    if (call == Call::kRename && !failed && calls != n) {
      ++renames;
    }
    if (call == Call::kOpenRead) {
      ++open_reads;
    }
    const bool writing = call == Call::kOpenWrite || call == Call::kCreate ||
                         call == Call::kWrite || call == Call::kTruncate ||
                         call == Call::kOpenReplacement || call == Call::kCopyAttributes ||
                         call == Call::kSync || call == Call::kRename || call == Call::kFindPlace ||
                         call == Call::kGivePermissions || call == Call::kOpenedLook ||
                         call == Call::kMadeLook;
    if (calls == n || (failed && persistence == Persistence::kFromThenOn && call == failed_call)) {
      if (!failed) {
        failed = true;
        failed_call = call;
        renames_at_failure = renames;
        region_of_failure = documentation ? 10000 : (open_reads >= 3 || writing) ? 100 : 0;
      }
      return fault;
    }
    return Fault::kNone;
  };

  const int status = run(fake.host, documentation ? "/DOC" : "");
  if (!failed) {
    EXPECT_EQ(status, 0);
    return false;
  }
  ++tally.runs;
  if (failed_call == Call::kOpenWrite && fault == Fault::kNotFound && status == 0) {
    return true;  // "Not there" from the first open just means the file is created.
  }
  if (expected_error(failed_call, fault) == 0) {
    EXPECT_EQ(status, 0);
    return true;
  }
  if ((failed_call == Call::kSyncDirectory || failed_call == Call::kClose) &&
      renames_at_failure > 0) {
    SCOPED_TRACE(::testing::Message() << "call " << n << " fault " << static_cast<int>(fault));
    ++tally.unconfirmed;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fake.terminal.errors, unconfirmed_lines(documentation, failed_call, fault,
                                                      persistence, renames_at_failure));
    EXPECT_EQ(fake.file_system.open_handles(), 0);
    if (!documentation) {
      EXPECT_EQ(fake.file_system.contents("/work/DAILY.BBS"), todays_bulletin());
    }
    return true;
  }
  SCOPED_TRACE(::testing::Message() << "call " << n << " (kind " << static_cast<int>(failed_call)
                                    << ") fault " << static_cast<int>(fault));
  const std::string& out = fake.terminal.output;
  EXPECT_EQ(fake.file_system.contents("/work/ADAGIOUS.CFG"), cfg);
  EXPECT_EQ(fake.file_system.contents("/work/ADAGIOUS.DAT"), quotes);
  EXPECT_EQ(fake.file_system.contents("/work/other.txt"), "bystander");
  EXPECT_EQ(fake.file_system.open_handles(), 0);
  if (!documentation) {
    const std::string& bulletin = fake.file_system.contents("/work/DAILY.BBS");
    EXPECT_TRUE(bulletin == yesterday || bulletin == todays_bulletin()) << bulletin;
  }
  const std::set<std::string> allowed =
      documentation ? std::set<std::string>{"/work/ADAGIOUS.DOC", "/work/FILE_ID.DIZ"}
                    : std::set<std::string>{"/work/DAILY.BBS"};
  for (const std::string& path : fake.file_system.paths()) {
    if (path != "/" && path != "/work" && path != "/work/ADAGIOUS.CFG" &&
        path != "/work/ADAGIOUS.DAT" && path != "/work/other.txt") {
      EXPECT_TRUE(allowed.count(path)) << path;
    }
  }

  // A failure that went unnoticed would show as status 0.
  EXPECT_NE(status, 0);
  std::smatch line;
  static const std::regex error_pattern("ERROR # (\\d+) At (\\d+) - HELP SCREEN");
  if (!std::regex_search(out, line, error_pattern)) {
    ADD_FAILURE() << "no error line in: " << out;
    return true;
  }
  EXPECT_EQ(out.find("ERROR #"), out.rfind("ERROR #"));
  EXPECT_EQ(std::stoi(line[2]), region_of_failure);
  const int trapped = std::stoi(line[1]);
  EXPECT_EQ(trapped, expected_error(failed_call, fault));
  static const std::regex fatal_pattern(
      "\r\n(.*) in line 9999 of module ADAGIOUS at address ([0-9A-F]{4}):([0-9A-F]{4})\r\n$");
  std::smatch fatal;
  if (std::regex_search(out, fatal, fatal_pattern)) {
    ++tally.fatal_reports;
    EXPECT_EQ(persistence, Persistence::kFromThenOn);
    EXPECT_TRUE(kMessages.count(fatal[1])) << fatal[1];
    EXPECT_EQ(status, kMessages.count(fatal[1]) ? kMessages.at(fatal[1]) : -1);
  } else {
    EXPECT_EQ(status, trapped);
    EXPECT_TRUE(out.ends_with("Both Files But Be In The Same Directory As ADAGIOUS.EXE\r\n\r\n"));
  }
  return true;
}

TEST(FaultInjection, EveryCallFailsInTurn) {
  Tally tally;
  for (const bool documentation : {false, true}) {
    for (const Persistence persistence : {Persistence::kOnce, Persistence::kFromThenOn}) {
      for (const Fault fault : kFaults) {
        for (int n = 1; run_with_failure(documentation, fault, persistence, n, tally); ++n) {
          ASSERT_LT(n, 10000);
          if (::testing::Test::HasFailure()) {
            return;
          }
        }
      }
    }
  }
  std::printf("%d injected-fault runs, %d ended in the fatal report, %d with a file unconfirmed\n",
              tally.runs, tally.fatal_reports, tally.unconfirmed);
  EXPECT_GT(tally.fatal_reports, 0);
  EXPECT_GT(tally.unconfirmed, 0);
}

}  // namespace
}  // namespace adagious::driver
