#pragma once

#include "platform/break_switch.h"

namespace adagious::platform {

// Ignores the interrupt signal; the action there before is kept in the
// implementation, as there is one interrupt signal a process.
class PosixBreakSwitch final : public BreakSwitch {
 public:
  void switch_off() override;
  void restore() override;
};

}  // namespace adagious::platform
