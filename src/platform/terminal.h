#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace adagious::platform {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

// One character cell of the text screen: a code-page-437 byte and a PC text
// attribute (bit 7 blink, bits 6-4 background, bits 3-0 foreground).
struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 7;
  bool operator==(const Cell&) const = default;
};

using ScreenRow = std::array<Cell, kScreenColumns>;
using ScreenImage = std::array<ScreenRow, kScreenRows>;

// Where console text goes. When standard output is the console, the console
// layer keeps a screen image and hands it to draw(); otherwise it sends plain
// bytes to write().
class Terminal {
 public:
  virtual ~Terminal() = default;

  // Found once when the process starts.
  virtual bool output_is_console() const = 0;
  virtual bool input_is_console() const = 0;
  // How many of the 25 rows the console shows from the top: fewer on a
  // smaller terminal, whose rows past its last are not drawn.
  virtual int rows() const { return kScreenRows; }
  // How many columns the terminal of standard output has; 80 when it tells
  // none.
  virtual int columns() const { return kScreenColumns; }
  // Whether the text written goes to a reader of UTF-8 (by the locale's
  // character set); code page 437 glyphs go as ASCII stand-ins otherwise.
  virtual bool shows_utf8() const { return true; }
  // Whether the lines of report() reach a reader of UTF-8: by the locale's
  // character set, or always where the host hands a console its characters
  // whatever its code page; else only ASCII is shown as it is.
  virtual bool reports_utf8() const { return shows_utf8(); }
  // Whether standard output is a terminal that cannot place the cursor
  // (TERM=dumb): it gets the redirected text, each byte that is no line end
  // or tab as its glyph in the terminal's character set.
  virtual bool plain_terminal() const { return false; }

  // Hides the text cursor for the run (console only).
  virtual void begin() = 0;
  // Redirected output: the bytes, unchanged, to standard output. Never fails.
  virtual void write(std::string_view bytes) = 0;
  // A text of the program's own whose lines end in LF (a report, the help),
  // to standard output: redirected, as it is on every host; on a console,
  // with each line ended as the console ends lines.
  virtual void write_text(std::string_view text) { write(text); }
  // Console: brings the display in line with the image and flushes it.
  virtual void draw(const ScreenImage& image) = 0;
  virtual void bell() = 0;
  virtual void flush() = 0;
  // Flushes, and on the console shows the text cursor again at the given
  // position (row 1-25, column 1-81). The screen is left as it is, and may
  // be drawn on again after it (the preview places the cursor so).
  virtual void end(int row, int column) = 0;
  // One line of diagnostics to standard error, after everything written to
  // standard output so far; lines inside it, and its end, are ended as the
  // host ends lines. Never fails.
  virtual void report(std::string_view line) = 0;
};

}  // namespace adagious::platform
