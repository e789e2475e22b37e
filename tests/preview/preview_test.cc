/*
 * Checks how display lines with @ codes become a 25-row screen, and how that screen reaches the
 * user. The first tests call render_lines() and text_rows() directly and look at cells, cursor and
 * pauses. The last two run preview_run() on a fake host with files in memory: one expects the
 * screen as text in the terminal's output, the other expects it drawn, with a wait at each pause.
 */
#include "preview/preview.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_host.h"

namespace adagious::preview {
namespace {

using testkit::FakeHost;

// The first row of the screen as bytes, trailing blanks dropped.
std::string row_text(const platform::ScreenImage& screen, int row) {
  std::string text;
  for (const platform::Cell& cell : screen[static_cast<std::size_t>(row - 1)]) {
    text += static_cast<char>(cell.character);
  }
  // On a row of blanks the search gives npos, and npos + 1 wraps to 0, so the whole text is
  // erased.
  return text.erase(text.find_last_not_of(' ') + 1);
}

// The screen after the lines, each pause counted.
struct Rendered {
  CallerScreen screen;
  int pauses = 0;
};
Rendered render(const std::vector<std::string>& lines) {
  Rendered rendered;
  // The callback returns at once, so rendering goes on past a pause and the final screen holds the
  // text from both sides of it.
  render_lines(rendered.screen, lines, [&](CallerScreen&, std::uint8_t) { ++rendered.pauses; });
  return rendered;
}

TEST(Preview, RendersLinesAsACallerSeesThem) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::string row1;
    std::string row2;
    std::uint8_t first_attribute;  // Of the first cell of row 1.
    int pauses;
  };
  // The two digits after @X are the attribute itself, background first: @X1E gives 0x1E. In
  // "a@X0Cb" the first cell keeps 0x07 because the change comes after it. With 80 characters and
  // then "b", the "b" lands on row 2 and not row 3: filling a row and ending its line move down
  // once between them.
  const Case cases[] = {
      {"white on black", {"@X0Fwhite"}, "white", "", 0x0F, 0},
      {"yellow on blue", {"@X1Eyellow"}, "yellow", "", 0x1E, 0},
      {"a background of 8-F blinks", {"@X8Cred"}, "red", "", 0x8C, 0},
      {"lower-case digits", {"@X0abright green"}, "bright green", "", 0x0A, 0},
      {"colour changes inside a line", {"a@X0Cb"}, "ab", "", 0x07, 0},
      {"@CLS@ clears", {"old", "@CLS@new"}, "new", "", 0x07, 0},
      {"silent codes", {"@MOREOFF@@BREAKOFF@a@MOREON@b@BREAKON@"}, "ab", "", 0x07, 0},
      {"@PAUSE@ pauses", {"x@PAUSE@y"}, "xy", "", 0x07, 1},
      {"an unknown code is text", {"@FOO@ @MORE@"}, "@FOO@ @MORE@", "", 0x07, 0},
      {"a malformed @X is text", {"@XZ1 @X1 @X"}, "@XZ1 @X1 @X", "", 0x07, 0},
      {"a lone @ is text", {"mail@bbs"}, "mail@bbs", "", 0x07, 0},
      {"a line of 85 runs on", {std::string(85, 'a')}, std::string(80, 'a'), "aaaaa", 0x07, 0},
      {"a line of 80 leaves the next line its own row",
       {std::string(80, 'a'), "b"},
       std::string(80, 'a'),
       "b",
       0x07,
       0},
      {"code page 437 boxes and blocks",
       {"\xC9\xCD\xBB\xDB\xB0"},
       "\xC9\xCD\xBB\xDB\xB0",
       "",
       0x07,
       0},
      {"control bytes are glyphs", {"a\x1B[2Jb\x07"}, "a\x1B[2Jb\x07", "", 0x07, 0},
      {"two lines", {"one", "two"}, "one", "two", 0x07, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rendered rendered = render(c.lines);
    EXPECT_EQ(row_text(rendered.screen.image(), 1), c.row1);
    EXPECT_EQ(row_text(rendered.screen.image(), 2), c.row2);
    EXPECT_EQ(rendered.screen.image()[0][0].attribute, c.first_attribute);
    EXPECT_EQ(rendered.pauses, c.pauses);
  }
}

// A caller's terminal scrolls all 25 rows, and the last line has no line
// end after it: 25 lines fill the screen, the 26th moves them up one.
TEST(Preview, TwentyFiveLinesFillTheScreen) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 26; ++i) {
    lines.push_back("line " + std::to_string(i));
  }
  // All but the last line, which is 25 of the 26.
  const Rendered full = render(std::vector<std::string>(lines.begin(), lines.end() - 1));
  EXPECT_EQ(row_text(full.screen.image(), 1), "line 1");
  EXPECT_EQ(row_text(full.screen.image(), 25), "line 25");
  EXPECT_EQ(full.screen.row(), 25);
  const Rendered over = render(lines);
  EXPECT_EQ(row_text(over.screen.image(), 1), "line 2");
  EXPECT_EQ(row_text(over.screen.image(), 25), "line 26");
}

TEST(Preview, TextRowsAreUtf8WithoutTrailingBlanks) {
  // The empty line in the middle keeps its row, while the 22 blank rows below the last text give
  // no output.
  const Rendered rendered = render({"@X0B\xC9\xCD\xBB box  ", "", "\xDB\xB0 end"});
  EXPECT_EQ(text_rows(rendered.screen.image()), "\u2554\u2550\u2557 box\n\n\u2588\u2591 end\n");
}

TEST(Preview, ShowsTheBulletinOfTheConfigurationAndWritesNothing) {
  FakeHost fake(false);
  // The fourth line names the bulletin. Its backslash and capitals must still find
  // /work/display/daily.bbs.
  fake.file_system.add_file("/work/ADAGIOUS.CFG", "a\r\nb\r\nc\r\nDISPLAY\\DAILY.BBS\r\n");
  fake.file_system.add_directory("/work/display");
  fake.file_system.add_file("/work/display/daily.bbs", "@CLS@@X0Fhello\r\n@X03world\r\n");
  // Taken before the run, so that a file created or removed by it shows up as a difference.
  const std::vector<std::string> before = fake.file_system.paths();
  textfile::Channels files(fake.file_system);
  preview_run(fake.host, files, std::nullopt);
  EXPECT_EQ(fake.terminal.output, "hello\nworld\n");
  EXPECT_EQ(fake.file_system.paths(), before);
  EXPECT_EQ(fake.file_system.contents("/work/display/daily.bbs"),
            "@CLS@@X0Fhello\r\n@X03world\r\n");
  EXPECT_EQ(fake.file_system.open_handles(), 0);
}

// At each pause the prompt is drawn where the pause is, and taken off once
// the key is pressed; on a terminal of fewer rows the rows drawn are those
// up to the prompt.
TEST(Preview, OnTheConsoleItDrawsAndWaitsAtEachPause) {
  struct Case {
    const char* name;
    int terminal_rows;
    std::vector<std::string> shown_at_waits;  // Rows 1 and 2 drawn at each wait.
    int end_row;
  };
  // Two waits of two rows each give four entries. On one row, "two" has replaced "one" by the
  // second wait, and row 2 stays empty.
  const Case cases[] = {
      {"80x25", 25, {"one-- press a key --", "", "one", "two-- press a key --"}, 2},
      {"a terminal of one row", 1, {"one-- press a key --", "", "two-- press a key --", ""}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost fake(true, true);
    fake.terminal.screen_rows = c.terminal_rows;
    std::vector<std::string> shown;
    // Runs while the prompt is still on the screen, before the key that takes it off.
    fake.keyboard.on_wait = [&] {
      for (const int row : {1, 2}) {
        std::string text = fake.terminal.row_text(row);
        shown.push_back(text.erase(text.find_last_not_of(' ') + 1));
      }
    };
    fake.file_system.add_file("/work/show.bbs", "one@PAUSE@\r\ntwo@PAUSE@\r\n");
    textfile::Channels files(fake.file_system);
    preview_run(fake.host, files, "SHOW.BBS");
    EXPECT_EQ(shown, c.shown_at_waits);
    // The blank after "two" shows that the prompt, which began in column 4, was removed; the
    // cursor is left in that column.
    EXPECT_EQ(fake.terminal.row_text(c.end_row).substr(0, 4), "two ");
    EXPECT_EQ(fake.terminal.output, "");
    EXPECT_EQ(fake.terminal.end_row, c.end_row);
    EXPECT_EQ(fake.terminal.end_column, 4);
  }
}

}  // namespace
}  // namespace adagious::preview
