/*
 * Builds the RunError thrown for a failure and gives each error number its message. The raisers
 * differ only in which of file and reason they fill. ErrorTrap's note_failure leaves an empty one
 * out of its line, so a bare number is enough.
 */
#include "error/error.h"

namespace adagious::error {

void raise_error(ErrorNumber number) {
  throw RunError{number, {}, {}};
}

void raise_error(ErrorNumber number, std::string_view reason) {
  // Copied into a string, since the view may point at a buffer that unwinding destroys before the
  // trap reads it.
  throw RunError{number, {}, std::string(reason)};
}

void raise_error_on_file(ErrorNumber number, std::string_view file, std::string_view reason) {
  throw RunError{number, std::string(file), std::string(reason)};
}

std::string_view error_message(ErrorNumber number) {
  switch (number) {
    case ErrorNumber::kIllegalFunctionCall:
      return "Illegal function call";
    case ErrorNumber::kOutOfMemory:
      return "Out of memory";
    case ErrorNumber::kOutOfStringSpace:
      return "Out of string space";
    case ErrorNumber::kDeviceFault:
      return "Device fault";
    case ErrorNumber::kBadFileNameOrNumber:
      return "Bad file name or number";
    case ErrorNumber::kFileNotFound:
      return "File not found";
    case ErrorNumber::kBadFileMode:
      return "Bad file mode";
    case ErrorNumber::kFileAlreadyOpen:
      return "File already open";
    case ErrorNumber::kDeviceIoError:
      return "Device I/O error";
    case ErrorNumber::kDiskFull:
      return "Disk full";
    case ErrorNumber::kInputPastEndOfFile:
      return "Input past end of file";
    case ErrorNumber::kBadFileName:
      return "Bad file name";
    case ErrorNumber::kTooManyFiles:
      return "Too many files";
    case ErrorNumber::kDeviceUnavailable:
      return "Device unavailable";
    case ErrorNumber::kPermissionDenied:
      return "Permission denied";
    case ErrorNumber::kDiskNotReady:
      return "Disk not ready";
    case ErrorNumber::kDiskMediaError:
      return "Disk-media error";
    case ErrorNumber::kPathFileAccessError:
      return "Path/File access error";
    case ErrorNumber::kPathNotFound:
      return "Path not found";
  }
  // Reached for a value that is no enumerator, such as 6 cast to ErrorNumber; with no default
  // above, a compiler can warn of an enumerator left without a case.
  return "Unprintable error";
}

}  // namespace adagious::error
