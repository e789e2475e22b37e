#pragma once

#include <cerrno>

#include "platform/file_system_posix.h"

// What the POSIX host's files share: the fault of the last failed call, and
// a call made again when a signal cut it short. For the POSIX host's own
// files.
namespace adagious::platform::posix {

inline Fault last_fault() {
  return fault_from_errno(errno);
}

// Retries a call that a signal interrupted; the program ignores the break
// signal during a run, but other handlers may still cut a call short.
template <typename Call>
auto retry(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result;
}

}  // namespace adagious::platform::posix
