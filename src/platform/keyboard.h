#pragma once

namespace adagious::platform {

// The keyboard wait: the return prompt after a fatal report and the
// preview's pause, only when standard input and output are both the console.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Pauses briefly, discards keys typed ahead, then waits for one key without
  // showing it, taking every byte the key sends (an arrow key sends three).
  virtual void wait_for_key() = 0;
};

}  // namespace adagious::platform
