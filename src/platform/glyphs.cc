#include "platform/glyphs.h"

#include <array>

namespace adagious::platform {

namespace {

// clang-format off
constexpr std::array<std::string_view, 256> kGlyphs = {
  " ", "\u263A", "\u263B", "\u2665", "\u2666", "\u2663", "\u2660", "\u2022",
  "\u25D8", "\u25CB", "\u25D9", "\u2642", "\u2640", "\u266A", "\u266B", "\u263C",
  "\u25BA", "\u25C4", "\u2195", "\u203C", "\u00B6", "\u00A7", "\u25AC", "\u21A8",
  "\u2191", "\u2193", "\u2192", "\u2190", "\u221F", "\u2194", "\u25B2", "\u25BC",
  " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",
  "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",
  "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
  "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",
  "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
  "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "\u2302",
  "\u00C7", "\u00FC", "\u00E9", "\u00E2", "\u00E4", "\u00E0", "\u00E5", "\u00E7",
  "\u00EA", "\u00EB", "\u00E8", "\u00EF", "\u00EE", "\u00EC", "\u00C4", "\u00C5",
  "\u00C9", "\u00E6", "\u00C6", "\u00F4", "\u00F6", "\u00F2", "\u00FB", "\u00F9",
  "\u00FF", "\u00D6", "\u00DC", "\u00A2", "\u00A3", "\u00A5", "\u20A7", "\u0192",
  "\u00E1", "\u00ED", "\u00F3", "\u00FA", "\u00F1", "\u00D1", "\u00AA", "\u00BA",
  "\u00BF", "\u2310", "\u00AC", "\u00BD", "\u00BC", "\u00A1", "\u00AB", "\u00BB",
  "\u2591", "\u2592", "\u2593", "\u2502", "\u2524", "\u2561", "\u2562", "\u2556",
  "\u2555", "\u2563", "\u2551", "\u2557", "\u255D", "\u255C", "\u255B", "\u2510",
  "\u2514", "\u2534", "\u252C", "\u251C", "\u2500", "\u253C", "\u255E", "\u255F",
  "\u255A", "\u2554", "\u2569", "\u2566", "\u2560", "\u2550", "\u256C", "\u2567",
  "\u2568", "\u2564", "\u2565", "\u2559", "\u2558", "\u2552", "\u2553", "\u256B",
  "\u256A", "\u2518", "\u250C", "\u2588", "\u2584", "\u258C", "\u2590", "\u2580",
  "\u03B1", "\u00DF", "\u0393", "\u03C0", "\u03A3", "\u03C3", "\u00B5", "\u03C4",
  "\u03A6", "\u0398", "\u03A9", "\u03B4", "\u221E", "\u03C6", "\u03B5", "\u2229",
  "\u2261", "\u00B1", "\u2265", "\u2264", "\u2320", "\u2321", "\u00F7", "\u2248",
  "\u00B0", "\u2219", "\u00B7", "\u221A", "\u207F", "\u00B2", "\u25A0", " ",
};
// clang-format on

}  // namespace

// The view points at a string literal, so it stays valid for the whole run. A byte cannot index
// past the 256 entries.
std::string_view glyph_utf8(std::uint8_t character) {
  return kGlyphs[character];
}

char glyph_ascii(std::uint8_t character) {
  constexpr std::string_view kLetters80 = "CueaaaaceeeiiiAAEaAooouuyOU";  // 0x80-0x9A.
  constexpr std::string_view kLettersA0 = "aiounN";                       // 0xA0-0xA5.
  if (character >= 0x20 && character < 0x7F) {
    return static_cast<char>(character);
  }
  if (character == 0 || character == 0xFF) {
    return ' ';
  }
  // The string's length sets the end of the range: 27 letters cover 0x80 to 0x9A, so 0x81 gives
  // 'u' and 0x9B falls through to '*'.
  if (character >= 0x80 && character < 0x80 + kLetters80.size()) {
    return kLetters80[character - 0x80];
  }
  if (character >= 0xA0 && character < 0xA0 + kLettersA0.size()) {
    return kLettersA0[character - 0xA0];
  }
  if (character == 0xB3 || character == 0xBA) {
    return '|';
  }
  // 0xBA, 0xC4 and 0xCD lie inside the 0xB4-0xDA range tested further down, so the straight lines
  // must be picked out first or they would become '+'.
  if (character == 0xC4 || character == 0xCD) {
    return '-';
  }
  if ((character >= 0xB0 && character <= 0xB2) || (character >= 0xDB && character <= 0xDF)) {
    return '#';
  }
  if (character >= 0xB4 && character <= 0xDA) {
    return '+';
  }
  // Left over are the control pictures 0x01-0x1F, 0x7F, and the signs at 0x9B-0x9F, 0xA6-0xAF and
  // 0xE0-0xFE.
  return '*';
}

char16_t glyph_utf16(std::uint8_t character) {
  const std::string_view utf8 = kGlyphs[character];
  // Where char is signed, a byte above 0x7F widens with its high bits set; the mask takes them
  // off.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned>(utf8[i]) & 0xFFU; };
  switch (utf8.size()) {
    case 1:
      return static_cast<char16_t>(byte(0));
    case 2:
      // Byte 0x80 is stored as C3 87: 3 << 6 is 0xC0, and with 7 that makes U+00C7.
      return static_cast<char16_t>(((byte(0) & 0x1FU) << 6) | (byte(1) & 0x3FU));
    default:
      // No entry is longer than three bytes. Byte 0xB3 is stored as E2 94 82, giving 0x2000, 0x500
      // and 2, or U+2502.
      return static_cast<char16_t>(((byte(0) & 0x0FU) << 12) | ((byte(1) & 0x3FU) << 6) |
                                   (byte(2) & 0x3FU));
  }
}

}  // namespace adagious::platform
