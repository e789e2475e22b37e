#pragma once

namespace adagious::platform {

// The one keyboard wait the program has: the return prompt after a fatal
// report, only when standard input and output are both the console.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Pauses briefly, discards keys typed ahead, then waits for one key without
  // showing it.
  virtual void wait_for_key() = 0;
};

}  // namespace adagious::platform
