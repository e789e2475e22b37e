#include "platform/break_switch_posix.h"

namespace adagious::platform {

void PosixBreakSwitch::switch_off() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  saved_ = ::sigaction(SIGINT, &ignore, &previous_) == 0;
}

void PosixBreakSwitch::restore() {
  if (saved_) {
    ::sigaction(SIGINT, &previous_, nullptr);
    saved_ = false;
  }
}

}  // namespace adagious::platform
