#pragma once

#include "error/error.h"
#include "platform/fault.h"

namespace adagious::error {

enum class Operation { kOpenRead, kOpenWrite, kCreate, kRead, kWrite, kClose };

// The error number of a host fault met by an operation.
ErrorNumber error_for(Operation operation, platform::Fault fault);

// Raises error_for(operation, fault).
[[noreturn]] void raise_fault(Operation operation, platform::Fault fault);

}  // namespace adagious::error
