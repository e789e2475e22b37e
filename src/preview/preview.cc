/*
 * Plays the lines of a display file onto an in-memory screen and then shows that screen once, as a
 * drawing on a terminal or as text elsewhere. render_lines() turns each line into runs and feeds
 * them to a CallerScreen, which holds the cells and the cursor; pauses go to a callback instead.
 * preview_lines() supplies that callback, which may draw the unfinished screen and wait for a key
 * before the rendering goes on.
 */
#include "preview/preview.h"

#include <algorithm>

#include "config/display_file.h"
#include "platform/glyphs.h"

namespace adagious::preview {

namespace {

constexpr std::string_view kPausePrompt = "-- press a key --";

void blank(platform::ScreenRow& row, std::uint8_t attribute) {
  row.fill({' ', attribute});
}

// The rows of `screen` a terminal of `rows` rows shows: those that end with
// the cursor's row, or all 25.
platform::ScreenImage visible_part(const CallerScreen& screen, int rows) {
  // With the cursor on row 20 and a terminal of 10 rows, top is 11 and rows 11 to 20 come first in
  // the part.
  const int top = std::max(1, screen.row() - rows + 1);
  if (top == 1) {
    return screen.image();
  }
  platform::ScreenImage part{};
  for (int row = 0; row < platform::kScreenRows; ++row) {
    const int from = top + row;
    if (from <= platform::kScreenRows) {
      part[static_cast<std::size_t>(row)] = screen.image()[static_cast<std::size_t>(from - 1)];
    }
  }
  return part;
}

// Matches visible_part(): once rows are cut from the top, the cursor's row is the last one shown,
// so both need the same `rows`.
int visible_row(const CallerScreen& screen, int rows) {
  return std::min(screen.row(), rows);
}

}  // namespace

CallerScreen::CallerScreen() {
  for (platform::ScreenRow& row : image_) {
    blank(row, codes::kStartAttribute);
  }
}

void CallerScreen::show(const codes::Run& run) {
  switch (run.kind) {
    case codes::RunKind::kText:
      write(run.text, run.attribute);
      break;
    case codes::RunKind::kClearScreen:
      for (platform::ScreenRow& row : image_) {
        blank(row, run.attribute);
      }
      row_ = 1;
      column_ = 1;
      break;
    case codes::RunKind::kPause:
      break;
  }
}

void CallerScreen::write(std::string_view text, std::uint8_t attribute) {
  for (const char byte : text) {
    // The wrap waits for the next glyph, so a line of exactly 80 leaves the column at 81 and the
    // line end after it moves down one row, not two.
    if (column_ > platform::kScreenColumns) {
      line_end();
    }
    image_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)] = {
        static_cast<std::uint8_t>(byte), attribute};
    ++column_;
  }
}

void CallerScreen::line_end() {
  column_ = 1;
  if (row_ < platform::kScreenRows) {
    ++row_;
    return;
  }
  std::move(image_.begin() + 1, image_.end(), image_.begin());
  // The move leaves the old last row in place, so it has to be blanked.
  blank(image_.back(), codes::kStartAttribute);
}

void render_lines(CallerScreen& screen, const std::vector<std::string>& lines,
                  const std::function<void(CallerScreen&, std::uint8_t)>& pause) {
  std::uint8_t attribute = codes::kStartAttribute;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) {
      screen.line_end();
    }
    for (const codes::Run& run : codes::read_runs(lines[i], attribute)) {
      if (run.kind == codes::RunKind::kPause) {
        pause(screen, run.attribute);
      } else {
        screen.show(run);
      }
    }
  }
}

std::string text_rows(const platform::ScreenImage& screen) {
  std::size_t rows = screen.size();
  const auto blank = [](const platform::ScreenRow& row) {
    for (const platform::Cell& cell : row) {
      if (cell.character != ' ' && cell.character != 0 && cell.character != 255) {
        return false;
      }
    }
    return true;
  };
  while (rows > 0 && blank(screen[rows - 1])) {
    --rows;
  }
  std::string text;
  for (std::size_t r = 0; r < rows; ++r) {
    std::string row;
    for (const platform::Cell& cell : screen[r]) {
      row += platform::glyph_utf8(cell.character);
    }
    // For a row of blanks the search gives npos, and npos + 1 is 0, so the whole row is erased.
    row.erase(row.find_last_not_of(' ') + 1);
    text += row;
    text += '\n';
  }
  return text;
}

void preview_run(platform::Host& host, textfile::Channels& files,
                 const std::optional<std::string>& file) {
  // The file is read before anything is drawn, so a failed read leaves the terminal as it was.
  preview_lines(host, config::read_display_file(files, file).lines);
}

void preview_lines(platform::Host& host, const std::vector<std::string>& lines) {
  platform::Terminal& terminal = host.terminal;
  // The terminal is drawn on as it is (cursor and echo untouched), so a
  // failure half-way leaves nothing to restore.
  const bool on_terminal = terminal.output_is_console();
  const bool waits = on_terminal && terminal.input_is_console();
  const auto pause = [&](CallerScreen& screen, std::uint8_t attribute) {
    if (!waits) {
      screen.write(kPausePrompt, attribute);
      return;
    }
    // The prompt over what the screen holds, until a key is pressed.
    const platform::ScreenImage under = screen.image();
    // The prompt can wrap or scroll: its 17 glyphs from column 70 end on the next row, with the
    // cursor at column 7. Image and cursor are therefore saved and put back together.
    const int row = screen.row();
    const int column = screen.column();
    screen.write(kPausePrompt, attribute);
    const int rows = terminal.rows();
    terminal.draw(visible_part(screen, rows));
    // The cursor after the prompt while it waits: where the shell goes on
    // should the preview be ended there.
    terminal.end(visible_row(screen, rows), std::min(screen.column(), platform::kScreenColumns));
    host.keyboard.wait_for_key();
    // This restores the screen in memory; the terminal keeps the prompt until the next draw.
    screen.image() = under;
    screen.place(row, column);
  };
  CallerScreen screen;
  render_lines(screen, lines, pause);
  if (on_terminal) {
    const int rows = terminal.rows();
    terminal.draw(visible_part(screen, rows));
    terminal.end(visible_row(screen, rows), screen.column());
  } else {
    terminal.write_text(text_rows(screen.image()));
    terminal.flush();
  }
}

}  // namespace adagious::preview
