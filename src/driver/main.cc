#include <string>

#include "driver/run_sequence.h"
#include "platform/break_switch.h"
#include "platform/clock.h"
#include "platform/file_system_posix.h"
#include "platform/keyboard.h"
#include "platform/standard_streams.h"
#include "platform/terminal_posix.h"

int main(int argc, char** argv) {
  adagious::platform::reserve_standard_streams();
  // The command line as one text: the arguments joined with single blanks.
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) {
      command_line += ' ';
    }
    command_line += argv[i];
  }
  adagious::platform::PosixFileSystem file_system;
  adagious::platform::PosixTerminal terminal;
  adagious::platform::PosixClock clock;
  adagious::platform::PosixKeyboard keyboard;
  adagious::platform::PosixBreakSwitch break_switch;
  adagious::platform::Host host{file_system, terminal, clock, keyboard, break_switch};
  return adagious::driver::run(host, command_line);
}
