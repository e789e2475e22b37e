#include "platform/file_system_win32.h"

#include <algorithm>
#include <array>
#include <windows.h>

#include "platform/file_calls_win32.h"
#include "platform/glyphs.h"

namespace adagious::platform {

Fault fault_from_win32(unsigned long error) {
  switch (error) {
    case ERROR_SUCCESS:
      return Fault::kNone;
    case ERROR_FILE_NOT_FOUND:
      return Fault::kNotFound;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return Fault::kExists;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE:
      return Fault::kPathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_ACCESS:
    case ERROR_CANT_ACCESS_FILE:
      return Fault::kAccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_DRIVE_LOCKED:
      return Fault::kLocked;
    case ERROR_WRITE_PROTECT:
      return Fault::kWriteProtected;
    case ERROR_TOO_MANY_OPEN_FILES:
      return Fault::kNoHandle;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
      return Fault::kDiskFull;
    case ERROR_NOT_READY:
      return Fault::kNotReady;
    case ERROR_WRONG_DISK:
    case ERROR_UNRECOGNIZED_MEDIA:
      return Fault::kUnknownMedium;
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_NETPATH:
      return Fault::kNoDevice;
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
      return Fault::kIoError;
    default:
      return Fault::kOther;
  }
}

namespace {

// Code page 437's characters for the bytes of a name: ASCII as it is, the
// rest as the screen shows them, and 0xFF as the no-break space it is.
char16_t name_character(std::uint8_t byte) {
  if (byte >= 0x20 && byte < 0x7F) {
    return static_cast<char16_t>(byte);
  }
  return byte == 0xFF ? u'\u00A0' : glyph_utf16(byte);
}

}  // namespace

std::u16string utf16_from_cp437(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    text += name_character(static_cast<std::uint8_t>(c));
  }
  return text;
}

std::optional<char> cp437_byte(char16_t character) {
  if (character >= 0x20 && character < 0x7F) {
    return static_cast<char>(character);
  }
  for (int byte = 0x7F; byte <= 0xFF; ++byte) {
    if (name_character(static_cast<std::uint8_t>(byte)) == character) {
      return static_cast<char>(byte);
    }
  }
  return std::nullopt;
}

std::optional<std::string> cp437_from_utf16(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (const char16_t c : text) {
    const std::optional<char> byte = cp437_byte(c);
    if (!byte) {
      return std::nullopt;
    }
    bytes += *byte;
  }
  return bytes;
}

using win32::file_id;
using win32::host_path;
using win32::kShareAll;
using win32::last_fault;
using win32::open_entry;
using win32::open_fault;
using win32::open_handle;
using win32::wide_path;

Win32FileSystem::~Win32FileSystem() {
  for (void* handle : handles_) {
    if (handle != nullptr) {
      ::CloseHandle(handle);
    }
  }
}

Opened Win32FileSystem::keep(void* handle) {
  const auto free = std::find(handles_.begin(), handles_.end(), nullptr);
  if (free != handles_.end()) {
    *free = handle;
    return {static_cast<int>(free - handles_.begin()), Fault::kNone};
  }
  handles_.push_back(handle);
  return {static_cast<int>(handles_.size() - 1), Fault::kNone};
}

void* Win32FileSystem::native(int handle) const {
  if (handle < 0 || static_cast<std::size_t>(handle) >= handles_.size()) {
    return INVALID_HANDLE_VALUE;
  }
  return handles_[static_cast<std::size_t>(handle)];
}

Drive Win32FileSystem::drive(char letter) {
  // Long enough for a current directory past MAX_PATH.
  std::vector<wchar_t> buffer(32768);
  if (letter == 0) {
    // The current drive: the drive of the current directory.
    const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length < 2 || length >= buffer.size() || buffer[1] != L':' ||
        !((buffer[0] >= L'A' && buffer[0] <= L'Z') || (buffer[0] >= L'a' && buffer[0] <= L'z'))) {
      return {'C', {}, {}, Fault::kNoDevice};
    }
    letter = static_cast<char>(buffer[0] & ~0x20);
  }
  const std::wstring root = {static_cast<wchar_t>(letter), L':', L'\\'};
  if (::GetDriveTypeW(root.c_str()) == DRIVE_NO_ROOT_DIR) {
    return {letter, {}, {}, Fault::kNoDevice};
  }
  // "X:." is the drive's current directory, which Windows keeps a drive.
  const std::wstring here = {static_cast<wchar_t>(letter), L':', L'.'};
  const DWORD length =
      ::GetFullPathNameW(here.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  std::string current = length != 0 && length < buffer.size() ? host_path(buffer.data()) : "";
  if (!current.empty()) {
    current[0] = letter;
    if (current.size() > 3 && current.back() == '/') {
      current.pop_back();
    }
  }
  return {letter, std::string{letter, ':', '/'}, std::move(current), Fault::kNone};
}

DeviceName Win32FileSystem::device_name(std::string_view component) {
  // Windows takes these names as its devices in every directory, with any
  // extension, and drops the blanks and dots at the end of a name part
  // before it looks: "NUL .BBS" and "COM1 " are devices too.
  const auto trimmed = [](std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '.')) {
      text.remove_suffix(1);
    }
    return text;
  };
  const std::string_view name = trimmed(component);
  const std::string_view base = trimmed(name.substr(0, name.find('.')));
  if (base == "NUL") {
    return DeviceName::kNull;
  }
  if (base == "CON" || base == "CONIN$" || base == "CONOUT$") {
    return DeviceName::kConsole;
  }
  if (base == "PRN" || base == "AUX" || base == "CLOCK$") {
    return DeviceName::kOther;
  }
  // COM1-COM9 and LPT1-LPT9, and with a superscript digit, of which code
  // page 437 has only the 2 (0xFD).
  constexpr char kSuperscriptTwo = '\xFD';
  const bool port = base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
                    ((base[3] >= '1' && base[3] <= '9') || base[3] == kSuperscriptTwo);
  return port ? DeviceName::kOther : DeviceName::kNone;
}

std::string_view Win32FileSystem::reserved_characters() {
  // The control characters and the ones Windows reads as wildcards, a
  // stream's colon, redirection and quoting.
  static constexpr char kReserved[] =
      "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F"
      "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F"
      "<>:\"|?*";
  return {kReserved, sizeof kReserved - 1};
}

std::vector<std::string> Win32FileSystem::list_directory(const std::string& path) {
  std::vector<std::string> names;
  std::wstring pattern = wide_path(path);
  if (!pattern.empty() && pattern.back() != L'\\') {
    pattern += L'\\';
  }
  pattern += L'*';
  WIN32_FIND_DATAW entry{};
  const HANDLE search = ::FindFirstFileW(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) {
    return names;
  }
  do {
    const std::string name = host_path(entry.cFileName);
    if (!name.empty() && name != "." && name != "..") {
      names.push_back(name);
    }
  } while (::FindNextFileW(search, &entry) != 0);
  ::FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

Located Win32FileSystem::locate(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(wide_path(path).c_str());
  const bool link =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  const HANDLE entry = open_entry(path);
  if (entry == nullptr) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return {EntryKind::kMissing, Fault::kNone, link};
    }
    return {EntryKind::kMissing, fault_from_win32(error), link};
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(entry, &info) != 0;
  ::CloseHandle(entry);
  const bool directory = known && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return {directory ? EntryKind::kDirectory : EntryKind::kFile, Fault::kNone, link};
}

FileId Win32FileSystem::identify_path(const std::string& path) {
  const HANDLE entry = open_entry(path);
  if (entry == nullptr) {
    return {};
  }
  const FileId id = file_id(entry);
  ::CloseHandle(entry);
  return id;
}

bool Win32FileSystem::writable(const std::string& path) {
  const HANDLE handle = open_handle(path, GENERIC_WRITE, OPEN_EXISTING, 0);
  if (handle != INVALID_HANDLE_VALUE) {
    ::CloseHandle(handle);
    return true;
  }
  if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
    return false;
  }
  // A file to be created: its directory must take one. Windows keeps the
  // answer in access lists; a directory that is there and not read-only is
  // taken to.
  const std::size_t slash = path.rfind('/');
  const DWORD attributes = ::GetFileAttributesW(wide_path(path.substr(0, slash + 1)).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

Opened Win32FileSystem::open_read(const std::string& path) {
  const HANDLE handle = open_handle(path, GENERIC_READ, OPEN_EXISTING, 0);
  if (handle == INVALID_HANDLE_VALUE) {
    return {-1, open_fault(path)};
  }
  return keep(handle);
}

Opened Win32FileSystem::open_write(const std::string& path, LastLink last_link) {
  const DWORD flags = last_link == LastLink::kRefuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0;
  // Its attributes read too, for the new file that may replace it.
  const HANDLE handle =
      open_handle(path, GENERIC_WRITE | FILE_READ_ATTRIBUTES, OPEN_EXISTING, flags);
  if (handle == INVALID_HANDLE_VALUE) {
    return {-1, open_fault(path)};
  }
  if (last_link == LastLink::kRefuse) {
    // Opened as the link itself: refused, as a link may lead anywhere.
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(handle, &info) != 0 &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      ::CloseHandle(handle);
      return {-1, Fault::kAccessDenied};
    }
  }
  return keep(handle);
}

Opened Win32FileSystem::create(const std::string& path) {
  const HANDLE handle = open_handle(path, GENERIC_WRITE, CREATE_NEW, 0);
  if (handle == INVALID_HANDLE_VALUE) {
    return {-1, open_fault(path)};
  }
  return keep(handle);
}

Fault Win32FileSystem::copy_attributes(int handle, int model) {
  // A new file takes its access list from its directory, as the one it
  // replaces did; there are no permission bits to give. What the operator
  // set with attrib (hidden, system, not indexed) goes with the bulletin.
  constexpr DWORD kKept =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  FILE_BASIC_INFO wanted{};
  // A handle that may not read them has none to give: the new file goes
  // without, and is still the better way than writing in place.
  if (::GetFileInformationByHandleEx(native(model), FileBasicInfo, &wanted, sizeof wanted) == 0 ||
      (wanted.FileAttributes & kKept) == 0) {
    return Fault::kNone;
  }
  FILE_BASIC_INFO given{};  // Times of zero stay as they are.
  given.FileAttributes = (wanted.FileAttributes & kKept) | FILE_ATTRIBUTE_ARCHIVE;
  return ::SetFileInformationByHandle(native(handle), FileBasicInfo, &given, sizeof given) != 0
             ? Fault::kNone
             : last_fault();
}

Fault Win32FileSystem::sync(int handle) {
  const HANDLE file = native(handle);
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    return Fault::kNone;
  }
  return ::FlushFileBuffers(file) != 0 ? Fault::kNone : last_fault();
}

Fault Win32FileSystem::rename(const std::string& from, const std::string& to) {
  constexpr DWORD kFlags = MOVEFILE_WRITE_THROUGH | MOVEFILE_REPLACE_EXISTING;
  // A file held open for a moment (another run looking at it, a scanner)
  // is waited for, a second at most, asked every ten milliseconds.
  constexpr int kTries = 100;
  DWORD error = ERROR_SUCCESS;
  for (int tries = 1;; ++tries) {
    if (::MoveFileExW(wide_path(from).c_str(), wide_path(to).c_str(), kFlags) != 0) {
      return Fault::kNone;
    }
    error = ::GetLastError();
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || tries == kTries) {
      break;
    }
    ::Sleep(10);
  }
  if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) {
    // A file that another program holds open cannot be replaced (even one
    // it lets be deleted, before Windows' newer rename rules), only
    // written: told as a sharing fault, on which the caller writes it in
    // place, and that open tells any other refusal.
    return Fault::kLocked;
  }
  return fault_from_win32(error);
}

Fault Win32FileSystem::remove(const std::string& path) {
  return ::DeleteFileW(wide_path(path).c_str()) != 0 ? Fault::kNone : last_fault();
}

Fault Win32FileSystem::change_directory(const std::string& path) {
  return ::SetCurrentDirectoryW(wide_path(path).c_str()) != 0 ? Fault::kNone : last_fault();
}

Transferred Win32FileSystem::read(int handle, std::uint8_t* buffer, std::size_t size) {
  DWORD count = 0;
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1U << 30));
  if (::ReadFile(native(handle), buffer, wanted, &count, nullptr) == 0) {
    const DWORD error = ::GetLastError();
    // The writing end of a pipe went away: the end of the input.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
      return {0, Fault::kNone};
    }
    return {0, fault_from_win32(error)};
  }
  return {count, Fault::kNone};
}

Transferred Win32FileSystem::write(int handle, const std::uint8_t* buffer, std::size_t size) {
  std::size_t stored = 0;
  while (stored < size) {
    DWORD count = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size - stored, 1U << 30));
    if (::WriteFile(native(handle), buffer + stored, wanted, &count, nullptr) == 0) {
      return {stored, last_fault()};
    }
    if (count == 0) {
      return {stored, Fault::kDiskFull};
    }
    stored += count;
  }
  return {stored, Fault::kNone};
}

Fault Win32FileSystem::truncate(int handle) {
  const HANDLE file = native(handle);
  // Devices and pipes have no length to cut.
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    return Fault::kNone;
  }
  LARGE_INTEGER position{};
  const LARGE_INTEGER start{};
  if (::SetFilePointerEx(file, start, &position, FILE_CURRENT) == 0 ||
      ::SetFilePointerEx(file, start, nullptr, FILE_BEGIN) == 0 || ::SetEndOfFile(file) == 0) {
    return last_fault();
  }
  return ::SetFilePointerEx(file, position, nullptr, FILE_BEGIN) != 0 ? Fault::kNone : last_fault();
}

Fault Win32FileSystem::set_length(int handle, std::uint64_t length) {
  if (length > static_cast<std::uint64_t>(INT64_MAX)) {
    return Fault::kOther;
  }
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
  return ::SetFileInformationByHandle(native(handle), FileEndOfFileInfo, &end, sizeof end) != 0
             ? Fault::kNone
             : last_fault();
}

Fault Win32FileSystem::seek(int handle, std::uint64_t offset) {
  if (offset > static_cast<std::uint64_t>(INT64_MAX)) {
    return Fault::kOther;
  }
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(offset);
  return ::SetFilePointerEx(native(handle), to, nullptr, FILE_BEGIN) != 0 ? Fault::kNone
                                                                          : last_fault();
}

Fault Win32FileSystem::lock(int handle) {
  // The whole file, waited for five seconds at most, asked every ten
  // milliseconds; the close lets it go.
  constexpr int kTries = 500;
  for (int tries = 1;; ++tries) {
    OVERLAPPED from_start{};
    if (::LockFileEx(native(handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                     MAXDWORD, MAXDWORD, &from_start) != 0) {
      return Fault::kNone;
    }
    if (::GetLastError() != ERROR_LOCK_VIOLATION || tries == kTries) {
      return last_fault();
    }
    ::Sleep(10);
  }
}

FileId Win32FileSystem::identify(int handle) {
  return file_id(native(handle));
}

Fault Win32FileSystem::close(int handle) {
  const HANDLE file = native(handle);
  if (file == INVALID_HANDLE_VALUE || file == nullptr) {
    return Fault::kOther;
  }
  handles_[static_cast<std::size_t>(handle)] = nullptr;
  places_.erase(handle);
  return ::CloseHandle(file) != 0 ? Fault::kNone : last_fault();
}

}  // namespace adagious::platform
