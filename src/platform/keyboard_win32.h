/*
 * Waits for a key press through the Windows console's input events.
 */
#pragma once

#include "platform/keyboard.h"

namespace adagious::platform {

class Win32Keyboard final : public Keyboard {
 public:
  void wait_for_key() override;
};

}  // namespace adagious::platform
