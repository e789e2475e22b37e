#pragma once

namespace adagious::platform {

// The break keys during a run. The program does not stop half-way for
// Ctrl-C: the interrupt signal is ignored from switch_off() until restore(),
// which puts back what was there before.
class BreakSwitch {
 public:
  virtual ~BreakSwitch() = default;
  virtual void switch_off() = 0;
  virtual void restore() = 0;
};

}  // namespace adagious::platform
