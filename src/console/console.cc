/*
 * Keeps a text screen in memory and draws it on the terminal, or sends plain bytes when output is
 * redirected. Printing goes from print_item() through write_byte(), which parts the two ways: on
 * the screen, control bytes move the cursor and the rest fill cells; redirected, bytes go out at
 * once and counter_ keeps the column. write_direct() goes past the fitting and the control
 * functions. Changed cells reach the terminal only through update().
 */
#include "console/console.h"

#include "console/number_text.h"
#include "error/error.h"
#include "platform/glyphs.h"

namespace adagious::console {

namespace {

constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kHome = 11;
constexpr std::uint8_t kFormFeed = 12;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kCursorRight = 28;
constexpr std::uint8_t kCursorLeft = 29;
constexpr std::uint8_t kCursorUp = 30;
constexpr std::uint8_t kCursorDown = 31;

[[noreturn]] void illegal_function_call() {
  error::raise_error(error::ErrorNumber::kIllegalFunctionCall);
}

}  // namespace

Console::Console(platform::Terminal& terminal)
    : terminal_(terminal),
      redirected_(!terminal.output_is_console()),
      plain_terminal_(redirected_ && terminal.plain_terminal()) {}

void Console::put_redirected(std::uint8_t byte) {
  if (plain_terminal_ && (byte < 0x20 || byte >= 0x7F)) {
    if (terminal_.shows_utf8()) {
      terminal_.write(platform::glyph_utf8(byte));
    } else {
      const char stand_in = platform::glyph_ascii(byte);
      terminal_.write(std::string_view(&stand_in, 1));
    }
    return;
  }
  const char out = static_cast<char>(byte);
  terminal_.write(std::string_view(&out, 1));
}

void Console::clear_screen() {
  for (int row = 1; row <= kRows; ++row) {
    blank_row(row);
  }
  row_ = 1;
  column_ = 1;
  update();
}

void Console::set_colour(int foreground, int background, int border) {
  // Tested before anything is stored, so a refused call leaves the old colour whole.
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15 || border < 0 ||
      border > 15) {
    illegal_function_call();
  }
  // Blink in bit 7, background modulo 8 in bits 6-4, foreground modulo 16 in
  // bits 3-0. The terminal has no border, so the border value is only kept.
  attribute_ = static_cast<std::uint8_t>((foreground >= 16 ? 0x80 : 0) | ((background % 8) << 4) |
                                         (foreground % 16));
  // The attribute has no room for a background of 8-15, so that is kept as 16 more on the border:
  // background 9, border 2 stores background 1 and border 18.
  border_ = background >= 8 ? border + 16 : border;
}

void Console::place_cursor(int row, int column) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) {
    illegal_function_call();
  }
  row_ = row;
  column_ = column;
}

void Console::print_item(std::string_view text) {
  const int column = redirected_ ? counter_ : column_;
  // On the screen, column 75 leaves room for 6 bytes: 6 stay on the row, 7 start on the next.
  // Column 81, the pending wrap, leaves 0. Control bytes count as one each.
  const auto room = static_cast<std::size_t>(kColumns - (column - 1));
  if (text.size() > room && column != 1) {
    end_line();
  }
  for (const char byte : text) {
    write_byte(static_cast<std::uint8_t>(byte));
  }
  update();
}

void Console::print_number(std::int16_t value) {
  print_item(number_text(value));
}

void Console::print_number(std::int32_t value) {
  print_item(number_text(value));
}

void Console::print_number(float value) {
  print_item(number_text(value));
}

void Console::end_line() {
  if (redirected_) {
    terminal_.write("\r\n");
    counter_ = 1;
  } else {
    line_end();
  }
  update();
}

void Console::print_line(std::string_view text) {
  print_item(text);
  end_line();
}

void Console::write_direct(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    // Only the pair is a line end; a CR or LF alone falls through and is shown as a glyph.
    if (byte == kCarriageReturn && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      if (redirected_) {
        terminal_.write("\r\n");
        counter_ = 1;
      } else {
        line_end();
      }
    } else if (redirected_) {
      put_redirected(byte);
      ++counter_;
    } else {
      put_glyph(byte);
    }
  }
  update();
}

void Console::begin() {
  terminal_.begin();
}

void Console::end() {
  terminal_.end(row_, column_);
}

void Console::write_byte(std::uint8_t byte) {
  if (redirected_) {
    write_redirected(byte);
    return;
  }
  switch (byte) {
    case kBell:
      terminal_.bell();
      break;
    // Blanks overwrite the cells up to the next stop, at least one: column 1 goes to 9, and 9 to
    // 17. From 73 it stops at 81, with the wrap pending.
    case kTab:
      do {
        put_glyph(' ');
      } while ((column_ - 1) % 8 != 0);
      break;
    case kLineFeed:
    // Each byte is a line end of its own, so a CR LF pair printed this way moves down two rows.
    case kCarriageReturn:
      line_end();
      break;
    case kHome:
      row_ = 1;
      column_ = 1;
      break;
    case kFormFeed:
      // Blanks row 25 too, which scrolling leaves alone. The drawing is left to print_item(), once
      // its whole text is in.
      for (int row = 1; row <= kRows; ++row) {
        blank_row(row);
      }
      row_ = 1;
      column_ = 1;
      break;
    case kCursorRight:
      // From column 80, or a pending wrap, it goes on to column 1 of the next row; in rows 24 and
      // 25 it stays put, as this never scrolls.
      if (column_ < kColumns) {
        ++column_;
      } else if (row_ < kWindowBottom) {
        ++row_;
        column_ = 1;
      }
      break;
    case kCursorLeft:
      // A pending wrap steps back to column 80. From column 1 the cursor goes to the end of the
      // row above, and in row 1 it stays.
      if (column_ > kColumns) {
        column_ = kColumns;
      } else if (column_ > 1) {
        --column_;
      } else if (row_ > 1) {
        --row_;
        column_ = kColumns;
      }
      break;
    case kCursorUp:
      if (row_ > 1) {
        --row_;
      }
      break;
    case kCursorDown:
      if (row_ < kWindowBottom) {
        ++row_;
      }
      break;
    default:
      put_glyph(byte);
      break;
  }
}

void Console::write_redirected(std::uint8_t byte) {
  switch (byte) {
    // Dropped without counting a column, whereas on the screen it takes a cell like any glyph.
    case 0:
      return;
    case kLineFeed:
    case kCarriageReturn:
      terminal_.write("\r\n");
      counter_ = 1;
      return;
    case kTab:
      terminal_.write("\t");
      // The next tab stop: 1 to 8 give 9, and 12 gives 11 / 8 * 8 + 9 = 17.
      counter_ = (counter_ - 1) / 8 * 8 + 9;
      return;
    case kHome:
    case kFormFeed:
      put_redirected(byte);
      counter_ = 1;
      return;
    default:
      put_redirected(byte);
      ++counter_;
      return;
  }
}

void Console::put_glyph(std::uint8_t byte) {
  // The wrap waits for the next glyph, so a text of exactly 80 columns followed by a line end
  // leaves no blank row.
  if (column_ > kColumns) {
    line_end();
  }
  screen_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)] = {byte,
                                                                                        attribute_};
  ++column_;
}

void Console::line_end() {
  if (row_ < kWindowBottom) {
    ++row_;
  } else {
    // The bottom of the window, or row 25: rows 2-24 move up one, row 24
    // becomes blank, row 25 never moves.
    for (int row = 1; row < kWindowBottom; ++row) {
      screen_[static_cast<std::size_t>(row - 1)] = screen_[static_cast<std::size_t>(row)];
    }
    blank_row(kWindowBottom);
    // Matters when the cursor was in row 25: it comes back into the window.
    row_ = kWindowBottom;
  }
  column_ = 1;
}

void Console::blank_row(int row) {
  // Takes the colour of the moment, so a new colour must be set before the blanking that is to
  // show it.
  screen_[static_cast<std::size_t>(row - 1)].fill({' ', attribute_});
}

void Console::update() {
  if (!redirected_) {
    terminal_.draw(screen_);
  }
}

}  // namespace adagious::console
