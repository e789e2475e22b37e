/*
 * Drives Console through a fake terminal in both of its modes. FakeTerminal(true) acts as a
 * screen, whose cells, cursor and attribute are read back from the console; FakeTerminal(false)
 * acts as redirected output, gathered as bytes in terminal.output. Rows and columns count from 1,
 * and column 81 means a full row whose wrap is still pending.
 */
#include "console/console.h"

#include <string>

#include <gtest/gtest.h>

#include "expect_raises.h"
#include "fake_terminal.h"

namespace adagious::console {
namespace {

using error::ErrorNumber;
using testkit::expect_raises;
using testkit::FakeTerminal;

// Takes the row counted from 1, as the cursor is, and returns its blanks too, so callers either
// cut the text or expect padding to 80.
std::string row_text(const Console& console, int row) {
  std::string text;
  for (const platform::Cell& cell : console.screen()[static_cast<std::size_t>(row - 1)]) {
    text += static_cast<char>(cell.character);
  }
  return text;
}

TEST(Console, FittingRuleMovesOnlyItemsThatDoNotFit) {
  struct Case {
    int column;
    std::size_t length;
    int end_row;
    int end_column;
  };
  // The room left is 81 less the column. At 71 that is 10, so ten characters fit; at 75 it is 6,
  // so the item moves to row 2 and ends at column 11.
  constexpr Case kCases[] = {
      {75, 10, 2, 11},  // No room: starts on the next row.
      {71, 10, 1, 81},  // Just fits: ends in column 80, pending wrap.
      {1, 100, 2, 21},  // From column 1 it is never moved; runs on.
      {81, 1, 2, 2},    // Pending wrap: no room at all.
      {40, 0, 1, 40},   // The empty item writes nothing.
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "column " << c.column << " length " << c.length);
    FakeTerminal terminal(true);
    Console console(terminal);
    console.clear_screen();
    // place_cursor refuses column 81, so a pending wrap can only be reached here by filling all 80
    // columns.
    if (c.column == 81) {
      console.print_item(std::string(80, 'x'));
    } else {
      console.place_cursor(1, c.column);
    }
    console.print_item(std::string(c.length, 'a'));
    EXPECT_EQ(console.row(), c.end_row);
    EXPECT_EQ(console.column(), c.end_column);
  }
}

TEST(Console, EightyCharacterLineFillsOneRowEightyOneUseTwo) {
  FakeTerminal terminal(true);
  Console console(terminal);
  console.clear_screen();
  // The 80th character leaves the wrap pending, so the line end moves down one row only, with no
  // blank row between.
  console.print_line(std::string(80, 'a'));
  EXPECT_EQ(console.row(), 2);
  EXPECT_EQ(console.column(), 1);
  console.print_line(std::string(80, 'b') + "c");
  EXPECT_EQ(row_text(console, 2), std::string(80, 'b'));
  EXPECT_EQ(row_text(console, 3), "c" + std::string(79, ' '));
  EXPECT_EQ(console.row(), 4);
  EXPECT_EQ(console.column(), 1);
}

TEST(Console, LineEndOnRow24ScrollsWindowButNotRow25) {
  FakeTerminal terminal(true);
  Console console(terminal);
  console.clear_screen();
  console.place_cursor(25, 1);
  console.print_item("status");
  console.place_cursor(1, 1);
  // The first 23 line ends bring the cursor to row 24; the 24th scrolls rows 1 to 24 up by one,
  // which drops "row 1" and leaves row 24 blank.
  for (int row = 1; row <= 24; ++row) {
    console.print_line("row " + std::to_string(row));
  }
  EXPECT_EQ(row_text(console, 1).substr(0, 5), "row 2");
  EXPECT_EQ(row_text(console, 23).substr(0, 6), "row 24");
  EXPECT_EQ(row_text(console, 24), std::string(80, ' '));
  EXPECT_EQ(row_text(console, 25).substr(0, 6), "status");
  EXPECT_EQ(console.row(), 24);

  // A line end on row 25 scrolls the window too and lands on row 24.
  console.place_cursor(25, 10);
  console.end_line();
  EXPECT_EQ(console.row(), 24);
  EXPECT_EQ(console.column(), 1);
  EXPECT_EQ(row_text(console, 25).substr(0, 6), "status");
}

TEST(Console, ControlBytesAndGlyphs) {
  FakeTerminal terminal(true);
  Console console(terminal);
  console.clear_screen();
  console.print_item("\t|");
  EXPECT_EQ(row_text(console, 1).substr(0, 9), "        |");
  console.place_cursor(2, 1);
  // These bytes are drawn as glyphs, and each takes a cell, which brings the cursor to column 6.
  // The bell after them moves nothing.
  console.print_item("\x08\x10\x11\x7F\x1B");
  EXPECT_EQ(row_text(console, 2).substr(0, 5), "\x08\x10\x11\x7F\x1B");
  console.print_item("\x07");
  EXPECT_EQ(terminal.bells, 1);
  EXPECT_EQ(console.column(), 6);
  // From row 2, column 6, this leads to row 1, column 4, which is index 3 of the row's text.
  console.print_item("\x1D\x1D\x1Ez");  // Left, left, up.
  EXPECT_EQ(row_text(console, 1)[3], 'z');
  console.print_item("\x0B");  // Home.
  EXPECT_EQ(console.row(), 1);
  EXPECT_EQ(console.column(), 1);
  console.print_item("\x0C");  // Form feed clears the screen.
  EXPECT_EQ(row_text(console, 2), std::string(80, ' '));
}

TEST(Console, SetColourAndPlaceCursorRejectBadArguments) {
  struct Case {
    int first, second, third;
  };
  // Each row puts one argument out of range and keeps the others valid, so a missing check on any
  // one of them shows.
  constexpr Case kColours[] = {{32, 0, 0}, {7, 16, 0}, {7, 0, 16}, {-1, 0, 0}, {256, 0, 0}};
  constexpr Case kPlaces[] = {{0, 1, 0}, {26, 1, 0}, {1, 0, 0}, {1, 81, 0}};
  FakeTerminal terminal(true);
  Console console(terminal);
  // Set before the bad calls so that the checks at the end can prove a refused call changes
  // neither colour nor cursor. Foreground 14 on background 1 gives 0x1E.
  console.set_colour(14, 1, 0);
  console.place_cursor(3, 4);
  for (const Case& c : kColours) {
    SCOPED_TRACE(c.first * 1000 + c.second * 10 + c.third);
    expect_raises(ErrorNumber::kIllegalFunctionCall,
                  [&] { console.set_colour(c.first, c.second, c.third); });
  }
  for (const Case& c : kPlaces) {
    SCOPED_TRACE(c.first * 100 + c.second);
    expect_raises(ErrorNumber::kIllegalFunctionCall,
                  [&] { console.place_cursor(c.first, c.second); });
  }
  EXPECT_EQ(console.attribute(), 0x1E);
  EXPECT_EQ(console.row(), 3);
  EXPECT_EQ(console.column(), 4);
}

TEST(Console, AttributesFromColours) {
  FakeTerminal terminal(true);
  Console console(terminal);
  console.set_colour(7, 1, 0);
  // Clearing fills the cells with the colours in force, so the colour has to be set first.
  console.clear_screen();
  for (const auto& row : console.screen()) {
    for (const platform::Cell& cell : row) {
      ASSERT_EQ(cell.attribute, 0x17);
    }
  }
  // Foreground 31 is 16 + 15: the 16 turns into the blink bit 0x80 and the 15 stays in the low
  // four bits.
  console.set_colour(31, 9, 0);  // Blinking white on (9 mod 8) blue.
  EXPECT_EQ(console.attribute(), 0x80 | 0x10 | 0x0F);
}

TEST(Console, RedirectedOutputIsPlainBytes) {
  FakeTerminal terminal(false);
  Console console(terminal);
  console.clear_screen();
  console.set_colour(3, 0, 0);
  console.print_line("one");
  console.place_cursor(10, 1);
  // The length is given because the text holds NUL bytes, which would otherwise end it early. CR
  // and LF each come out as CR LF, the NULs are dropped, and the tab, 0x0B and 0x07 pass through.
  console.print_line(std::string("a\rb\nc\td\0e\x0B\x07\0", 12));
  console.print_item(std::string("x\0", 2));
  console.print_item(std::string(75, 'y'));  // Counter 2: 75 > 79 is false, stays.
  console.print_item("zzzzz");               // Counter 77: no room, line end first.
  console.end_line();
  EXPECT_EQ(terminal.output,
            "one\r\na\r\nb\r\nc\tde\x0B\x07\r\nx" + std::string(75, 'y') + "\r\nzzzzz\r\n");
  EXPECT_EQ(terminal.draws, 0);
}

TEST(Console, RedirectedTabAndFittingUseTheCounter) {
  FakeTerminal terminal(false);
  Console console(terminal);
  // The tab goes out as a single byte but moves the counter from 1 to 9, so 72 more characters
  // fill the line exactly.
  console.print_item("\t");                   // Counter 9.
  console.print_item(std::string(72, 'a'));   // Room 72: fits.
  console.print_item("b");                    // Counter 81: room 0.
  // The "b" left the counter at 2, with room for 79, so a line end comes before the hundred
  // characters.
  console.print_item(std::string(100, 'c'));  // From column 1: one long line.
  EXPECT_EQ(terminal.output, "\t" + std::string(72, 'a') + "\r\nb\r\n" + std::string(100, 'c'));
}

}  // namespace
}  // namespace adagious::console
