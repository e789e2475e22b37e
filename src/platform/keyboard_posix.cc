#include "platform/keyboard_posix.h"

#include <cerrno>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace adagious::platform {

void PosixKeyboard::wait_for_key() {
  // A short pause lets a key still held from before settle, so it is
  // discarded rather than taken as the answer.
  const timespec pause{0, 250'000'000};
  ::nanosleep(&pause, nullptr);

  termios saved{};
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) {
    return;
  }
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  ::tcflush(STDIN_FILENO, TCIFLUSH);
  char key = 0;
  while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace adagious::platform
