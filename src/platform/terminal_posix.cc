#include "platform/terminal_posix.h"

#include <cerrno>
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
  if (saved_input_mode_) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &*saved_input_mode_);
  }
}

void PosixTerminal::begin() {
  if (!output_is_console_) {
    return;
  }
  pending_ += "\x1b[?25l";
  // Keys typed during the run are not echoed over the screen.
  termios mode{};
  if (input_is_console_ && ::tcgetattr(STDIN_FILENO, &mode) == 0) {
    saved_input_mode_ = mode;
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &mode);
  }
  flush();
}

void PosixTerminal::write(std::string_view bytes) {
  pending_ += bytes;
  if (pending_.size() >= 8192) {
    flush();
  }
}

void PosixTerminal::draw(const ScreenImage& image) {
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
  if (saved_input_mode_) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &*saved_input_mode_);
    saved_input_mode_.reset();
  }
}

void PosixTerminal::report(std::string_view line) {
  flush();
  std::string text(line);
  text += '\n';
  write_all(STDERR_FILENO, text);
}

}  // namespace adagious::platform
