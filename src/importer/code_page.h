#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace adagious::importer {

// Whether `text` is UTF-8 in earnest: well formed, with at least one
// character of two bytes or more (plain ASCII reads the same either way).
bool looks_like_utf8(std::string_view text);

// One UTF-8 character: its code point and how many bytes it takes, or no
// code point for a malformed sequence (one byte taken).
struct Decoded {
  std::optional<char32_t> code_point;
  std::size_t length = 1;
};
Decoded decode_utf8(std::string_view text);

// The code page 437 bytes for a character: its own byte where the code page
// has it as a printable glyph, else its stand-in from the table generated
// from the Unicode Character Database (scripts/generate-code-tables): a
// letter with marks is the letter, a ligature its letters, curly quotes,
// dashes and odd blanks plain ones; a stand-in may be empty (a zero-width
// character). Nothing when neither.
std::optional<std::string> to_code_page_437(char32_t code_point);
// The same bytes, as a view of storage that lasts: no copy made.
std::optional<std::string_view> code_page_437_bytes(char32_t code_point);

// The byte (1-31, 127) whose glyph the character is, for a character that
// code page 437 shows only as a control byte, which a quote cannot hold
// (the pilcrow, the section sign, the arrows, the card suits, ...).
std::optional<std::uint8_t> control_glyph_byte(char32_t code_point);

// Why a character to_code_page_437() has nothing for cannot be in a quote:
// "U+4E2D, which code page 437 cannot show".
std::string why_lacking(char32_t code_point);

// The character a byte is in Windows-1252 (0 for the five bytes it leaves
// undefined); bytes under 0x80 and from 0xA0 up are Latin-1's.
char32_t windows_1252_character(std::uint8_t byte);

}  // namespace adagious::importer
