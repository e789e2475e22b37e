#include "platform/keyboard_posix.h"

#include <cerrno>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/terminal_posix.h"

namespace adagious::platform {

void PosixKeyboard::wait_for_key() {
  // A short pause lets a key still held from before settle, so it is
  // discarded rather than taken as the answer.
  const timespec pause{0, 250'000'000};
  ::nanosleep(&pause, nullptr);

  // One key at a time and not shown; a signal that ends or stops the
  // program meanwhile gives the terminal back first.
  const TerminalHold hold(ICANON | ECHO, true, false);
  if (owns_terminal(STDIN_FILENO)) {
    ::tcflush(STDIN_FILENO, TCIFLUSH);
  }
  char key = 0;
  while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
  // An arrow or a function key sends several bytes at once: the rest of
  // them is the same key, taken here so none is left for the shell.
  pollfd input{STDIN_FILENO, POLLIN, 0};
  char rest[64];
  while (::poll(&input, 1, 50) == 1 && (input.revents & POLLIN) != 0 &&
         ::read(STDIN_FILENO, rest, sizeof rest) > 0) {
  }
}

}  // namespace adagious::platform
