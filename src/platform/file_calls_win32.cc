// The Windows file calls both Windows twins of file_system.h share (see
// file_calls_win32.h).

#include "platform/file_calls_win32.h"

#include <windows.h>

#include "platform/file_system_win32.h"

namespace adagious::platform {

namespace win32 {

Fault last_fault() {
  return fault_from_win32(::GetLastError());
}

// A host path as Windows takes it: UTF-16 with backslashes, and past
// MAX_PATH in its \\?\ form, which has no length limit. Host paths are
// whole and free of "." and ".." parts already, as that form needs.
std::wstring wide_path(const std::string& path) {
  std::wstring wide;
  for (const char16_t c : utf16_from_cp437(path)) {
    wide += c == u'/' ? L'\\' : static_cast<wchar_t>(c);
  }
  if (wide.size() >= MAX_PATH) {
    if (wide.size() > 2 && wide[1] == L':' && wide[2] == L'\\') {
      wide.insert(0, L"\\\\?\\");
    } else if (wide.starts_with(L"\\\\") && !wide.starts_with(L"\\\\?\\")) {
      wide.replace(0, 2, L"\\\\?\\UNC\\");
    }
  }
  return wide;
}

// A path from Windows as a host path of ours; empty when code page 437
// cannot spell it.
std::string host_path(const wchar_t* wide) {
  std::u16string text;
  for (; *wide != L'\0'; ++wide) {
    text += *wide == L'\\' ? u'/' : static_cast<char16_t>(*wide);
  }
  return cp437_from_utf16(text).value_or("");
}

static_assert(kShareAll == (FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));

HANDLE open_handle(const std::string& path, DWORD access, DWORD disposition, DWORD flags) {
  return ::CreateFileW(wide_path(path).c_str(), access, kShareAll, nullptr, disposition,
                       flags | FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The fault of a failed open. Windows refuses to open a directory as a file
// with "access denied"; it is told apart here.
Fault open_fault(const std::string& path) {
  const DWORD error = ::GetLastError();
  if (error == ERROR_ACCESS_DENIED) {
    const DWORD attributes = ::GetFileAttributesW(wide_path(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return Fault::kIsDirectory;
    }
  }
  return fault_from_win32(error);
}

}  // namespace win32

namespace {

std::int64_t nanoseconds(const FILETIME& time) {
  const auto ticks = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return static_cast<std::int64_t>(ticks) * 100;  // Ticks of 100 ns.
}

}  // namespace

namespace win32 {

FileId file_id(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(handle, &info) == 0) {
    return {};
  }
  FILE_BASIC_INFO basic{};
  const bool has_basic =
      ::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) != 0;
  const auto index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  const auto size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return {info.dwVolumeSerialNumber,
          index,
          size,
          nanoseconds(info.ftLastWriteTime),
          has_basic ? basic.ChangeTime.QuadPart * 100 : nanoseconds(info.ftLastWriteTime),
          ::GetFileType(handle) == FILE_TYPE_DISK &&
              (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0,
          static_cast<std::uint32_t>(info.nNumberOfLinks)};
}

// The file or directory a path names, links followed; null when none.
HANDLE open_entry(const std::string& path) {
  const HANDLE handle =
      open_handle(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

}  // namespace win32

}  // namespace adagious::platform
