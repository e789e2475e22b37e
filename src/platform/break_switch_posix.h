#pragma once

#include <signal.h>

#include "platform/break_switch.h"

namespace adagious::platform {

class PosixBreakSwitch final : public BreakSwitch {
 public:
  void switch_off() override;
  void restore() override;

 private:
  bool saved_ = false;
  struct sigaction previous_ {};
};

}  // namespace adagious::platform
