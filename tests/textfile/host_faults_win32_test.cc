// The Win32 error codes of the Windows host, through the fault table, as the
// error numbers a run reports.

#include <windows.h>

#include <gtest/gtest.h>

#include "failing_call.h"
#include "platform/file_system_win32.h"

namespace adagious::textfile {
namespace {

using testkit::Call;

TEST(Win32Faults, ErrorCodesBecomeErrorNumbers) {
  struct Case {
    Call call;
    DWORD error;
    int expected;
  };
  constexpr Case kCases[] = {
      {Call::kOpenRead, ERROR_FILE_NOT_FOUND, 53},
      {Call::kOpenRead, ERROR_PATH_NOT_FOUND, 76},
      {Call::kOpenRead, ERROR_INVALID_NAME, 76},
      {Call::kOpenRead, ERROR_FILENAME_EXCED_RANGE, 76},
      {Call::kOpenRead, ERROR_ACCESS_DENIED, 75},
      {Call::kOpenRead, ERROR_SHARING_VIOLATION, 70},
      {Call::kOpenRead, ERROR_LOCK_VIOLATION, 70},
      {Call::kOpenRead, ERROR_TOO_MANY_OPEN_FILES, 53},
      {Call::kOpenRead, ERROR_NOT_READY, 53},
      {Call::kOpenWrite, ERROR_ACCESS_DENIED, 75},
      {Call::kOpenWrite, ERROR_WRITE_PROTECT, 70},
      {Call::kOpenWrite, ERROR_SHARING_VIOLATION, 70},
      {Call::kOpenWrite, ERROR_TOO_MANY_OPEN_FILES, 67},
      {Call::kOpenWrite, ERROR_GEN_FAILURE, 67},
      {Call::kOpenWrite, ERROR_INVALID_DRIVE, 68},
      {Call::kOpenWrite, ERROR_BAD_UNIT, 68},
      {Call::kOpenWrite, ERROR_NOT_READY, 71},
      {Call::kOpenWrite, ERROR_UNRECOGNIZED_MEDIA, 72},
      {Call::kOpenWrite, ERROR_PATH_NOT_FOUND, 76},
      {Call::kCreate, ERROR_DISK_FULL, 67},
      {Call::kCreate, ERROR_ACCESS_DENIED, 75},
      {Call::kCreate, ERROR_WRITE_PROTECT, 70},
      {Call::kCreate, ERROR_PATH_NOT_FOUND, 76},
      {Call::kRead, ERROR_CRC, 57},
      {Call::kRead, ERROR_READ_FAULT, 57},
      {Call::kRead, ERROR_NOT_READY, 71},
      {Call::kWrite, ERROR_DISK_FULL, 61},
      {Call::kWrite, ERROR_HANDLE_DISK_FULL, 61},
      {Call::kWrite, ERROR_WRITE_FAULT, 57},
      {Call::kWrite, ERROR_WRITE_PROTECT, 70},
      {Call::kWrite, ERROR_ACCESS_DENIED, 75},
      {Call::kTruncate, ERROR_ACCESS_DENIED, 75},
      {Call::kClose, ERROR_GEN_FAILURE, 57},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message()
                 << "call " << static_cast<int>(c.call) << " error " << c.error);
    EXPECT_EQ(number_when_failing(c.call, platform::fault_from_win32(c.error)), c.expected);
  }
}

}  // namespace
}  // namespace adagious::textfile
