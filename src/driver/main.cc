#include <string>
#include <vector>

#include "driver/run_sequence.h"
#include "platform/break_switch_posix.h"
#include "platform/clock_posix.h"
#include "platform/file_system_posix.h"
#include "platform/keyboard_posix.h"
#include "platform/standard_streams.h"
#include "platform/terminal_posix.h"

int main(int argc, char** argv) {
  adagious::platform::reserve_standard_streams();
  adagious::platform::ignore_write_signals();
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    arguments.emplace_back(argv[i]);
  }
  adagious::platform::PosixFileSystem file_system;
  adagious::platform::PosixTerminal terminal;
  adagious::platform::PosixClock clock;
  adagious::platform::PosixKeyboard keyboard;
  adagious::platform::PosixBreakSwitch break_switch;
  adagious::platform::Host host{file_system, terminal, clock, keyboard, break_switch};
  return adagious::driver::run_program(host, arguments);
}
