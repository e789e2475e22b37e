#include "errortrap/trap.h"

#include <cstdio>
#include <string>

#include "console/printable.h"
#include "errortrap/trap_text.h"

namespace adagious::errortrap {

using error::ErrorNumber;
using error::RunError;

namespace {

constexpr std::string_view kModuleName = "ADAGIOUS";
constexpr std::string_view kProgramName = "adagious";

}  // namespace

ErrorTrap::ErrorTrap(console::Console& console, textfile::Channels& files,
                     platform::Terminal& terminal, platform::Keyboard& keyboard,
                     platform::BreakSwitch& break_switch, console::NameShowing names)
    : console_(console),
      files_(files),
      terminal_(terminal),
      keyboard_(keyboard),
      break_switch_(break_switch),
      names_(names) {}

void ErrorTrap::arm() {
  break_switch_.switch_off();
  console_.begin();
}

int ErrorTrap::take(const RunError& failure, std::int32_t region) {
  const ErrorNumber number = failure.number;
  note_failure(failure, region);
  console_.print_line("");
  console_.print_item("ERROR #");
  console_.print_number(static_cast<std::int16_t>(number));
  console_.print_item("At");
  console_.print_number(region);
  console_.print_line("- HELP SCREEN");
  for (const std::string_view row : kHelpScreen) {
    console_.print_line(row);
  }
  return finish(static_cast<int>(number), kTrapRegion);
}

int ErrorTrap::end_run(std::int32_t region) {
  return finish(0, region);
}

int ErrorTrap::finish(int status, std::int32_t region) {
  // In the trap from here on: a failure while files are closed is reported,
  // not trapped.
  try {
    files_.close_all();
  } catch (const RunError& failure) {
    fatal_report(failure, region);
    status = static_cast<int>(failure.number);
  }
  console_.end();
  // Below the screen, once the terminal is given back: the screen shows the
  // number and the region, this line the message and the file too.
  report_on_standard_error();
  break_switch_.restore();
  return status;
}

void ErrorTrap::note_failure(const RunError& failure, std::optional<std::int32_t> region) {
  // "adagious: error 53 (File not found) at 0: ADAGIOUS.CFG"
  std::string line(kProgramName);
  line += ": error " + std::to_string(static_cast<int>(failure.number)) + " (";
  line += error::error_message(failure.number);
  line += ")";
  if (region) {
    line += " at " + std::to_string(*region);
  }
  if (!failure.file.empty()) {
    line += ": " + console::printable_name(failure.file, names_);
  }
  if (!failure.reason.empty()) {
    line += " (" + console::printable_name(failure.reason, names_) + ")";
  }
  failure_lines_.push_back(std::move(line));
}

int ErrorTrap::tell(const RunError* failure) {
  int status = 0;
  if (failure != nullptr) {
    note_failure(*failure, std::nullopt);
    status = static_cast<int>(failure->number);
  }
  for (const RunError& closing : close_every_file()) {
    note_failure(closing, std::nullopt);
    status = static_cast<int>(closing.number);
  }
  terminal_.flush();
  report_on_standard_error();
  return status;
}

std::vector<RunError> ErrorTrap::close_every_file() {
  // A channel whose close fails is freed all the same, so this ends.
  std::vector<RunError> failures;
  for (bool closed = false; !closed;) {
    try {
      files_.close_all();
      closed = true;
    } catch (const RunError& failure) {
      failures.push_back(failure);
    }
  }
  return failures;
}

void ErrorTrap::report_on_standard_error() {
  for (const std::string& line : failure_lines_) {
    terminal_.report(line);
  }
  // The run's own warnings (a history started afresh) are told whatever the
  // outcome: they are news once, and the next run has none.
  for (const std::string& warning : warnings_) {
    terminal_.report(std::string(kProgramName) + ": warning: " + warning);
  }
  // A file in place whose last steps the disk did not confirm: no failure
  // of the run, but not to be kept from the operator either.
  for (const textfile::Channels::Unconfirmed& file : files_.unconfirmed_files()) {
    std::string line(kProgramName);
    line += ": warning: " + console::printable(file.name) +
            " is in place, but the disk did not confirm it (error " +
            std::to_string(static_cast<int>(file.number)) + ", " +
            std::string(error::error_message(file.number)) + "); a power cut may still undo it";
    terminal_.report(line);
  }
  if (failure_lines_.empty() && !line_feeds_told_) {
    return;  // Cron mails what a daily job that went well writes here.
  }
  for (const std::string& file : files_.files_with_line_feeds()) {
    std::string line(kProgramName);
    line += ": warning: " + console::printable_name(file, names_) +
            " has LF line ends; save it with CR LF (unix2dos)";
    terminal_.report(line);
  }
}

void ErrorTrap::warn(std::string text) {
  warnings_.push_back(std::move(text));
}

void ErrorTrap::fatal_report(const RunError& failure, std::int32_t region) {
  const ErrorNumber number = failure.number;
  note_failure(failure, region);
  // The address tells where the failure was met: the region and the error
  // number, each as four hexadecimal digits.
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X", static_cast<unsigned>(region) & 0xFFFFU,
                static_cast<unsigned>(number));
  std::string report = "\r\n";
  report += error::error_message(number);
  report += " in line " + std::to_string(region) + " of module ";
  report += kModuleName;
  report += " at address ";
  report += address;
  report += "\r\n";
  console_.write_direct(report);

  // Every file is closed before the prompt.
  close_every_file();
  if (terminal_.input_is_console() && terminal_.output_is_console()) {
    console_.write_direct("\r\nHit any key to return to system");
    keyboard_.wait_for_key();
    console_.write_direct("\r\n");
  }
}

}  // namespace adagious::errortrap
