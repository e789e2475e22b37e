#pragma once

#include "platform/break_switch.h"

namespace adagious::platform {

// Takes Ctrl-C and Ctrl-Break from the console for the run: a handler that
// answers them as handled keeps the process going.
class Win32BreakSwitch final : public BreakSwitch {
 public:
  void switch_off() override;
  void restore() override;

 private:
  bool installed_ = false;
};

}  // namespace adagious::platform
