/*
 * Builds the POSIX host and copies its command line.
 */
#include "platform/break_switch_posix.h"
#include "platform/clock_posix.h"
#include "platform/file_system_posix.h"
#include "platform/host_parts.h"
#include "platform/keyboard_posix.h"
#include "platform/native_host.h"
#include "platform/terminal_posix.h"

namespace adagious::platform {

CommandLine command_line(int argc, char** argv) {
  CommandLine line;
  // Skips argv[0], the program's own name.
  for (int i = 1; i < argc; ++i) {
    line.arguments.emplace_back(argv[i]);
  }
  return line;
}

struct NativeHost::Parts
    : HostParts<PosixFileSystem, PosixTerminal, PosixClock, PosixKeyboard, PosixBreakSwitch> {};

// The parts must exist before host_, which only refers to them.
NativeHost::NativeHost() : parts_(std::make_unique<Parts>()), host_(parts_->host()) {}

// Defined here because deleting Parts needs its full definition.
NativeHost::~NativeHost() = default;

}  // namespace adagious::platform
