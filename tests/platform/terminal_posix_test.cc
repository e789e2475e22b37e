#include "platform/terminal_posix.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/glyphs.h"

namespace adagious::platform {
namespace {

TEST(Glyphs, PictureGlyphsAndBlanks) {
  const std::string low =
      "\u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9\u2642\u2640\u266A\u266B\u263C"
      "\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191\u2193\u2192\u2190\u221F\u2194\u25B2"
      "\u25BC";
  std::string got;
  for (int byte = 1; byte < 32; ++byte) {
    got += glyph_utf8(static_cast<std::uint8_t>(byte));
  }
  EXPECT_EQ(got, low);  // "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
  EXPECT_EQ(glyph_utf8(0), " ");
  EXPECT_EQ(glyph_utf8(255), " ");
  EXPECT_EQ(glyph_utf8(127), "\u2302");
  EXPECT_EQ(glyph_utf8(0xFE), "\u25A0");
  EXPECT_EQ(glyph_utf8(0xC4), "\u2500");
  EXPECT_EQ(glyph_utf8(0xB3), "\u2502");
  EXPECT_EQ(glyph_utf8(0x80), "\u00C7");
  EXPECT_EQ(glyph_utf8(0xE1), "\u00DF");
  EXPECT_EQ(glyph_utf8('A'), "A");
}

TEST(Renderer, DrawsEveryCellAsGlyphNeverAsControl) {
  ScreenImage image{};
  image[0][0] = {0x1B, 0x07};  // ESC
  image[0][1] = {'[', 0x07};
  image[0][2] = {0x9B, 0x07};  // A CSI in other code pages; here it is a cent sign.
  const std::string out = render_changes(nullptr, image);
  EXPECT_NE(out.find("\u2190[\u00A2"), std::string::npos);
  // The only ESC bytes are the renderer's own sequences: each one begins
  // "ESC [" followed by digits, ';' and a final 'H' or 'm'.
  for (std::size_t i = out.find('\x1b'); i != std::string::npos; i = out.find('\x1b', i + 1)) {
    ASSERT_EQ(out[i + 1], '[');
    std::size_t j = i + 2;
    while (j < out.size() && (std::isdigit(static_cast<unsigned char>(out[j])) || out[j] == ';')) {
      ++j;
    }
    ASSERT_TRUE(out[j] == 'H' || out[j] == 'm') << out.substr(i, 12);
  }
}

TEST(Renderer, ColoursAndChanges) {
  ScreenImage before{};
  ScreenImage after = before;
  after[1][2] = {'x', 0x01};  // Blue on black.
  after[1][3] = {'y', 0x4E};  // Yellow (bright brown) on red.
  after[1][4] = {'z', 0x86};  // Blinking brown on black.
  const std::string out = render_changes(&before, after);
  EXPECT_EQ(out, "\x1b[2;3H\x1b[0;34;40mx\x1b[0;93;41my\x1b[0;5;33;40mz\x1b[0m");
  EXPECT_EQ(render_changes(&after, after), "");
}

}  // namespace
}  // namespace adagious::platform
