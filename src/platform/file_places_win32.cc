// The places a kept file is written in: a directory held open, so that it
// cannot be moved or removed meanwhile, and a name in it.

#include <windows.h>

#include "platform/file_calls_win32.h"
#include "platform/file_system_win32.h"

namespace adagious::platform {

namespace {

// Whether the entry at a path is a reparse point (a link or a junction),
// looked at without following it.
bool reparse_point(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(win32::wide_path(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace

std::string Win32FileSystem::path_at(int directory, const std::string& name) const {
  const auto found = places_.find(directory);
  const std::string held = found == places_.end() ? std::string() : found->second;
  return held.ends_with('/') || held.ends_with(':') ? held + name : held + "/" + name;
}

Opened Win32FileSystem::hold(const std::string& path) {
  const HANDLE handle = win32::open_entry(path);
  return handle == nullptr ? Opened{-1, win32::last_fault()} : keep(handle);
}

Opened Win32FileSystem::duplicate(int handle) {
  HANDLE copy = nullptr;
  const HANDLE process = ::GetCurrentProcess();
  if (::DuplicateHandle(process, native(handle), process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS) ==
      0) {
    return {-1, win32::last_fault()};
  }
  return keep(copy);
}

Place Win32FileSystem::find_place(const std::string& given) {
  std::string path = given;
  if (reparse_point(path)) {
    // A link as the last part: the file it leads to is the one written, as
    // on Linux; a link to nothing is refused.
    const HANDLE target = win32::open_entry(path);
    if (target == nullptr) {
      return {-1, {}, Fault::kAccessDenied, {}};
    }
    std::wstring final_path(32768, L'\0');
    const DWORD length = ::GetFinalPathNameByHandleW(target, final_path.data(),
                                                     static_cast<DWORD>(final_path.size()), 0);
    ::CloseHandle(target);
    final_path.resize(length < final_path.size() ? length : 0);
    if (final_path.starts_with(L"\\\\?\\")) {
      final_path.erase(0, 4);
    }
    path = win32::host_path(final_path.c_str());
    if (path.empty()) {
      return {-1, {}, Fault::kAccessDenied, {}};
    }
  }
  // A name alone is in the current directory, of its drive where it names
  // one ("C:name"); "C:/" keeps its slash.
  std::size_t cut = path.find_last_of("/\\");
  if (cut == std::string::npos && path.size() > 2 && path[1] == ':') {
    cut = 1;
  }
  std::string holder = cut == std::string::npos ? "." : path.substr(0, cut + 1);
  const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  // Held without FILE_SHARE_DELETE where no other program holds it so: no
  // one renames or removes it while the run writes in it.
  const auto open_directory = [&](DWORD share) {
    return ::CreateFileW(win32::wide_path(holder).c_str(), FILE_READ_ATTRIBUTES, share, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  };
  HANDLE directory = open_directory(FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (directory == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_SHARING_VIOLATION) {
    directory = open_directory(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  }
  if (directory == INVALID_HANDLE_VALUE) {
    const Fault fault = win32::last_fault();
    return {-1, {}, fault == Fault::kNotFound ? Fault::kPathNotFound : fault, {}};
  }
  const Opened held = keep(directory);
  if (holder.size() > 3 && (holder.back() == '/' || holder.back() == '\\')) {
    holder.pop_back();
  }
  places_[held.handle] = holder;
  return {held.handle, name, Fault::kNone, {}};
}

Opened Win32FileSystem::open_write_at(int directory, const std::string& name) {
  return open_write(path_at(directory, name), LastLink::kRefuse);
}

Opened Win32FileSystem::create_at(int directory, const std::string& name) {
  return create(path_at(directory, name));
}

Opened Win32FileSystem::create_private_at(int directory, const std::string& name) {
  const std::string path = path_at(directory, name);
  // No other program may open it for writing; deleting stays shared, as
  // the rename over the old file needs.
  const HANDLE handle = ::CreateFileW(win32::wide_path(path).c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return {-1, win32::open_fault(path)};
  }
  return keep(handle);
}

Fault Win32FileSystem::rename_at(int directory, const std::string& from, const std::string& to) {
  return rename(path_at(directory, from), path_at(directory, to), true);
}

Fault Win32FileSystem::remove_at(int directory, const std::string& name) {
  return remove(path_at(directory, name));
}

std::vector<std::string> Win32FileSystem::list_at(int directory) {
  const auto found = places_.find(directory);
  return found == places_.end() ? std::vector<std::string>{} : list_directory(found->second);
}

bool Win32FileSystem::remove_leftover_at(int directory, const std::string& name) {
  const std::string path = path_at(directory, name);
  // Shared with no one: a file another program holds open is not a leftover.
  const HANDLE handle =
      ::CreateFileW(win32::wide_path(path).c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  FILE_DISPOSITION_INFO gone{TRUE};
  const bool removed =
      ::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileInformationByHandle(handle, &info) != 0 &&
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0 &&
      ::SetFileInformationByHandle(handle, FileDispositionInfo, &gone, sizeof gone) != 0;
  ::CloseHandle(handle);
  return removed;
}

}  // namespace adagious::platform
