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
  return text.erase(text.find_last_not_of(' ') + 1);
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
  const Case cases[] = {
      {"white on black", {"@X0Fwhite"}, "white", "", 0x0F, 0},
      {"yellow on blue", {"@X1Eyellow"}, "yellow", "", 0x1E, 0},
      {"a background of 8-F blinks", {"@X8Cred"}, "red", "", 0x8C, 0},
      {"lower-case digits", {"@X0abright green"}, "bright green", "", 0x0A, 0},
      {"colour changes inside a line", {"a@X0Cb"}, "ab", "", 0x07, 0},
      {"@CLS@ clears", {"old", "@CLS@new"}, "new", "", 0x07, 0},
      {"silent codes", {"@MOREOFF@@BREAKOFF@a@MOREON@b@BREAKON@"}, "ab", "", 0x07, 0},
      {"@PAUSE@ prompts and pauses", {"x@PAUSE@"}, "x-- press a key --", "", 0x07, 1},
      {"an unknown code is text", {"@FOO@ @MORE@"}, "@FOO@ @MORE@", "", 0x07, 0},
      {"a malformed @X is text", {"@XZ1 @X1 @X"}, "@XZ1 @X1 @X", "", 0x07, 0},
      {"a lone @ is text", {"mail@bbs"}, "mail@bbs", "", 0x07, 0},
      {"a line of 85 runs on", {std::string(85, 'a')}, std::string(80, 'a'), "aaaaa", 0x07, 0},
      {"code page 437 boxes and blocks",
       {"\xC9\xCD\xBB\xDB\xB0"},
       "\xC9\xCD\xBB\xDB\xB0",
       "",
       0x07,
       0},
      {"two lines", {"one", "two"}, "one", "two", 0x07, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::FakeTerminal terminal(true);
    console::Console console(terminal);
    console.clear_screen();
    int pauses = 0;
    for (const std::string& line : c.lines) {
      render_line(console, line, [&] { ++pauses; });
    }
    EXPECT_EQ(row_text(console.screen(), 1), c.row1);
    EXPECT_EQ(row_text(console.screen(), 2), c.row2);
    EXPECT_EQ(console.screen()[0][0].attribute, c.first_attribute);
    EXPECT_EQ(pauses, c.pauses);
  }
}

TEST(Preview, TextRowsAreUtf8WithoutTrailingBlanks) {
  testkit::FakeTerminal terminal(true);
  console::Console console(terminal);
  console.clear_screen();
  render_line(console, "@X0B\xC9\xCD\xBB box  ", [] {});
  render_line(console, "", [] {});
  render_line(console, "\xDB\xB0 end", [] {});
  EXPECT_EQ(text_rows(console.screen()), "\u2554\u2550\u2557 box\n\n\u2588\u2591 end\n");
}

TEST(Preview, ShowsTheBulletinOfTheConfigurationAndWritesNothing) {
  FakeHost fake(false);
  fake.file_system.add_file("/work/ADAGIOUS.CFG", "a\r\nb\r\nc\r\nDISPLAY\\DAILY.BBS\r\n");
  fake.file_system.add_directory("/work/display");
  fake.file_system.add_file("/work/display/daily.bbs", "@CLS@@X0Fhello\r\n@X03world\r\n");
  const std::vector<std::string> before = fake.file_system.paths();
  textfile::Channels files(fake.file_system);
  preview_run(fake.host, files, std::nullopt);
  EXPECT_EQ(fake.terminal.output, "hello\nworld\n");
  EXPECT_EQ(fake.file_system.paths(), before);
  EXPECT_EQ(fake.file_system.contents("/work/display/daily.bbs"),
            "@CLS@@X0Fhello\r\n@X03world\r\n");
  EXPECT_EQ(fake.file_system.open_handles(), 0);
}

TEST(Preview, OnTheConsoleItDrawsAndWaitsAtEachPause) {
  FakeHost fake(true, true);
  fake.file_system.add_file("/work/show.bbs", "one@PAUSE@\r\ntwo@PAUSE@\r\n");
  textfile::Channels files(fake.file_system);
  preview_run(fake.host, files, "SHOW.BBS");
  EXPECT_EQ(fake.keyboard.waits, 2);
  EXPECT_EQ(fake.terminal.row_text(2).substr(0, 3), "two");
  EXPECT_EQ(fake.terminal.output, "");
  EXPECT_EQ(fake.terminal.end_row, 3);
}

}  // namespace
}  // namespace adagious::preview
