#include "platform/break_switch_posix.h"
#include "platform/clock_posix.h"
#include "platform/file_system_posix.h"
#include "platform/keyboard_posix.h"
#include "platform/native_host.h"
#include "platform/standard_streams.h"
#include "platform/terminal_posix.h"

namespace adagious::platform {

CommandLine command_line(int argc, char** argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    line.arguments.emplace_back(argv[i]);
  }
  return line;
}

struct NativeHost::Parts {
  Parts() {
    reserve_standard_streams();
    ignore_write_signals();
  }
  PosixFileSystem file_system;
  PosixTerminal terminal;
  PosixClock clock;
  PosixKeyboard keyboard;
  PosixBreakSwitch break_switch;
};

NativeHost::NativeHost()
    : parts_(std::make_unique<Parts>()),
      host_{parts_->file_system, parts_->terminal, parts_->clock, parts_->keyboard,
            parts_->break_switch} {}

NativeHost::~NativeHost() = default;

}  // namespace adagious::platform
