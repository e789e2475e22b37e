#include "console/printable.h"

#include <string>

#include <gtest/gtest.h>

namespace adagious::console {
namespace {

using platform::NameEncoding;

constexpr NameShowing kLinuxUtf8{NameEncoding::kUtf8, true};
constexpr NameShowing kLinuxAscii{NameEncoding::kUtf8, false};
constexpr NameShowing kWindows{NameEncoding::kCodePage437, true};
constexpr NameShowing kWindowsAscii{NameEncoding::kCodePage437, false};

TEST(PrintableName, ANamesCharactersShowWhereTheReaderHasThem) {
  struct Case {
    std::string name;
    NameShowing showing;
    const char* shown;
  };
  const Case cases[] = {
      // One name, held as each host holds it, shows the same.
      {"caf\xC3\xA9.txt", kLinuxUtf8, "caf\xC3\xA9.txt"},
      {"caf\x82.txt", kWindows, "caf\xC3\xA9.txt"},
      {"\xE2\x82\xAC \xF0\x9F\x98\x80", kLinuxUtf8, "\xE2\x82\xAC \xF0\x9F\x98\x80"},
      // A reader of ASCII gets each byte of the character escaped.
      {"caf\xC3\xA9.txt", kLinuxAscii, "caf\\xC3\\xA9.txt"},
      {"caf\x82.txt", kWindowsAscii, "caf\\x82.txt"},
      // A byte that is no part of UTF-8 is a code page 437 byte of the
      // configuration's name: a glyph, or escaped.
      {"QUOTE\x9B.BBS", kLinuxUtf8, "QUOTE\xC2\xA2.BBS"},
      {"QUOTE\x9B.BBS", kLinuxAscii, "QUOTE\\x9B.BBS"},
      {"\xC3", kLinuxUtf8, "\xE2\x94\x9C"},                      // Cut short: glyph of 0xC3.
      {"\xC0\xAF", kLinuxUtf8, "\xE2\x94\x94\xC2\xBB"},          // Overlong: two glyphs.
      {"\xED\xA0\x80", kLinuxUtf8, "\xCF\x86\xC3\xA1\xC3\x87"},  // A surrogate: three.
      // Nothing acts on the terminal: controls, C1 controls, direction marks.
      {"a\x1B[2J\x07", kLinuxUtf8, "a\\x1B[2J\\x07"},
      {"a\x1B[2J\x07", kWindows, "a\\x1B[2J\\x07"},
      {"a\xC2\x9B"
       "2J",
       kLinuxUtf8, "a\\xC2\\x9B2J"},
      {"txt.\xE2\x80\xAE"
       "exe",
       kLinuxUtf8, "txt.\\xE2\\x80\\xAEexe"},
      {"\x7F", kLinuxUtf8, "\\x7F"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(printable_name(c.name, c.showing), c.shown) << printable(c.name);
  }
}

}  // namespace
}  // namespace adagious::console
