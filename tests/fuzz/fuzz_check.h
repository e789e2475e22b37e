#pragma once

#include <cstdlib>

namespace adagious::fuzzing {

// Stops the fuzzer with a crash report when an invariant does not hold.
inline void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace adagious::fuzzing
