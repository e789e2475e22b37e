#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace adagious::error {

// The kinds of failure a run can meet, numbered as the error line shows them.
enum class ErrorNumber : std::uint16_t {
  kIllegalFunctionCall = 5,
  kOutOfMemory = 7,
  kOutOfStringSpace = 14,
  kDeviceFault = 25,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// What raise_error throws. Deliberately not a std::exception, so that no
// generic handler takes it on the way to the trap.
struct RunError {
  ErrorNumber number;
  // The file the failing operation was working on, as the configuration or
  // the program wrote its name; empty when the failure concerns no file. The
  // text-file layer fills it in on the way out.
  std::string file;
  // Why, where the number alone would not tell the operator: shown after
  // the file on standard error. Empty for most failures.
  std::string reason;
};

// The name of an error number in the message table, or "Unprintable error".
std::string_view error_message(ErrorNumber number);

// Abandons the failing operation and everything it started; control unwinds
// to the one trap in the driver. Never returns.
[[noreturn]] void raise_error(ErrorNumber number);
// The same with the reason standard error gives.
[[noreturn]] void raise_error(ErrorNumber number, std::string_view reason);
// The same for a failure on `file` that the stage tells before any file
// operation would.
[[noreturn]] void raise_error_on_file(ErrorNumber number, std::string_view file,
                                      std::string_view reason);

}  // namespace adagious::error
