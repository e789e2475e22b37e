#include "error/fault_table.h"

namespace adagious::error {

namespace {

using platform::Fault;

// Faults that mean the same for every operation that reaches the device.
ErrorNumber device_error(Fault fault, ErrorNumber otherwise) {
  switch (fault) {
    case Fault::kNotReady:
      return ErrorNumber::kDiskNotReady;
    case Fault::kUnknownMedium:
      return ErrorNumber::kDiskMediaError;
    case Fault::kNoDevice:
      return ErrorNumber::kDeviceUnavailable;
    case Fault::kLocked:
    case Fault::kWriteProtected:
      return ErrorNumber::kPermissionDenied;
    default:
      return otherwise;
  }
}

}  // namespace

ErrorNumber error_for(Operation operation, Fault fault) {
  switch (operation) {
    case Operation::kOpenRead:
      // Any refusal but a missing path, denied access or a lock is "not found",
      // a lack of free handles included.
      switch (fault) {
        case Fault::kPathNotFound:
          return ErrorNumber::kPathNotFound;
        case Fault::kAccessDenied:
        case Fault::kIsDirectory:
          return ErrorNumber::kPathFileAccessError;
        case Fault::kLocked:
        case Fault::kWriteProtected:
          return ErrorNumber::kPermissionDenied;
        default:
          return ErrorNumber::kFileNotFound;
      }
    case Operation::kOpenWrite:
    case Operation::kCreate:
      // Any other refusal of the open or the create, a full directory
      // included, is "too many files".
      switch (fault) {
        case Fault::kPathNotFound:
          return ErrorNumber::kPathNotFound;
        case Fault::kIoError:
          // A disk error while a file is made (or looked at right after):
          // the disk's fault, not a lack of handles or room in the directory.
          return operation == Operation::kCreate ? ErrorNumber::kDeviceIoError
                                                 : ErrorNumber::kTooManyFiles;
        case Fault::kNotFound:
          return operation == Operation::kCreate ? ErrorNumber::kPathNotFound
                                                 : ErrorNumber::kTooManyFiles;
        case Fault::kAccessDenied:
        case Fault::kIsDirectory:
          return ErrorNumber::kPathFileAccessError;
        default:
          return device_error(fault, ErrorNumber::kTooManyFiles);
      }
    case Operation::kRead:
      return fault == Fault::kIoError ? ErrorNumber::kDeviceIoError
                                      : device_error(fault, ErrorNumber::kPathFileAccessError);
    case Operation::kWrite:
      switch (fault) {
        case Fault::kDiskFull:
          return ErrorNumber::kDiskFull;
        case Fault::kIoError:
          return ErrorNumber::kDeviceIoError;
        default:
          return device_error(fault, ErrorNumber::kPathFileAccessError);
      }
    case Operation::kClose:
      switch (fault) {
        case Fault::kDiskFull:
          return ErrorNumber::kDiskFull;
        case Fault::kIoError:
          return ErrorNumber::kDeviceIoError;
        default:
          return ErrorNumber::kPathFileAccessError;
      }
  }
  return ErrorNumber::kPathFileAccessError;
}

void raise_fault(Operation operation, Fault fault) {
  raise_error(error_for(operation, fault));
}

}  // namespace adagious::error
