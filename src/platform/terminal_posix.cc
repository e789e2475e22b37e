#include "platform/terminal_posix.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iterator>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/glyphs.h"

namespace adagious::platform {

namespace {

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
  append_number(out, (foreground < 8 ? 30 : 90) + kAnsiColourOfPc[foreground & 7]);
  out += ';';
  append_number(out, 40 + kAnsiColourOfPc[background]);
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

// What the handlers need, written only with the handled signals blocked.
termios operator_mode{};  // Standard input's mode before the first hold.
termios held_mode{};      // The mode of the innermost hold.
volatile std::sig_atomic_t mode_saved = 0;
volatile std::sig_atomic_t holds = 0;
volatile std::sig_atomic_t hides_cursor = 0;
volatile std::sig_atomic_t taken = 0;  // The held mode and cursor are on the terminal now.
volatile std::sig_atomic_t taken_again = 0;

// Every signal that ends the process unless caught, bar those the program
// ignores (SIGPIPE, SIGXFSZ) and those a fault raises, and the one that
// stops it; with what was there before. SIGINT is among them where the
// process takes it: while a run has the break switch off it is ignored, and
// so left alone here.
constexpr int kHandledSignals[] = {SIGTERM, SIGHUP,  SIGQUIT,   SIGINT,  SIGUSR1,
                                   SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                                   SIGIO,   SIGPWR,  SIGSTKFLT, SIGTSTP, SIGCONT};
struct sigaction previous_actions[std::size(kHandledSignals)];

void write_text(const char* text, std::size_t size) {
  [[maybe_unused]] const ssize_t ignored = ::write(STDOUT_FILENO, text, size);
}

// Async-signal-safe, as the rest down to the handlers: write(),
// tcsetattr(), tcgetpgrp() and getpgrp() only.
void write_hide_cursor() {
  constexpr char kHideCursor[] = "\x1b[?25l";
  write_text(kHideCursor, sizeof kHideCursor - 1);
}

void take() {
  if (holds == 0 || taken != 0) {
    return;
  }
  if (hides_cursor != 0) {
    if (!owns_terminal(STDOUT_FILENO)) {
      return;
    }
    write_hide_cursor();
  }
  if (mode_saved != 0) {
    if (!owns_terminal(STDIN_FILENO)) {
      return;
    }
    ::tcsetattr(STDIN_FILENO, TCSANOW, &held_mode);
  }
  taken = 1;
}

// Takes the terminal if the holds do not have it, noting that they had
// lost it.
void take_again() {
  if (taken == 0) {
    take();
    taken_again = taken;
  }
}

void give_back() {
  if (taken == 0) {
    return;
  }
  if (hides_cursor != 0 && owns_terminal(STDOUT_FILENO)) {
    constexpr char kShowCursor[] = "\x1b[0m\x1b[?25h";
    write_text(kShowCursor, sizeof kShowCursor - 1);
  }
  if (mode_saved != 0 && owns_terminal(STDIN_FILENO)) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &operator_mode);
  }
  taken = 0;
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
// stopped process takes the terminal again when it is continued in the
// foreground, or later, when it is brought there.
void on_signal(int number) {
  const int saved_errno = errno;
  if (number == SIGCONT) {
    take_again();
    errno = saved_errno;
    return;
  }
  give_back();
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
    take_again();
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
}

void remove_handlers() {
  for (std::size_t i = 0; i < std::size(kHandledSignals); ++i) {
    ::sigaction(kHandledSignals[i], &previous_actions[i], nullptr);
  }
}

// Keeps the handlers out while the state they read changes.
class BlockHandledSignals {
 public:
  BlockHandledSignals() {
    sigset_t handled;
    sigemptyset(&handled);
    for (const int number : kHandledSignals) {
      sigaddset(&handled, number);
    }
    ::sigprocmask(SIG_BLOCK, &handled, &previous_);
  }
  ~BlockHandledSignals() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  BlockHandledSignals(const BlockHandledSignals&) = delete;
  BlockHandledSignals& operator=(const BlockHandledSignals&) = delete;

 private:
  sigset_t previous_{};
};

}  // namespace

bool owns_terminal(int fd) {
  const pid_t owner = ::tcgetpgrp(fd);
  return owner == -1 || owner == ::getpgrp();
}

bool terminal_taken_again() {
  const BlockHandledSignals blocked;
  // A job brought to the foreground while it runs gets no SIGCONT: it takes
  // the terminal here.
  take_again();
  const bool again = taken_again != 0;
  taken_again = 0;
  return again;
}

TerminalHold::TerminalHold(tcflag_t local_flags, bool single_keys, bool hide_cursor) {
  const BlockHandledSignals blocked;
  if (holds == 0) {
    mode_saved = ::isatty(STDIN_FILENO) == 1 && ::tcgetattr(STDIN_FILENO, &operator_mode) == 0;
    held_mode = operator_mode;
    hides_cursor = 0;
    install_handlers();
  }
  outer_mode_ = held_mode;
  outer_hides_cursor_ = hides_cursor != 0;
  held_mode.c_lflag &= ~local_flags;
  if (single_keys) {
    held_mode.c_cc[VMIN] = 1;
    held_mode.c_cc[VTIME] = 0;
  }
  hides_cursor = outer_hides_cursor_ || hide_cursor;
  holds = holds + 1;
  if (taken == 0) {
    take();
    return;
  }
  // Taken by an outer hold already: only what changes is put on.
  if (hides_cursor != 0 && !outer_hides_cursor_ && owns_terminal(STDOUT_FILENO)) {
    write_hide_cursor();
  }
  if (mode_saved != 0 && owns_terminal(STDIN_FILENO)) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &held_mode);
  }
}

TerminalHold::~TerminalHold() {
  const BlockHandledSignals blocked;
  if (holds == 1) {
    give_back();
    remove_handlers();
    holds = 0;
    mode_saved = 0;
    return;
  }
  holds = holds - 1;
  held_mode = outer_mode_;
  hides_cursor = outer_hides_cursor_;
  if (taken != 0 && mode_saved != 0 && owns_terminal(STDIN_FILENO)) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &held_mode);
  }
}

TerminalTraits traits_from_environment() {
  TerminalTraits traits;
  const char* const no_colour = std::getenv("NO_COLOR");
  traits.colour = no_colour == nullptr || *no_colour == '\0';
  std::string charset;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* const value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      charset = value;
      break;
    }
  }
  for (char& c : charset) {
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  traits.utf8 =
      charset.find("utf-8") != std::string::npos || charset.find("utf8") != std::string::npos;
  return traits;
}

std::string render_changes(const ScreenImage* shown, const ScreenImage& image,
                           TerminalTraits traits, int rows) {
  std::string out;
  int cursor_row = 0;     // Where the terminal's cursor is after our last glyph.
  int cursor_column = 0;  // 0 when unknown.
  int attribute = -1;
  for (int row = 0; row < rows && row < kScreenRows; ++row) {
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
      if (traits.colour && attribute != cell.attribute) {
        append_attribute(out, cell.attribute);
        attribute = cell.attribute;
      }
      if (traits.utf8) {
        out += glyph_utf8(cell.character);
      } else {
        out += glyph_ascii(cell.character);
      }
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

namespace {

bool dumb_terminal() {
  const char* const term = std::getenv("TERM");
  return term != nullptr && std::string_view(term) == "dumb";
}

}  // namespace

PosixTerminal::PosixTerminal()
    : output_is_console_(::isatty(STDOUT_FILENO) == 1 && !dumb_terminal()),
      plain_terminal_(::isatty(STDOUT_FILENO) == 1 && dumb_terminal()),
      input_is_console_(::isatty(STDIN_FILENO) == 1),
      traits_(traits_from_environment()) {}

PosixTerminal::~PosixTerminal() {
  flush();
  hold_.reset();
}

void PosixTerminal::begin() {
  if (!output_is_console_) {
    return;
  }
  // The cursor is hidden and keys typed during the run are not echoed over
  // the screen; a signal that ends or stops the run gives both back first.
  hold_.emplace(ECHO, false, true);
}

int PosixTerminal::rows() const {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 ||
      size.ws_row >= kScreenRows) {
    return kScreenRows;
  }
  return size.ws_row;
}

int PosixTerminal::columns() const {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
    return kScreenColumns;
  }
  return size.ws_col;
}

bool PosixTerminal::drawing_held() const {
  // A job in the background draws nothing until it is in the foreground.
  return output_is_console_ && !owns_terminal(STDOUT_FILENO);
}

void PosixTerminal::write(std::string_view bytes) {
  pending_ += bytes;
  if (pending_.size() >= 8192) {
    flush();
  }
}

void PosixTerminal::draw(const ScreenImage& image) {
  if (terminal_taken_again()) {
    shown_.reset();  // The screen may have been written over meanwhile.
  }
  if (drawing_held()) {
    latest_ = image;
    shown_.reset();
    return;
  }
  latest_.reset();
  const int rows_now = rows();
  if (rows_now != shown_rows_) {
    shown_.reset();  // Resized: rows not drawn before may show now.
    shown_rows_ = rows_now;
  }
  if (!shown_) {
    // The run starts on a clear screen, also beyond 80x25 on a larger terminal.
    pending_ += "\x1b[0m\x1b[2J";
  }
  pending_ += render_changes(shown_ ? &*shown_ : nullptr, image, traits_, rows_now);
  shown_ = image;
  flush();
}

void PosixTerminal::bell() {
  pending_ += '\a';
  flush();
}

void PosixTerminal::flush() {
  if (drawing_held()) {
    return;  // Kept for the foreground.
  }
  write_all(STDOUT_FILENO, pending_);
  pending_.clear();
}

void PosixTerminal::end(int row, int column) {
  if (output_is_console_ && !drawing_held()) {
    if (latest_) {
      const ScreenImage image = *latest_;
      draw(image);
    }
    append_move(pending_, row, column > kScreenColumns ? kScreenColumns : column);
  }
  flush();
  hold_.reset();  // Shows the cursor and gives the echo back.
}

void PosixTerminal::report(std::string_view line) {
  flush();
  std::string text(line);
  text += '\n';
  write_all(STDERR_FILENO, text);
}

}  // namespace adagious::platform
