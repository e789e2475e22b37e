#include "importer/code_page.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <iterator>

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

// The code point each glyph of bytes 0x80-0xFE stands for, in code point
// order, and the byte. (0xFF is a no-break space, which a caller's screen
// cannot tell from a blank: a plain blank stands in for it below. Bytes
// under 0x20 and 0x7F are control bytes to a terminal, whatever the screen
// shows for them.)
struct GlyphByte {
  char32_t code_point;
  char byte[1];
};
constexpr std::size_t kGlyphBytes = 0xFF - 0x80;

const std::array<GlyphByte, kGlyphBytes>& glyph_bytes() {
  static const std::array<GlyphByte, kGlyphBytes> bytes = [] {
    std::array<GlyphByte, kGlyphBytes> made{};
    for (unsigned byte = 0x80; byte <= 0xFE; ++byte) {
      made[byte - 0x80] = {platform::glyph_utf16(static_cast<std::uint8_t>(byte)),
                           {static_cast<char>(byte)}};
    }
    std::sort(made.begin(), made.end(),
              [](const GlyphByte& a, const GlyphByte& b) { return a.code_point < b.code_point; });
    return made;
  }();
  return bytes;
}

// The printable ASCII bytes, each its own character.
constexpr std::string_view kPrintableAscii =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
    "abcdefghijklmnopqrstuvwxyz{|}~";
static_assert(kPrintableAscii.size() == 0x7F - 0x20);

struct StandIn {
  char32_t code_point;
  std::string_view bytes;
};

#include "importer/code_tables.inc"

// code_page_437_bytes() looked up in the tables.
std::optional<std::string_view> looked_up(char32_t code_point) {
  if (code_point >= 0x20 && code_point < 0x7F) {
    return kPrintableAscii.substr(code_point - 0x20, 1);
  }
  const auto& bytes = glyph_bytes();
  const auto* const glyph = std::lower_bound(
      bytes.begin(), bytes.end(), code_point,
      [](const GlyphByte& glyph_byte, char32_t point) { return glyph_byte.code_point < point; });
  if (glyph != bytes.end() && glyph->code_point == code_point) {
    return std::string_view(glyph->byte, 1);
  }
  const auto* const end = std::end(kStandIns);
  const auto* const found = std::lower_bound(
      std::begin(kStandIns), end, code_point,
      [](const StandIn& stand_in, char32_t point) { return stand_in.code_point < point; });
  if (found != end && found->code_point == code_point) {
    return found->bytes;
  }
  return std::nullopt;
}

// The characters most text holds (the Latin letters with marks, the Greek,
// the Cyrillic, the curly quotes and dashes) each have the answer made
// ready; a view with no data is no answer.
constexpr char32_t kReady = 0x2200;

const std::array<std::string_view, kReady>& ready_answers() {
  static const std::array<std::string_view, kReady> answers = [] {
    std::array<std::string_view, kReady> made{};
    for (char32_t point = 0; point < kReady; ++point) {
      if (const std::optional<std::string_view> bytes = looked_up(point)) {
        made[point] = bytes->data() != nullptr ? *bytes : std::string_view("");
      }
    }
    return made;
  }();
  return answers;
}

}  // namespace

std::optional<std::string_view> code_page_437_bytes(char32_t code_point) {
  if (code_point < kReady) {
    const std::string_view answer = ready_answers()[code_point];
    if (answer.data() == nullptr) {
      return std::nullopt;
    }
    return answer;
  }
  return looked_up(code_point);
}

std::optional<std::string> to_code_page_437(char32_t code_point) {
  const std::optional<std::string_view> bytes = code_page_437_bytes(code_point);
  if (!bytes) {
    return std::nullopt;
  }
  return std::string(*bytes);
}

std::optional<std::uint8_t> control_glyph_byte(char32_t code_point) {
  for (unsigned byte = 1; byte < 0x80; byte = byte == 0x1F ? 0x7F : byte + 1) {
    if (platform::glyph_utf16(static_cast<std::uint8_t>(byte)) == code_point) {
      return static_cast<std::uint8_t>(byte);
    }
  }
  return std::nullopt;
}

std::string why_lacking(char32_t code_point) {
  char text[128];
  if (const std::optional<std::uint8_t> control = control_glyph_byte(code_point)) {
    std::snprintf(text, sizeof text,
                  "U+%04X, which code page 437 has only as the control byte 0x%02X, which a "
                  "quote cannot hold",
                  static_cast<unsigned>(code_point), static_cast<unsigned>(*control));
  } else {
    std::snprintf(text, sizeof text, "U+%04X, which code page 437 cannot show",
                  static_cast<unsigned>(code_point));
  }
  return text;
}

char32_t windows_1252_character(std::uint8_t byte) {
  return byte >= 0x80 && byte < 0xA0 ? kWindows1252[byte - 0x80] : byte;
}

}  // namespace adagious::importer
