#include "platform/terminal_posix.h"

#include <cerrno>
#include <csignal>
#include <termios.h>
#include <unistd.h>

#include "platform/glyphs.h"

namespace adagious::platform {

namespace {

// PC colour numbers 0-7 (black, blue, green, cyan, red, magenta, brown, grey)
// in ANSI order (black, red, green, yellow, blue, magenta, cyan, white).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void append_number(std::string& out, int value) {
  out += std::to_string(value);
}

void append_attribute(std::string& out, std::uint8_t attribute) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  out += "\x1b[0;";
  if ((attribute & 0x80) != 0) {
    out += "5;";
  }
  append_number(out, (foreground < 8 ? 30 : 90) + kAnsiColour[foreground & 7]);
  out += ';';
  append_number(out, 40 + kAnsiColour[background]);
  out += 'm';
}

void append_move(std::string& out, int row, int column) {
  out += "\x1b[";
  append_number(out, row);
  out += ';';
  append_number(out, column);
  out += 'H';
}

void write_all(int descriptor, std::string_view bytes) {
  // Console output cannot fail the run: a closed or full standard output
  // loses the text and nothing else.
  while (!bytes.empty()) {
    const ssize_t count = ::write(descriptor, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

// What the signal handlers need to give the terminal back. Written by
// begin() before the handlers go in; the handlers only read them.
termios saved_mode{};
volatile std::sig_atomic_t mode_saved = 0;
volatile std::sig_atomic_t redraw_needed = 0;

// Signals that end the process, and the one that stops it, while the run
// holds the terminal; with what was there before.
constexpr int kHandledSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
struct sigaction previous_actions[std::size(kHandledSignals)];
bool handlers_installed = false;

// Async-signal-safe: write() and tcsetattr() only.
void give_terminal_back() {
  constexpr char kShowCursor[] = "\x1b[0m\x1b[?25h";
  [[maybe_unused]] const ssize_t ignored =
      ::write(STDOUT_FILENO, kShowCursor, sizeof kShowCursor - 1);
  if (mode_saved != 0) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
  }
}

void take_terminal_again() {
  constexpr char kHideCursor[] = "\x1b[?25l";
  [[maybe_unused]] const ssize_t ignored =
      ::write(STDOUT_FILENO, kHideCursor, sizeof kHideCursor - 1);
  if (mode_saved != 0) {
    termios quiet = saved_mode;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  redraw_needed = 1;  // The screen may have been written over meanwhile.
}

// Puts back the input mode begin() changed, once.
void restore_input_mode() {
  if (mode_saved != 0) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
    mode_saved = 0;
  }
}

void on_signal(int number);

void install_handler(int number) {
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  ::sigaction(number, &action, nullptr);
}

// Gives the terminal back, then lets the signal take its default action, so
// whoever started the program sees it ended (or stopped) by that signal. A
// stopped run takes the terminal again when it is continued.
void on_signal(int number) {
  const int saved_errno = errno;
  give_terminal_back();
  ::signal(number, SIG_DFL);
  ::raise(number);
  if (number == SIGTSTP) {
    // The stop is pending while the handler runs; let it in, and carry on
    // from here after SIGCONT.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    install_handler(SIGTSTP);
    take_terminal_again();
  }
  errno = saved_errno;
}

// Handles the signals that the process does not ignore already (a run
// started under nohup keeps ignoring SIGHUP).
void install_handlers() {
  for (std::size_t i = 0; i < std::size(kHandledSignals); ++i) {
    ::sigaction(kHandledSignals[i], nullptr, &previous_actions[i]);
    if (previous_actions[i].sa_handler != SIG_IGN) {
      install_handler(kHandledSignals[i]);
    }
  }
  handlers_installed = true;
}

void remove_handlers() {
  if (!handlers_installed) {
    return;
  }
  for (std::size_t i = 0; i < std::size(kHandledSignals); ++i) {
    ::sigaction(kHandledSignals[i], &previous_actions[i], nullptr);
  }
  handlers_installed = false;
}

}  // namespace

std::string render_changes(const ScreenImage* shown, const ScreenImage& image) {
  std::string out;
  int cursor_row = 0;     // Where the terminal's cursor is after our last glyph.
  int cursor_column = 0;  // 0 when unknown.
  int attribute = -1;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const auto r = static_cast<std::size_t>(row);
      const auto c = static_cast<std::size_t>(column);
      const Cell& cell = image[r][c];
      if (shown != nullptr && (*shown)[r][c] == cell) {
        continue;
      }
      if (cursor_row != row + 1 || cursor_column != column + 1) {
        append_move(out, row + 1, column + 1);
      }
      if (attribute != cell.attribute) {
        append_attribute(out, cell.attribute);
        attribute = cell.attribute;
      }
      out += glyph_utf8(cell.character);
      cursor_row = row + 1;
      // After column 80 terminals differ on where the cursor stands.
      cursor_column = column + 1 < kScreenColumns ? column + 2 : 0;
    }
  }
  if (attribute != -1) {
    out += "\x1b[0m";
  }
  return out;
}

PosixTerminal::PosixTerminal()
    : output_is_console_(::isatty(STDOUT_FILENO) == 1),
      input_is_console_(::isatty(STDIN_FILENO) == 1) {}

PosixTerminal::~PosixTerminal() {
  flush();
  remove_handlers();
  restore_input_mode();
}

void PosixTerminal::begin() {
  if (!output_is_console_) {
    return;
  }
  pending_ += "\x1b[?25l";
  // Keys typed during the run are not echoed over the screen.
  termios mode{};
  if (input_is_console_ && ::tcgetattr(STDIN_FILENO, &mode) == 0) {
    saved_mode = mode;
    mode_saved = 1;
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &mode);
  }
  // A signal that ends or stops the run first shows the cursor and gives
  // the echo back.
  install_handlers();
  flush();
}

void PosixTerminal::write(std::string_view bytes) {
  pending_ += bytes;
  if (pending_.size() >= 8192) {
    flush();
  }
}

void PosixTerminal::draw(const ScreenImage& image) {
  if (redraw_needed != 0) {
    redraw_needed = 0;
    shown_.reset();
  }
  if (!shown_) {
    // The run starts on a clear screen, also beyond 80x25 on a larger terminal.
    pending_ += "\x1b[0m\x1b[2J";
  }
  pending_ += render_changes(shown_ ? &*shown_ : nullptr, image);
  shown_ = image;
  flush();
}

void PosixTerminal::bell() {
  pending_ += '\a';
  flush();
}

void PosixTerminal::flush() {
  write_all(STDOUT_FILENO, pending_);
  pending_.clear();
}

void PosixTerminal::end(int row, int column) {
  if (output_is_console_) {
    append_move(pending_, row, column > kScreenColumns ? kScreenColumns : column);
    pending_ += "\x1b[?25h";
  }
  flush();
  remove_handlers();
  restore_input_mode();
}

void PosixTerminal::report(std::string_view line) {
  flush();
  std::string text(line);
  text += '\n';
  write_all(STDERR_FILENO, text);
}

}  // namespace adagious::platform
