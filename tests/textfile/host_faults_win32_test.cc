// The Win32 error codes of the Windows host, through the fault table, as the
// error numbers a run reports; and Windows' own name rules where they meet
// the program's.

#include <string>
#include <windows.h>

#include <gtest/gtest.h>

#include "failing_call.h"
#include "platform/file_system_win32.h"
#include "textfile/channels.h"

namespace adagious::textfile {
namespace {

using testkit::Call;

// Codes pass through fault_from_win32 before they are injected, and the call decides the final
// number: ERROR_NOT_READY is 53 when opening to read but 71 when opening to write, and
// ERROR_DISK_FULL is 67 on creating but 61 on writing.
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

// A file that the run would find only through its short alias is never
// written (75, with the reason on standard error), though it may be read.
TEST(Win32Names, AShortAliasIsReadButNeverWritten) {
  // This test works on the real disk, so it must remove the file it makes.
  platform::Win32FileSystem file_system;
  const std::string directory = file_system.drive(0).current;
  // The process id keeps test runs going on at the same time from sharing a file. The part before
  // the dot is longer than eight characters, so a volume that keeps short names gives it a
  // separate alias.
  const std::string name = "quotefile-" + std::to_string(::GetCurrentProcessId()) + ".bbs";
  // Widening character by character is enough because the name is plain ASCII.
  const std::wstring wide(name.begin(), name.end());
  // CREATE_NEW fails if the file exists, so nothing already there is overwritten. The share mode
  // of 0 keeps others out until the handle is closed, which must come before the reads below.
  const HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ::WriteFile(file, "keep\r\n", 6, &written, nullptr);
  ::CloseHandle(file);
  wchar_t alias[MAX_PATH] = {};
  const DWORD length = ::GetShortPathNameW(wide.c_str(), alias, MAX_PATH);
  const std::string short_name(alias, alias + length);
  // A length of 0 means the call failed, and an alias equal to the name means there is no separate
  // one. The file is deleted first because GTEST_SKIP returns from the test.
  if (length == 0 || short_name == name) {
    ::DeleteFileW(wide.c_str());
    GTEST_SKIP() << "this volume keeps no short names";
  }
  Channels files(file_system);
  try {
    files.open_for_reading(short_name, 1);
    EXPECT_EQ(files.read_line(1), "keep");
  } catch (const error::RunError& failure) {
    // A non-fatal failure lets the test go on to its later checks and to deleting the file.
    ADD_FAILURE() << "reading " << short_name << ": " << static_cast<int>(failure.number) << " "
                  << failure.reason;
  }
  // The reader lets go of the file before the write is tried, so the refusal cannot come from a
  // channel still holding it.
  files.close_all();
  Channels writer(file_system);
  try {
    writer.open_for_writing(short_name, 1);
    ADD_FAILURE() << short_name << " was opened for writing";
  } catch (const error::RunError& failure) {
    EXPECT_EQ(failure.number, error::ErrorNumber::kPathFileAccessError);
    // Other causes also give this error number, so the reason is compared too.
    EXPECT_EQ(failure.reason, "names a file there only through another form of its name");
  }
  writer.close_all();
  // The long name is no DOS name: read as the host names it.
  const platform::Opened kept = file_system.open_read(directory + "/" + name);
  ASSERT_EQ(kept.fault, platform::Fault::kNone);
  // The buffer is larger than the six bytes written, so added text would show up as well as lost
  // text.
  std::uint8_t bytes[16] = {};
  const platform::Transferred got = file_system.read(kept.handle, bytes, sizeof bytes);
  file_system.close(kept.handle);
  // Unchanged contents show that the refusal came before the file was cut or replaced.
  EXPECT_EQ(std::string(bytes, bytes + got.count), "keep\r\n");
  // DeleteFileW returns zero on failure, for instance while a handle that does not share deletion
  // is still open.
  EXPECT_NE(::DeleteFileW(wide.c_str()), 0);
  // The refused write must also leave no replacement file beside the original, which the inode of
  // 0 stands for.
  EXPECT_EQ(file_system.identify_path(directory + "/." + short_name + ".adagious-new").inode, 0U);
}

}  // namespace
}  // namespace adagious::textfile
