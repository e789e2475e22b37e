/*
 * Ignores SIGINT and later puts the earlier action back, with `saved` telling whether `previous`
 * holds one.
 */
#include "platform/break_switch_posix.h"

#include <signal.h>

namespace adagious::platform {

namespace {

bool saved = false;
struct sigaction previous {};

}  // namespace

void PosixBreakSwitch::switch_off() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  saved = ::sigaction(SIGINT, &ignore, &previous) == 0;
}

void PosixBreakSwitch::restore() {
  // After a failed switch_off(), or none, there is nothing to put back.
  if (saved) {
    ::sigaction(SIGINT, &previous, nullptr);
    saved = false;
  }
}

}  // namespace adagious::platform
