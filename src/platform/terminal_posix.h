#pragma once

#include <optional>
#include <string>
#include <termios.h>

#include "platform/terminal.h"

namespace adagious::platform {

// The operator's terminal while the program changes it: the input mode of
// standard input (echo, line editing) and the cursor of standard output.
// A change holds for the life of a TerminalHold, and through any signal
// that ends or stops the process: SIGTERM, SIGHUP and SIGQUIT give the
// terminal back before the process ends by them; SIGTSTP gives it back
// before the stop, and a continue (SIGCONT) takes it again.
//
// Only a terminal the process owns is touched: a job in the background (one
// started with &, or sent on with bg) changes nothing of it, so it neither
// stops for terminal output nor hangs in a handler, and takes the terminal
// when it is brought to the foreground.
//
// Holds nest: the daily job's echo off, and the key wait's single keys
// inside it; the end of the inner one puts the outer one's mode back.
class TerminalHold {
 public:
  // Clears `local_flags` (ECHO, ICANON) of the input mode; with single_keys
  // a read takes one key at a time. With hide_cursor the cursor is hidden
  // until the outermost hold ends.
  TerminalHold(tcflag_t local_flags, bool single_keys, bool hide_cursor);
  ~TerminalHold();
  TerminalHold(const TerminalHold&) = delete;
  TerminalHold& operator=(const TerminalHold&) = delete;

 private:
  termios outer_mode_{};
  bool outer_hides_cursor_ = false;
};

// Whether the process may act on the terminal of descriptor `fd`: it is in
// the terminal's foreground process group, or `fd` is no terminal it is
// controlled by.
bool owns_terminal(int fd);

// Takes the terminal for the holds, if they do not have it and the process
// owns it now; tells whether it was taken again (after a stop, or from the
// background) since the last call, so that what it shows may have been
// written over.
bool terminal_taken_again();

// What a terminal is told it can show, by the environment it gives its
// programs: colours unless NO_COLOR is set (to anything but nothing), and
// UTF-8 where the locale's character set is (LC_ALL, else LC_CTYPE, else
// LANG, names one).
struct TerminalTraits {
  bool colour = true;
  bool utf8 = true;
};
TerminalTraits traits_from_environment();

// Writes the screen image to a VT/ANSI terminal in its top-left 80x25 cells,
// or plain bytes when standard output is not a terminal. Every cell is sent as
// its glyph, so no byte of a text ever reaches the terminal as a control
// sequence.
class PosixTerminal final : public Terminal {
 public:
  // Looks at file descriptors 0 and 1, and at the environment, once. A
  // terminal of TERM=dumb, which cannot place the cursor, is written to as
  // redirected output is.
  PosixTerminal();
  ~PosixTerminal() override;

  bool output_is_console() const override { return output_is_console_; }
  bool input_is_console() const override { return input_is_console_; }
  int rows() const override;
  int columns() const override;
  bool shows_utf8() const override { return traits_.utf8; }
  bool plain_terminal() const override { return plain_terminal_; }
  void begin() override;
  void write(std::string_view bytes) override;
  void draw(const ScreenImage& image) override;
  void bell() override;
  void flush() override;
  void end(int row, int column) override;
  void report(std::string_view line) override;

 private:
  bool drawing_held() const;

  bool output_is_console_;
  bool plain_terminal_;
  bool input_is_console_;
  TerminalTraits traits_;
  std::string pending_;
  std::optional<ScreenImage> shown_;   // What the terminal shows now, once drawn.
  int shown_rows_ = kScreenRows;       // How many rows of it were drawn.
  std::optional<ScreenImage> latest_;  // Drawn in the background, not shown yet.
  std::optional<TerminalHold> hold_;   // From begin() to end().
};

// The escape sequences that bring a terminal showing `shown` (or anything,
// when null) to `image`. Exposed for tests.
// Only the top `rows` rows are drawn.
std::string render_changes(const ScreenImage* shown, const ScreenImage& image,
                           TerminalTraits traits = {}, int rows = kScreenRows);

}  // namespace adagious::platform
