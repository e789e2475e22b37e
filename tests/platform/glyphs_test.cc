/*
 * Checks the byte-to-glyph lookups against one another and against fixed values: glyph_utf16() is
 * encoded by hand and compared with glyph_utf8(), and glyph_ascii() is held to printable ASCII.
 */
#include "platform/glyphs.h"

#include <string>

#include <gtest/gtest.h>

namespace adagious::platform {
namespace {

// The UTF-16 form is the UTF-8 one decoded, for every byte.
TEST(Glyphs, Utf16AndUtf8FormsAgree) {
  for (int byte = 0; byte <= 0xFF; ++byte) {
    const auto code = static_cast<unsigned>(glyph_utf16(static_cast<std::uint8_t>(byte)));
    std::string utf8;
    if (code < 0x80) {
      utf8 += static_cast<char>(code);
    } else if (code < 0x800) {
      utf8 += static_cast<char>(0xC0 | (code >> 6));
      utf8 += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      // Three bytes carry 4, 6 and 6 bits: U+250C becomes E2 94 8C.
      utf8 += static_cast<char>(0xE0 | (code >> 12));
      utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (code & 0x3F));
    }
    EXPECT_EQ(utf8, glyph_utf8(static_cast<std::uint8_t>(byte))) << byte;
  }
  // Agreement alone would also pass if both forms were wrong alike, so one glyph is pinned.
  EXPECT_EQ(glyph_utf16(0xDA), u'\u250C');
}

// A terminal without UTF-8 gets printable ASCII for every byte.
TEST(Glyphs, AsciiStandInsArePrintable) {
  // A NUL here would end the view early, so byte 0 is left to the loop below.
  const std::string_view bytes = "\x01\x1B A~\x7F\x82\xA4\xB3\xC4\xDA\xDB\xFE\xFF";
  std::string shown;
  for (const char byte : bytes) {
    shown += glyph_ascii(static_cast<std::uint8_t>(byte));
  }
  EXPECT_EQ(shown, "** A~*en|-+#* ");
  for (int byte = 0; byte < 256; ++byte) {
    const char stand_in = glyph_ascii(static_cast<std::uint8_t>(byte));
    EXPECT_TRUE(stand_in >= 0x20 && stand_in < 0x7F) << byte;
  }
}

}  // namespace
}  // namespace adagious::platform
