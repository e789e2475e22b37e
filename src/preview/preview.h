#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codes/display_codes.h"
#include "platform/host.h"
#include "textfile/channels.h"

namespace adagious::preview {

// A caller's 80x25 ANSI terminal: every row scrolls, a line longer than 80
// columns runs on to the next row, and code page 437 bytes are glyphs.
class CallerScreen {
 public:
  CallerScreen();

  // Shows a text run or clears the screen; a pause shows nothing.
  void show(const codes::Run& run);
  // Writes the bytes at the cursor in `attribute`.
  void write(std::string_view text, std::uint8_t attribute);
  // CR LF: column 1 of the next row; below row 25 everything moves up one.
  void line_end();

  const platform::ScreenImage& image() const { return image_; }
  platform::ScreenImage& image() { return image_; }
  int row() const { return row_; }
  int column() const { return column_; }  // 81: the next glyph wraps first.
  void place(int row, int column) {
    row_ = row;
    column_ = column;
  }

 private:
  platform::ScreenImage image_{};
  int row_ = 1;
  int column_ = 1;
};

// The lines of a display file on `screen`, as a caller's terminal shows
// them: each line after the first starts with a line end, so a file of 25
// lines fills the screen without scrolling; `pause` is called at each
// @PAUSE@.
void render_lines(CallerScreen& screen, const std::vector<std::string>& lines,
                  const std::function<void(CallerScreen&, std::uint8_t attribute)>& pause);

// The screen as plain UTF-8 text: the rows up to the last that is not blank,
// trailing blanks dropped, each ended by "\n".
std::string text_rows(const platform::ScreenImage& screen);

// The preview run: reads `file`, or the bulletin path of ADAGIOUS.CFG when
// there is none (found as the daily job finds it), and shows it on the
// terminal, or writes text_rows() when standard output is not a terminal.
// Writes no file. Raises the text-file errors.
void preview_run(platform::Host& host, textfile::Channels& files,
                 const std::optional<std::string>& file);
// Shows the lines of a display file as preview_run() shows a file. Where
// standard input and output are both terminals, each @PAUSE@ shows a prompt
// and waits for a key, and the prompt goes once a key is pressed; otherwise
// the prompt stays where the pause is. On a terminal of fewer than 25 rows
// the rows drawn are those up to the cursor.
void preview_lines(platform::Host& host, const std::vector<std::string>& lines);

}  // namespace adagious::preview
