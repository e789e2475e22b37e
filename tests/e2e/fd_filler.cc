// Preloaded into the program by the descriptor-limit tests: takes every free
// file descriptor under the limit once the program has started, so that its
// own opens meet "too many open files".

#include <fcntl.h>
#include <unistd.h>

namespace {

__attribute__((constructor)) void take_every_descriptor() {
  while (::open("/dev/null", O_RDONLY) >= 0) {
  }
}

}  // namespace
