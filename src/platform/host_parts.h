#pragma once

#include "platform/host.h"
#include "platform/standard_streams.h"

namespace adagious::platform {

// One host's parts, built in the order a run needs: the process readied
// first (see NativeHost), then each part, which may look at it.
template <typename FileSystemPart, typename TerminalPart, typename ClockPart, typename KeyboardPart,
          typename BreakSwitchPart>
struct HostParts {
  struct Readied {
    Readied() {
      reserve_standard_streams();
      ignore_write_signals();
    }
  } readied;
  FileSystemPart file_system;
  TerminalPart terminal;
  ClockPart clock;
  KeyboardPart keyboard;
  BreakSwitchPart break_switch;

  Host host() { return {file_system, terminal, clock, keyboard, break_switch}; }
};

}  // namespace adagious::platform
