#pragma once

#include <cstdint>
#include <string_view>

#include "platform/terminal.h"

namespace adagious::console {

constexpr int kRows = platform::kScreenRows;
constexpr int kColumns = platform::kScreenColumns;
constexpr int kWindowBottom = 24;  // Rows 1-24 scroll; row 25 stays.

// The 80x25 text screen: cells, a cursor with the pending wrap in column 81,
// and the current colour. When standard output is not the console, printed
// text goes to it as plain bytes with CR LF line ends instead, and only clear
// screen, set colour and place cursor still act on the (unseen) screen.
class Console {
 public:
  explicit Console(platform::Terminal& terminal);

  // Blanks all 25 rows in the current attribute; cursor to row 1, column 1.
  void clear_screen();
  // REQUIRES: foreground 0-31, background 0-15, border 0-15; anything else
  // raises kIllegalFunctionCall (5) and changes nothing. Foregrounds 16-31
  // blink.
  void set_colour(int foreground, int background, int border);
  // REQUIRES: row 1-25, column 1-80; anything else raises
  // kIllegalFunctionCall (5).
  void place_cursor(int row, int column);
  // The fitting rule, then the text from the cursor on: a text longer than
  // the room left on the row starts on the next row, unless the cursor is in
  // column 1; it is never cut.
  void print_item(std::string_view text);
  void print_number(std::int16_t value);
  void print_number(std::int32_t value);
  void print_number(float value);
  void end_line();
  void print_line(std::string_view text);
  // Writes the text straight through, with no fitting rule and no control
  // functions: CR LF is a line end, every other byte a glyph (or, redirected,
  // the byte itself). Used by the fatal report.
  void write_direct(std::string_view text);

  // Hides the text cursor for the run; end() shows it again where the output
  // stopped and flushes everything.
  void begin();
  void end();

  bool redirected() const { return redirected_; }
  const platform::ScreenImage& screen() const { return screen_; }
  int row() const { return row_; }
  int column() const { return column_; }
  std::uint8_t attribute() const { return attribute_; }

 private:
  void write_byte(std::uint8_t byte);
  void write_redirected(std::uint8_t byte);
  // One byte of redirected output that is no line end or tab.
  void put_redirected(std::uint8_t byte);
  void put_glyph(std::uint8_t byte);
  void line_end();
  void blank_row(int row);
  void update();

  platform::Terminal& terminal_;
  const bool redirected_;
  const bool plain_terminal_;  // Glyphs in the terminal's character set.
  platform::ScreenImage screen_{};
  int row_ = 1;
  int column_ = 1;
  std::uint8_t attribute_ = 7;
  int border_ = 0;
  int counter_ = 1;  // The column of redirected output.
};

}  // namespace adagious::console
