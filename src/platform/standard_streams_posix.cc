/*
 * Thin POSIX calls on descriptors 0 to 2, with no state kept between them; the missing streams
 * must be filled before the program opens other files.
 */
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "platform/file_system_posix.h"
#include "platform/standard_streams.h"

namespace adagious::platform {

Transferred read_standard_input(std::uint8_t* buffer, std::size_t size) {
  for (;;) {
    const ::ssize_t got = ::read(STDIN_FILENO, buffer, size);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return {0, fault_from_errno(errno)};
    }
    // May be less than `size`, as from a pipe or terminal; a `size` of 0 also gives 0, which looks
    // like the end.
    return {static_cast<std::size_t>(got), Fault::kNone};
  }
}

void reserve_standard_streams() {
  // Goes upward so lower gaps are filled first: with 0 and 2 closed, going down would put the
  // output device on 0.
  for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
    if (::fcntl(descriptor, F_GETFD) == -1 && errno == EBADF) {
      // open() takes the lowest free descriptor, which is this one.
      ::open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    }
  }
}

void ignore_write_signals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace adagious::platform
