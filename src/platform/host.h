#pragma once

#include "platform/break_switch.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"

namespace adagious::platform {

// Everything of the host that a run uses, built by main() and passed down.
struct Host {
  FileSystem& file_system;
  Terminal& terminal;
  Clock& clock;
  Keyboard& keyboard;
  BreakSwitch& break_switch;
};

}  // namespace adagious::platform
