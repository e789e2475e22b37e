#pragma once

#include <string>

#include "platform/fault.h"
#include "platform/file_system.h"

// The Windows file calls the twins of file_system.h share: host paths in
// Windows' terms, opens and their faults. For the Windows host's own files.
namespace adagious::platform::win32 {

// The fault of the last failed call (GetLastError()).
Fault last_fault();
// A host path as Windows takes it: UTF-16 with backslashes, and past
// MAX_PATH in its \\?\ form.
std::wstring wide_path(const std::string& path);
// A path from Windows as a host path of ours; empty when code page 437
// cannot spell it.
std::string host_path(const wchar_t* wide);
// Every share mode: FILE_SHARE_READ, FILE_SHARE_WRITE and FILE_SHARE_DELETE.
constexpr unsigned long kShareAll = 0x7;
// CreateFileW with every share mode; INVALID_HANDLE_VALUE when it fails.
void* open_handle(const std::string& path, unsigned long access, unsigned long disposition,
                  unsigned long flags);
// The fault of a failed open, a directory told apart.
Fault open_fault(const std::string& path);
FileId file_id(void* handle);
// The file or directory a path names, links followed; null when none.
void* open_entry(const std::string& path);

}  // namespace adagious::platform::win32
