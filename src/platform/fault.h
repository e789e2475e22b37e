#pragma once

#include <cstdint>

namespace adagious::platform {

// Why a host file operation failed, in the terms the program's error table
// uses. The host layer knows no error numbers; the text-file layer turns an
// (operation, fault) pair into one.
enum class Fault : std::uint8_t {
  kNone,
  kNotFound,        // The file itself does not exist.
  kExists,          // An exclusive create met a name that is taken.
  kPathNotFound,    // A directory on the way does not exist or is not a directory.
  kAccessDenied,    // Permission bits, or the operation is not allowed on this file.
  kIsDirectory,     // A directory where a file was expected.
  kLocked,          // A sharing or lock violation (busy file, text file in use).
  kWriteProtected,  // A read-only file system.
  kNoHandle,        // No free file descriptor, in the process or the system.
  kDiskFull,        // No room left on the device, or a quota or size limit met.
  kNotReady,        // No medium in the drive.
  kUnknownMedium,   // A medium of a type the host cannot use.
  kNoDevice,        // The device or unit does not exist.
  kIoError,         // A disk error the host does not name further.
  kOther,           // Anything else.
};

}  // namespace adagious::platform
