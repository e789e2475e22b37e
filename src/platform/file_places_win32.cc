// The places a kept file is written in: a directory held open, so that it
// cannot be moved or removed meanwhile, and a name in it.

// clang-format off
#include <windows.h>
#include <aclapi.h>  // After <windows.h>, whose types it takes.
// clang-format on

#include <algorithm>
#include <vector>

#include "platform/file_calls_win32.h"
#include "platform/file_system_win32.h"

namespace adagious::platform {

namespace {

// Whether the entry at a path is a reparse point (a link or a junction),
// looked at without following it. Wine tells a Unix symbolic link so too.
bool reparse_point(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(win32::wide_path(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// What the running process's token tells of one kind; empty where it
// cannot be read.
std::vector<BYTE> token_information(TOKEN_INFORMATION_CLASS kind) {
  std::vector<BYTE> bytes;
  HANDLE token = nullptr;
  if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token) != 0) {
    DWORD size = 0;
    ::GetTokenInformation(token, kind, nullptr, 0, &size);
    bytes.resize(size);
    if (size == 0 || ::GetTokenInformation(token, kind, bytes.data(), size, &size) == 0) {
      bytes.clear();
    }
    ::CloseHandle(token);
  }
  return bytes;
}

// The running user's own account.
PSID running_user() {
  static const std::vector<BYTE> user = token_information(TokenUser);
  return user.empty() ? nullptr : reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid;
}

// The owner the running user's new files get: the user, or for an
// administrator's elevated run the Administrators.
PSID new_files_owner() {
  static const std::vector<BYTE> owner = token_information(TokenOwner);
  return owner.empty() ? nullptr : reinterpret_cast<const TOKEN_OWNER*>(owner.data())->Owner;
}

// Whether the file open on `handle` is owned as the running user's own
// files are.
bool own_file(HANDLE handle) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                        nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  const PSID user = running_user();
  const PSID given = new_files_owner();
  const bool own = (user != nullptr && ::EqualSid(owner, user) != 0) ||
                   (given != nullptr && ::EqualSid(owner, given) != 0);
  ::LocalFree(descriptor);
  return own;
}

// The running user, or the system and its administrators, who may change
// any file anyway: what root is on Linux.
bool user_or_system(PSID account) {
  const PSID user = running_user();
  return (user != nullptr && ::EqualSid(account, user) != 0) ||
         ::IsWellKnownSid(account, WinLocalSystemSid) != 0 ||
         ::IsWellKnownSid(account, WinBuiltinAdministratorsSid) != 0;
}

// Whether anyone but the directory's owner (the running user and the system
// aside) may make or take away entries in it; true where that cannot be
// told, and for a directory with no access list, which lets everyone.
bool others_may_write(HANDLE directory) {
  PSID owner = nullptr;
  PACL access = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(directory, SE_FILE_OBJECT,
                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                        &access, nullptr, &descriptor) != ERROR_SUCCESS) {
    return true;
  }
  constexpr ACCESS_MASK kChangesEntries = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY |
                                          FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER |
                                          GENERIC_WRITE | GENERIC_ALL;
  bool others = access == nullptr;
  for (DWORD i = 0; access != nullptr && i < access->AceCount && !others; ++i) {
    void* entry = nullptr;
    if (::GetAce(access, i, &entry) == 0) {
      others = true;
      break;
    }
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0) {
      continue;
    }
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    const PSID account = &allowed->SidStart;
    others = (allowed->Mask & kChangesEntries) != 0 && ::EqualSid(account, owner) == 0 &&
             !user_or_system(account);
  }
  ::LocalFree(descriptor);
  return others;
}

// The directory that holds the entry a path names, for an open.
std::string holder_of(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  const bool drive = path.size() >= 2 && path[1] == ':';
  if (cut == std::string::npos) {
    return drive ? path.substr(0, 2) + "." : ".";  // Its drive's current directory.
  }
  // A root keeps its separator: "C:/", "/".
  const bool root = cut == 0 || (drive && cut == 2);
  return path.substr(0, root ? cut + 1 : cut);
}

// Whether a link may be followed, as on Linux: it is the running user's or
// the system's, or the directory holding it lets no one else put entries
// there. Where the host opens what the link leads to even when asked for
// the link itself (Wine, for a Unix link), its owner cannot be told and the
// directory decides.
bool safe_link(const std::string& link) {
  const HANDLE itself = ::CreateFileW(
      win32::wide_path(link).c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, win32::kShareAll,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (itself != INVALID_HANDLE_VALUE) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const bool trusted =
        ::GetFileInformationByHandleEx(itself, FileAttributeTagInfo, &tag, sizeof tag) != 0 &&
        (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
        ::GetSecurityInfo(itself, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                          nullptr, nullptr, &descriptor) == ERROR_SUCCESS &&
        user_or_system(owner);
    ::LocalFree(descriptor);
    ::CloseHandle(itself);
    if (trusted) {
      return true;
    }
  }
  const HANDLE directory =
      ::CreateFileW(win32::wide_path(holder_of(link)).c_str(), READ_CONTROL, win32::kShareAll,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (directory == INVALID_HANDLE_VALUE) {
    return false;
  }
  const bool shut = !others_may_write(directory);
  ::CloseHandle(directory);
  return shut;
}

// The first link on the way to the directory that holds the last part of
// `path` that may not be followed, as the path names it; empty when none.
// A ".." takes away the part before it, as Windows does before it looks.
std::string unsafe_link_on_the_way(const std::string& path) {
  std::size_t start = 0;
  if (path.size() >= 2 && path[1] == ':') {
    start = path.size() >= 3 && (path[2] == '/' || path[2] == '\\') ? 3 : 2;
  } else if (path.starts_with("//") || path.starts_with("\\\\")) {
    // A share's server and name are its root.
    start = path.find_first_of("/\\", path.find_first_of("/\\", 2) + 1);
    start = start == std::string::npos ? path.size() : start + 1;
  } else if (path.starts_with('/') || path.starts_with('\\')) {
    start = 1;
  }
  std::vector<std::string> parts;
  for (std::size_t at = start; at < path.size();) {
    const std::size_t end = std::min(path.find_first_of("/\\", at), path.size());
    const std::string part = path.substr(at, end - at);
    if (part == ".." && !parts.empty()) {
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string walked = path.substr(0, start);
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    walked +=
        (walked.empty() || walked.ends_with('/') || walked.ends_with('\\') || walked.ends_with(':'))
            ? parts[i]
            : "/" + parts[i];
    if (reparse_point(walked) && !safe_link(walked)) {
      return walked;
    }
  }
  return {};
}

// A path from Windows as a host path, without the \\?\ of a long one; empty
// when code page 437 cannot spell it.
std::string from_windows(std::wstring path) {
  if (path.starts_with(L"\\\\?\\UNC\\")) {
    path.replace(0, 8, L"\\\\");
  } else if (path.starts_with(L"\\\\?\\")) {
    path.erase(0, 4);
  }
  return win32::host_path(path.c_str());
}

// Whether two host paths name one place, as Windows compares names: case
// aside, and / or \ alike.
bool same_path(const std::string& one, const std::string& other) {
  const auto folded = [](char c) {
    return c == '\\' ? '/' : (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  };
  return one.size() == other.size() &&
         std::equal(one.begin(), one.end(), other.begin(),
                    [&](char a, char b) { return folded(a) == folded(b); });
}

// What the last part of a path is: a link, and the host path of the file it
// leads to (empty for a link to nothing), or none. Wine tells a Unix link
// to a file as no reparse point; it shows as a file whose own path is
// another than the one opened.
struct LastPart {
  bool link = false;
  std::string target;
};
LastPart look_at_last_part(const std::string& path) {
  const bool reparse = reparse_point(path);
  const HANDLE target = win32::open_entry(path);
  if (target == nullptr) {
    return {reparse, {}};
  }
  std::wstring final_path(32768, L'\0');
  const DWORD length = ::GetFinalPathNameByHandleW(target, final_path.data(),
                                                   static_cast<DWORD>(final_path.size()), 0);
  ::CloseHandle(target);
  final_path.resize(length < final_path.size() ? length : 0);
  const std::string reached = from_windows(final_path);
  std::wstring full(32768, L'\0');
  const DWORD full_length = ::GetFullPathNameW(
      win32::wide_path(path).c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  full.resize(full_length < full.size() ? full_length : 0);
  const std::string named = from_windows(full);
  const bool link = reparse || (!reached.empty() && !named.empty() && !same_path(reached, named));
  return {link, link ? reached : std::string()};
}

// A path as Windows spells it, for a message.
std::string windows_spelling(std::string path) {
  for (char& c : path) {
    c = c == '/' ? '\\' : c;
  }
  return path;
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
  if (const std::string link = unsafe_link_on_the_way(path); !link.empty()) {
    return {-1, {}, Fault::kAccessDenied, windows_spelling(link)};
  }
  const LastPart last = look_at_last_part(path);
  if (last.link && !safe_link(path)) {
    return {-1, {}, Fault::kAccessDenied, windows_spelling(path)};
  }
  if (last.link) {
    // A link as the last part: the file it leads to is the one written, as
    // on Linux; a link to nothing is refused.
    if (last.target.empty()) {
      return {-1, {}, Fault::kAccessDenied, {}};
    }
    path = last.target;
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
  return rename(path_at(directory, from), path_at(directory, to));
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
      ::CreateFileW(win32::wide_path(path).c_str(), DELETE | READ_CONTROL | FILE_READ_ATTRIBUTES, 0,
                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  FILE_DISPOSITION_INFO gone{TRUE};
  // Only the running user's own: another user's file at such a name, in a
  // directory others may write, is theirs, whatever it holds.
  const bool removed =
      ::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileInformationByHandle(handle, &info) != 0 &&
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0 &&
      own_file(handle) &&
      ::SetFileInformationByHandle(handle, FileDispositionInfo, &gone, sizeof gone) != 0;
  ::CloseHandle(handle);
  return removed;
}

}  // namespace adagious::platform
