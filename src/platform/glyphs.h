#pragma once

#include <cstdint>
#include <string_view>

namespace adagious::platform {

// PC colour numbers 0-7 (black, blue, green, cyan, red, magenta, brown, grey)
// as ANSI numbers them (black, red, green, yellow, blue, magenta, cyan,
// white), the digit of their SGR codes.
constexpr int kAnsiColourOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The UTF-8 text of the glyph that a code-page-437 byte shows on a PC text
// screen. Bytes 1-31 and 127 are the picture glyphs; 0 and 255 show as blank.
std::string_view glyph_utf8(std::uint8_t character);
// The same glyph as one UTF-16 code unit: every one is in the Basic
// Multilingual Plane.
char16_t glyph_utf16(std::uint8_t character);
// The glyph on a terminal whose character set is not UTF-8: printable ASCII
// as it is, lines as '-', '|' and '+', blocks as '#', letters with marks as
// the letter, anything else as '*'. Never a control byte.
char glyph_ascii(std::uint8_t character);

}  // namespace adagious::platform
