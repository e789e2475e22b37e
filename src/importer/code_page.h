#pragma once

#include <cstddef>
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
// has it as a printable glyph, else a plain stand-in for a common one it
// lacks (curly quotes, dashes, the ellipsis, odd blanks, accented capitals,
// ...), which may be empty (a zero-width character); nothing when neither.
std::optional<std::string> to_code_page_437(char32_t code_point);

}  // namespace adagious::importer
