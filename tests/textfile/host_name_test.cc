#include "textfile/host_name.h"

#include <string>

#include <gtest/gtest.h>

#include "error/error.h"
#include "memory_file_system.h"

namespace adagious::textfile {
namespace {

using platform::DeviceName;
using testkit::MemoryFileSystem;

// A host that keeps device names and characters for itself, as Windows does.
MemoryFileSystem windows_like() {
  MemoryFileSystem file_system;
  file_system.reserved_in_names = "\x01\x1A\x1F<>:\"|?*";
  file_system.encoding = platform::NameEncoding::kCodePage437;
  file_system.device_names = {{"NUL", DeviceName::kNull},    {"NUL.TXT", DeviceName::kNull},
                              {"CON", DeviceName::kConsole}, {"CONOUT$", DeviceName::kConsole},
                              {"PRN", DeviceName::kOther},   {"COM1.ANS", DeviceName::kOther}};
  return file_system;
}

// The reason checked_host_path() raises 64 with, or "" when it takes the name.
std::string refusal(MemoryFileSystem& file_system, const std::string& host_path) {
  try {
    static_cast<void>(checked_host_path(host_path, file_system));
    return "";
  } catch (const error::RunError& failure) {
    EXPECT_EQ(failure.number, error::ErrorNumber::kBadFileName) << host_path;
    return failure.reason;
  }
}

TEST(HostName, AHostRefusesItsDevicesButNullAndItsReservedCharacters) {
  MemoryFileSystem windows = windows_like();
  MemoryFileSystem linux_like;
  struct Case {
    const char* host_path;
    const char* on_windows;
  };
  const Case cases[] = {
      {"out.ans", ""},
      {"NUL", ""},
      {"nul.txt", ""},
      {"C:\\BBS\\nul", ""},
      {"C:out.ans", ""},
      {"\\\\?\\C:\\BBS\\out.ans", ""},
      {"CON", "'CON' is the console, not a file"},
      {"sub/conout$", "'conout$' is the console, not a file"},
      {"PRN", "'PRN' is the name of a device, not of a file"},
      {"C:\\com1.ans", "'com1.ans' is the name of a device, not of a file"},
      {"out?.ans", "the character ?, which no file name holds on this host"},
      {"dir*/out.ans", "the character *, which no file name holds on this host"},
      {"out:stream", "the character :, which no file name holds on this host"},
      {"C:\\a|b", "the character |, which no file name holds on this host"},
      {"o\"k\"", "the character \", which no file name holds on this host"},
      {"tab\x1F.txt", "a control character, which no file name holds on this host"},
      // What stands for a character the command line had and code page 437 lacks.
      {"z\x1A.txt", "a character that code page 437 lacks, which names here cannot hold"},
      // The device namespace: the same devices by the same rules.
      {"\\\\.\\NUL", ""},
      {"//./nul", ""},
      {"\\\\.\\C:\\BBS\\out.ans", ""},
      {"\\\\.\\CON", "'CON' is the console, not a file"},
      {"\\\\.\\PRN", "'PRN' is the name of a device, not of a file"},
      {"\\\\.\\C:\\a?b", "the character ?, which no file name holds on this host"},
      {"\\\\.\\PhysicalDrive0", "a device path (\\\\.\\), which names no file"},
      {"\\\\.\\NUL\\x", "a device path (\\\\.\\), which names no file"},
      {"\\\\.\\", "a device path (\\\\.\\), which names no file"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal(windows, c.host_path), c.on_windows) << c.host_path;
    // A host that keeps no names for itself (Linux) takes every one.
    EXPECT_EQ(refusal(linux_like, c.host_path), "") << c.host_path;
  }
}

// What a name of the device namespace is opened by: the null device by its
// bare name, a drive's path as the drive names it; elsewhere the path itself.
TEST(HostName, ADeviceNamespacePathIsOpenedByWhatItNames) {
  MemoryFileSystem windows = windows_like();
  MemoryFileSystem linux_like;
  EXPECT_EQ(checked_host_path("\\\\.\\NUL", windows), "NUL");
  EXPECT_EQ(checked_host_path("//./nul", windows), "nul");
  EXPECT_EQ(checked_host_path("\\\\.\\C:\\BBS\\out.ans", windows), "C:\\BBS\\out.ans");
  EXPECT_EQ(checked_host_path("sub\\out.ans", windows), "sub\\out.ans");
  EXPECT_EQ(checked_host_path("//./NUL", linux_like), "//./NUL");
}

}  // namespace
}  // namespace adagious::textfile
