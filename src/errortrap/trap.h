#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "errortrap/error.h"
#include "platform/break_switch.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "textfile/channels.h"

namespace adagious::errortrap {

// The line number a failure inside the trap carries.
constexpr std::int32_t kTrapLineNumber = 9999;

// The one place every failure ends, and the end of run that every run takes.
//
// A failure raised while the trap or an end of run is at work (the in-trap
// state) is not trapped again: the fatal report is written instead.
//
// After the screen is done, standard error gets one line for each failure
// when standard output is not the console (the screen tells it otherwise),
// and, in any case, a warning for each file read that has LF line ends.
class ErrorTrap {
 public:
  ErrorTrap(console::Console& console, textfile::Channels& files, platform::Terminal& terminal,
            platform::Keyboard& keyboard, platform::BreakSwitch& break_switch);

  // Makes the trap the handler of later failures and switches the break
  // keys off for the run.
  void arm();
  // The trap: a line end, "ERROR # n At line - HELP SCREEN", the help
  // screen, then the end of run. Returns the exit status: the error number.
  int take(const RunError& failure, std::int32_t line_number);
  // The end of run of a completed run: closes what is still open, shows the
  // cursor, restores the break keys. Returns the exit status, 0 unless the
  // closing fails and writes the fatal report.
  int end_run(std::int32_t line_number);

 private:
  int finish(int status, std::int32_t line_number);
  void fatal_report(const RunError& failure, std::int32_t line_number);
  void note_failure(const RunError& failure, std::int32_t line_number);
  void report_on_standard_error();

  console::Console& console_;
  textfile::Channels& files_;
  platform::Terminal& terminal_;
  platform::Keyboard& keyboard_;
  platform::BreakSwitch& break_switch_;
  std::vector<std::string> failure_lines_;
};

}  // namespace adagious::errortrap
