#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "platform/host.h"
#include "textfile/channels.h"

namespace adagious::preview {

// Renders one line of a TriBBS display file onto `console` as a caller's
// 80x25 ANSI terminal shows it, and ends the line:
// - @Xbf sets the colour: background b, foreground f, two hexadecimal digits
//   (a background of 8-F blinks, as the terminal renderer shows bit 7);
// - @CLS@ clears the screen; @MOREOFF@, @MOREON@, @BREAKOFF@ and @BREAKON@
//   show nothing; @PAUSE@ shows a prompt and then calls `pause`;
// - anything else is text, code page 437 through the glyph table: an
//   unknown @...@ code or a malformed @X too, as a caller would see it.
// A line longer than 80 columns runs on to the next row.
void render_line(console::Console& console, std::string_view line,
                 const std::function<void()>& pause);

// The screen as plain UTF-8 text: the rows up to the last that is not blank,
// trailing blanks dropped, each ended by "\n".
std::string text_rows(const platform::ScreenImage& screen);

// The preview run: reads `file`, or the bulletin path of ADAGIOUS.CFG when
// there is none (found as the daily job finds it), and shows it on the
// terminal, or writes text_rows() when standard output is not a terminal.
// Waits for a key at each @PAUSE@ when standard input and output are both
// terminals. Writes no file. Raises the text-file errors.
void preview_run(platform::Host& host, textfile::Channels& files,
                 const std::optional<std::string>& file);
// Shows the lines of a display file as preview_run() shows a file.
void preview_lines(platform::Host& host, const std::vector<std::string>& lines);

}  // namespace adagious::preview
