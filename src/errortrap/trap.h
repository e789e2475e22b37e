#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/printable.h"
#include "error/error.h"
#include "platform/break_switch.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "textfile/channels.h"

namespace adagious::errortrap {

// The region of a failure inside the trap (the fatal report's "line").
constexpr std::int32_t kTrapRegion = 9999;

// The one place every failure ends, and the end of run that every run takes.
//
// A failure raised while the trap or an end of run is at work (the in-trap
// state) is not trapped again: the fatal report is written instead.
//
// After the screen is done (and the terminal given back), standard error
// gets one line for each failure, on the console too (the screen shows the
// number, the line the message and the file), and with them a warning for
// each file read that has LF line ends, which may be why it failed. A run
// that ends well says nothing there unless told to tell those files too.
class ErrorTrap {
 public:
  // The names on standard error are shown as `names` tells.
  ErrorTrap(console::Console& console, textfile::Channels& files, platform::Terminal& terminal,
            platform::Keyboard& keyboard, platform::BreakSwitch& break_switch,
            console::NameShowing names);

  // Starts the run: ignores the break key until the end of run and hides
  // the text cursor. (Failures reach the trap by the driver's catch, not by
  // anything armed here.)
  void arm();
  // The trap: a line end, "ERROR # n At region - HELP SCREEN", the help
  // screen, then the end of run. Returns the exit status: the error number.
  int take(const error::RunError& failure, std::int32_t region);
  // The end of run of a completed run: closes what is still open, shows the
  // cursor, restores the break keys. Returns the exit status, 0 unless the
  // closing fails and writes the fatal report.
  int end_run(std::int32_t region);
  // The end of a run that shows no screen (the preview, the check): closes
  // what is still open and tells the failure, if any, on standard error
  // whatever standard output is. Returns the exit status: the error number,
  // or 0.
  int tell(const error::RunError* failure);
  // Tells the files read with LF line ends at the end whatever the run's
  // outcome (the dry run's notice), not only beside a failure.
  void tell_line_feeds() { line_feeds_told_ = true; }
  // A warning of the run's own, told on standard error with the others at
  // the end of the run: "adagious: warning: " and the text.
  void warn(std::string text);

 private:
  int finish(int status, std::int32_t region);
  void fatal_report(const error::RunError& failure, std::int32_t region);
  void note_failure(const error::RunError& failure, std::optional<std::int32_t> region);
  void report_on_standard_error();
  // Closes every file, whatever fails; returns what failed.
  std::vector<error::RunError> close_every_file();

  console::Console& console_;
  textfile::Channels& files_;
  platform::Terminal& terminal_;
  platform::Keyboard& keyboard_;
  platform::BreakSwitch& break_switch_;
  console::NameShowing names_;
  std::vector<std::string> failure_lines_;
  bool line_feeds_told_ = false;
  std::vector<std::string> warnings_;
};

}  // namespace adagious::errortrap
