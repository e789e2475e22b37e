#pragma once

#include <array>
#include <cstddef>

#include "memory_file_system.h"
#include "platform/fault.h"

namespace adagious::testkit {

// Every fault the host can report, in the order of the columns below.
constexpr platform::Fault kFaults[] = {
    platform::Fault::kNotFound,     platform::Fault::kPathNotFound,
    platform::Fault::kAccessDenied, platform::Fault::kIsDirectory,
    platform::Fault::kLocked,       platform::Fault::kWriteProtected,
    platform::Fault::kNoHandle,     platform::Fault::kDiskFull,
    platform::Fault::kNotReady,     platform::Fault::kUnknownMedium,
    platform::Fault::kNoDevice,     platform::Fault::kIoError,
    platform::Fault::kOther,
};
constexpr std::size_t kFaultCount = std::size(kFaults);

// The error number a run must end in when one host call fails with a fault:
// written out by hand, so the tests do not recompute the program's table.
// A failing lock is no error (0): the file is written unlocked. Nor is a
// directory that refuses the new file that replaces a file whole, or an
// owner it cannot be given, or a file held open so that it cannot be
// replaced (a sharing fault of the rename): the file is written in place.
struct ExpectedErrors {
  Call call;
  std::array<int, kFaultCount> numbers;
};
constexpr ExpectedErrors kExpectedErrors[] = {
    //               NotFnd Path Acc  Dir  Lock WPro NoH  Full NRdy Med  NDev IO   Other
    {Call::kOpenRead, {53, 76, 75, 75, 70, 70, 53, 53, 53, 53, 53, 53, 53}},
    {Call::kOpenWrite, {67, 76, 75, 75, 70, 70, 67, 67, 71, 72, 68, 67, 67}},
    {Call::kCreate, {76, 76, 75, 75, 70, 70, 67, 67, 71, 72, 68, 57, 67}},
    {Call::kRead, {75, 75, 75, 75, 70, 70, 75, 75, 71, 72, 68, 57, 75}},
    {Call::kSeek, {75, 75, 75, 75, 70, 70, 75, 75, 71, 72, 68, 57, 75}},
    {Call::kWrite, {75, 75, 75, 75, 70, 70, 75, 61, 71, 72, 68, 57, 75}},
    {Call::kTruncate, {75, 75, 75, 75, 70, 70, 75, 61, 71, 72, 68, 57, 75}},
    {Call::kClose, {75, 75, 75, 75, 75, 75, 75, 61, 75, 75, 75, 57, 75}},
    {Call::kLock, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {Call::kOpenReplacement, {76, 76, 0, 75, 70, 70, 67, 67, 71, 72, 68, 57, 67}},
    {Call::kFindPlace, {76, 76, 75, 75, 70, 70, 67, 67, 71, 72, 68, 67, 67}},
    {Call::kCopyAttributes, {75, 75, 0, 75, 70, 70, 75, 61, 71, 72, 68, 57, 75}},
    {Call::kGivePermissions, {75, 75, 75, 75, 70, 70, 75, 61, 71, 72, 68, 57, 75}},
    {Call::kSync, {75, 75, 75, 75, 70, 70, 75, 61, 71, 72, 68, 57, 75}},
    {Call::kRename, {75, 75, 75, 75, 0, 70, 75, 61, 71, 72, 68, 57, 75}},
    // A file gone at its open is made anew, as with kOpenWrite.
    {Call::kOpenedLook, {0, 76, 75, 75, 70, 70, 67, 67, 71, 72, 68, 67, 67}},
    {Call::kMadeLook, {76, 76, 0, 75, 70, 70, 67, 67, 71, 72, 68, 57, 67}},
};

// The entry of kExpectedErrors for a call and a fault; -1 when there is none.
constexpr int expected_error(Call call, platform::Fault fault) {
  for (const ExpectedErrors& row : kExpectedErrors) {
    if (row.call != call) {
      continue;
    }
    for (std::size_t i = 0; i < kFaultCount; ++i) {
      if (kFaults[i] == fault) {
        return row.numbers[i];
      }
    }
  }
  return -1;
}

}  // namespace adagious::testkit
