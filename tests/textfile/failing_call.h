#pragma once

#include <gtest/gtest.h>

#include "error/error.h"
#include "memory_file_system.h"
#include "textfile/channels.h"

namespace adagious::textfile {

// The error number of reading IN or writing OUT through a channel when the
// host call `failing` fails with `fault`; 0 when nothing is raised.
inline int number_when_failing(testkit::Call failing, platform::Fault fault) {
  testkit::MemoryFileSystem file_system;
  file_system.add_file("/work/in", "line\r\n");
  if (failing != testkit::Call::kCreate) {
    file_system.add_file("/work/out", "old");
  }
  if (failing == testkit::Call::kTruncate) {
    // Only a file written in place is cut; a new file starts empty.
    file_system.add_hard_link("/work/out", "/work/second name");
  }
  // A directory that refuses a file to be made refuses the new one that
  // replaces OUT whole too.
  file_system.fail = [&](testkit::Call call) {
    const bool creating =
        call == testkit::Call::kOpenReplacement && failing == testkit::Call::kCreate;
    return call == failing || creating ? fault : platform::Fault::kNone;
  };
  Channels files(file_system);
  int number = 0;
  try {
    switch (failing) {
      case testkit::Call::kOpenRead:
        files.open_for_reading("IN", 1);
        break;
      case testkit::Call::kRead:
        files.open_for_reading("IN", 1);
        files.read_line(1);
        break;
      case testkit::Call::kOpenWrite:
      case testkit::Call::kCreate:
      case testkit::Call::kWrite:
      case testkit::Call::kTruncate:
      case testkit::Call::kClose:
      case testkit::Call::kOpenReplacement:
      case testkit::Call::kFindPlace:
      case testkit::Call::kCopyAttributes:
      case testkit::Call::kGivePermissions:
      case testkit::Call::kSync:
      case testkit::Call::kRename:
      case testkit::Call::kOpenedLook:
      case testkit::Call::kMadeLook:
      case testkit::Call::kSyncDirectory:
        files.open_for_writing("OUT", 1);
        files.write_line(1, "new");
        files.close(1);
        break;
      case testkit::Call::kSeek:
      case testkit::Call::kLock:
      case testkit::Call::kRemove:
        break;
    }
  } catch (const error::RunError& failure) {
    number = static_cast<int>(failure.number);
  }
  files.close_all();
  EXPECT_EQ(file_system.open_handles(), 0);  // A failing close frees the channel too.
  return number;
}

}  // namespace adagious::textfile
