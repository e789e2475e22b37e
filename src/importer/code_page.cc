#include "importer/code_page.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "platform/glyphs.h"

namespace adagious::importer {

Decoded decode_utf8(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) {
    return {lead, 1};
  }
  std::size_t length = 0;
  char32_t code_point = 0;
  char32_t smallest = 0;  // Below it, the sequence is an overlong form.
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code_point = lead & 0x1F;
    smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code_point = lead & 0x0F;
    smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code_point = lead & 0x07;
    smallest = 0x10000;
  } else {
    return {};
  }
  if (text.size() < length) {
    return {};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) {
      return {};
    }
    code_point = code_point << 6 | (byte(i) & 0x3F);
  }
  if (code_point < smallest || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return {};
  }
  return {code_point, length};
}

bool looks_like_utf8(std::string_view text) {
  bool wide = false;
  for (std::size_t at = 0; at < text.size();) {
    const Decoded decoded = decode_utf8(text.substr(at));
    if (!decoded.code_point) {
      return false;
    }
    wide = wide || decoded.length > 1;
    at += decoded.length;
  }
  return wide;
}

namespace {

// The code point each glyph of bytes 0x80-0xFE stands for. (0xFF is a
// no-break space, which a caller's screen cannot tell from a blank: a plain
// blank stands in for it below. Bytes under 0x20 and 0x7F are control
// bytes to a terminal, whatever the screen shows for them.)
const std::unordered_map<char32_t, std::uint8_t>& glyph_bytes() {
  static const std::unordered_map<char32_t, std::uint8_t> bytes = [] {
    std::unordered_map<char32_t, std::uint8_t> made;
    for (unsigned byte = 0x80; byte <= 0xFE; ++byte) {
      made.emplace(platform::glyph_utf16(static_cast<std::uint8_t>(byte)),
                   static_cast<std::uint8_t>(byte));
    }
    return made;
  }();
  return bytes;
}

// Common characters code page 437 lacks, and their plain stand-ins.
constexpr std::pair<char32_t, std::string_view> kStandIns[] = {
    // Blanks and invisible characters.
    {0x00A0, " "},
    {0x2000, " "},
    {0x2001, " "},
    {0x2002, " "},
    {0x2003, " "},
    {0x2004, " "},
    {0x2005, " "},
    {0x2006, " "},
    {0x2007, " "},
    {0x2008, " "},
    {0x2009, " "},
    {0x200A, " "},
    {0x202F, " "},
    {0x205F, " "},
    {0x3000, " "},
    {0x00AD, ""},
    {0x200B, ""},
    {0x200C, ""},
    {0x200D, ""},
    {0x2060, ""},
    {0xFEFF, ""},
    // Quotation marks and apostrophes.
    {0x2018, "'"},
    {0x2019, "'"},
    {0x201A, "'"},
    {0x201B, "'"},
    {0x2032, "'"},
    {0x00B4, "'"},
    {0x02BC, "'"},
    {0x201C, "\""},
    {0x201D, "\""},
    {0x201E, "\""},
    {0x201F, "\""},
    {0x2033, "\""},
    {0x2039, "<"},
    {0x203A, ">"},
    // Dashes, the ellipsis and other punctuation.
    {0x2010, "-"},
    {0x2011, "-"},
    {0x2012, "-"},
    {0x2013, "-"},
    {0x2212, "-"},
    {0x2014, "--"},
    {0x2015, "--"},
    {0x2026, "..."},
    {0x2022, "*"},
    {0x2027, "-"},
    {0x02C6, "^"},
    {0x02DC, "~"},
    {0x00D7, "x"},
    {0x00A6, "|"},
    {0x00A7, "S"},
    {0x00A8, "\""},
    {0x00B8, ","},
    {0x00B9, "1"},
    {0x00B3, "3"},
    {0x00BE, "3/4"},
    // Signs.
    {0x00A9, "(C)"},
    {0x00AE, "(R)"},
    {0x2122, "(TM)"},
    {0x20AC, "EUR"},
    // Latin letters with marks the code page has no glyph for.
    {0x00C0, "A"},
    {0x00C1, "A"},
    {0x00C2, "A"},
    {0x00C3, "A"},
    {0x00C8, "E"},
    {0x00CA, "E"},
    {0x00CB, "E"},
    {0x00CC, "I"},
    {0x00CD, "I"},
    {0x00CE, "I"},
    {0x00CF, "I"},
    {0x00D0, "D"},
    {0x00D2, "O"},
    {0x00D3, "O"},
    {0x00D4, "O"},
    {0x00D5, "O"},
    {0x00D8, "O"},
    {0x00D9, "U"},
    {0x00DA, "U"},
    {0x00DB, "U"},
    {0x00DD, "Y"},
    {0x00DE, "Th"},
    {0x00E3, "a"},
    {0x00F0, "d"},
    {0x00F5, "o"},
    {0x00F8, "o"},
    {0x00FD, "y"},
    {0x00FE, "th"},
    {0x0152, "OE"},
    {0x0153, "oe"},
    {0x0160, "S"},
    {0x0161, "s"},
    {0x017D, "Z"},
    {0x017E, "z"},
    {0x0178, "Y"},
    {0x0141, "L"},
    {0x0142, "l"},
    {0x010C, "C"},
    {0x010D, "c"},
    {0x0106, "C"},
    {0x0107, "c"},
    {0x0150, "O"},
    {0x0151, "o"},
    {0x0170, "U"},
    {0x0171, "u"},
    {0x011B, "e"},
    {0x0159, "r"},
    {0x0158, "R"},
};

}  // namespace

std::optional<std::string> to_code_page_437(char32_t code_point) {
  if (code_point >= 0x20 && code_point < 0x7F) {
    return std::string(1, static_cast<char>(code_point));
  }
  for (const auto& [stand_in_for, stand_in] : kStandIns) {
    if (stand_in_for == code_point) {
      return std::string(stand_in);
    }
  }
  const auto& bytes = glyph_bytes();
  if (const auto found = bytes.find(code_point); found != bytes.end()) {
    return std::string(1, static_cast<char>(found->second));
  }
  return std::nullopt;
}

}  // namespace adagious::importer
