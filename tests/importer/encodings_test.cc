#include "importer/encodings.h"

#include <fstream>
#include <optional>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "importer/code_page.h"
#include "importer/importer.h"
#include "platform/glyphs.h"
#include "quote_file.h"

namespace adagious::importer {
namespace {

// `text` in UTF-16, low byte first or high byte first, with or without the
// byte-order mark.
std::string utf16(std::u16string_view text, bool big_endian, bool mark) {
  // The mark is put in as an ordinary first code unit, so it gets the same byte order as the text:
  // FF FE with the low byte first, FE FF with the high byte first.
  std::string bytes;
  std::u16string units = mark ? u"\uFEFF" : u"";
  units += text;
  for (const char16_t unit : units) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    // U+0416 gives the bytes 16 04 with the low byte first and 04 16 with the high byte first.
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  }
  return bytes;
}

struct Case {
  const char* name;
  // A std::string and not a C string, since UTF-16 text and some 8-bit cases hold NULs.
  std::string bytes;
  Encoding from;
  std::string quotes;  // The file written.
  // The whole report, from the line that names the encoding to the closing counts, so one extra
  // warning fails the case.
  std::string report;
  std::optional<bool> big_endian = std::nullopt;  // As --from utf-16be or utf-16le tell.
};

std::string read_as(std::string_view how, std::string_view counted) {
  // The leading "t" is the file name that expect_imported gives to each input; the two must stay
  // the same.
  return "t: read as one quote a line in " + std::string(how) + ", " + std::string(counted) + "\n";
}

// Each case imported whole and in pieces of 1 and 3 bytes: the file written
// and the report.
void expect_imported(std::span<const Case> cases) {
  // One byte at a time splits each UTF-16 unit, UTF-8 sequence, byte-order mark and CR LF. Pieces
  // of three start at odd places in two-byte text. SIZE_MAX is more than any case holds, so the
  // input comes whole. The outcome must be the same for all three.
  for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, SIZE_MAX}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name + std::string(", in pieces of ") + std::to_string(piece));
      ImportOptions options;
      // Most cases leave the encoding to be recognised; the others tell it, as --from would.
      options.encoding = c.from;
      options.big_endian = c.big_endian;
      const Imported imported = import_quotes({{"t", c.bytes}}, options, piece);
      EXPECT_EQ(quote_file(imported.quotes), c.quotes);
      EXPECT_EQ(imported.report, c.report);
    }
  }
}

TEST(Encodings, EachIsToldAndReadAsItIs) {
  // The second line ends in a character past U+FFFF, which UTF-16 holds as a surrogate pair. The
  // report must name it as the one code point U+1F600, and the whole quote is dropped, not just
  // that character.
  const std::u16string_view text =
      u"Caf\u00e9 \u201cnoir\u201d\r\n\u00c5ngstr\u00f6m \U0001F600\r\n";
  // The accented letter has a byte of its own in the code page, 0x82, while the curly quotation
  // marks become plain ones.
  const std::string from_utf16 = "Caf\x82 \"noir\"\r\n";
  const std::string utf16_report =
      "t: line 2: warning: dropped: holds U+1F600, which code page 437 cannot show\n"
      "1 quote; 0 errors, 1 warning\n"
      "read 2 quotes, wrote 1, dropped 1\n";
  // The 8-bit cases differ in their telling bytes. In Windows-1252, 0x93, 0x94 and 0x85 are
  // quotation marks and an ellipsis, while in Latin-1 they are control codes. The byte 0xF8 is a
  // degree sign in code page 437 and a letter in Windows-1252; with nothing else to go by, code
  // page 437 is taken with a warning. Literals are split where a letter from a to f follows an
  // escape, since it would be read as another hex digit.
  const Case cases[] = {
      {"UTF-16 LE with its mark", utf16(text, false, true), Encoding::kRecognise, from_utf16,
       read_as("UTF-16 LE", "2 quotes") + utf16_report},
      {"UTF-16 BE with its mark", utf16(text, true, true), Encoding::kRecognise, from_utf16,
       read_as("UTF-16 BE", "2 quotes") + utf16_report},
      {"UTF-16 LE without a mark", utf16(text, false, false), Encoding::kRecognise, from_utf16,
       read_as("UTF-16 LE", "2 quotes") + utf16_report},
      {"UTF-16 BE without a mark", utf16(text, true, false), Encoding::kRecognise, from_utf16,
       read_as("UTF-16 BE", "2 quotes") + utf16_report},
      {"UTF-16 with a lone surrogate", utf16(u"ok\n\xD800x\n", false, true), Encoding::kRecognise,
       "ok\r\n",
       read_as("UTF-16 LE", "2 quotes") +
           "t: line 2: warning: dropped: holds bytes that are not UTF-16\n"
           "1 quote; 0 errors, 1 warning\n"
           "read 2 quotes, wrote 1, dropped 1\n"},
      {"Windows-1252 as Notepad saves it",
       "\x93"
       "Caf\xe9\x94 \x96 na\xefve\x85\r\nS\xe9"
       "ance \x80 5\r\n",
       Encoding::kRecognise,
       "\"Caf\x82\" - na\x8Bve...\r\nS\x82"
       "ance EUR 5\r\n",
       read_as("Windows-1252", "2 quotes") +
           "2 quotes; nothing found\nread 2 quotes, wrote 2, dropped 0\n"},
      {"Latin-1",
       "Gr\xfc\xdf"
       "e aus K\xf6ln\nd\xe9j\xe0 vu\n",
       Encoding::kRecognise,
       "Gr\x81\xE1"
       "e aus K\x94ln\r\nd\x82j\x85 vu\r\n",
       read_as("Latin-1", "2 quotes") +
           "2 quotes; nothing found\nread 2 quotes, wrote 2, dropped 0\n"},
      {"code page 437",
       "Gr\x81\xE1"
       "e aus K\x94ln\r\n",
       Encoding::kRecognise,
       "Gr\x81\xE1"
       "e aus K\x94ln\r\n",
       read_as("code page 437", "1 quote") +
           "1 quote; nothing found\nread 1 quote, wrote 1, dropped 0\n"},
      {"code page 437 or Windows-1252, undecided", "5 \xF8 off\n", Encoding::kRecognise,
       "5 \xF8 off\r\n",
       read_as("code page 437", "1 quote") +
           "t: warning: reads as well in code page 437 as in Windows-1252: read as code page "
           "437; --from windows-1252 reads it so\n"
           "1 quote; 0 errors, 1 warning\nread 1 quote, wrote 1, dropped 0\n"},
      {"UTF-8 with one byte that is not", "na\xc3\xafve\ncaf\xe9\n\xe2\x80\x94 ok\n",
       Encoding::kRecognise, "na\x8Bve\r\n-- ok\r\n",
       read_as("UTF-8", "3 quotes") +
           "t: line 2: warning: dropped: holds bytes that are not UTF-8\n"
           "2 quotes; 0 errors, 1 warning\nread 3 quotes, wrote 2, dropped 1\n"},
      {"UTF-8 with its mark",
       "\xEF\xBB\xBF"
       "caf\xc3\xa9\n",
       Encoding::kRecognise, "caf\x82\r\n",
       read_as("UTF-8", "1 quote") + "1 quote; nothing found\nread 1 quote, wrote 1, dropped 0\n"},
      {"Latin-1 told: its C1 bytes are control bytes", "\x93x\x94\n", Encoding::kLatin1, "x\r\n",
       read_as("Latin-1", "1 quote") +
           "t: line 1: warning: held control bytes, which were left out\n"
           "1 quote; 0 errors, 1 warning\nread 1 quote, wrote 1, dropped 0\n"},
      {"letters with marks, and signs that are control bytes in the code page",
       "\xc5\xaf \xc5\xa5 \xc5\x88 \xc4\x8f \xc4\xb1 \xc4\xb0 \xc5\x9f \xc4\x9f \xc4\x81\n"
       "\xc2\xb6 3\n\xc2\xa7 4\n",
       Encoding::kRecognise, "u t n d i I s g a\r\n",
       read_as("UTF-8", "3 quotes") +
           "t: line 2: warning: dropped: holds U+00B6, which code page 437 has only as the "
           "control byte 0x14, which a quote cannot hold\n"
           "t: line 3: warning: dropped: holds U+00A7, which code page 437 has only as the "
           "control byte 0x15, which a quote cannot hold\n"
           "1 quote; 0 errors, 2 warnings\nread 3 quotes, wrote 1, dropped 2\n"},
  };
  expect_imported(cases);
}

// UTF-16 without a mark in any script, told by its code units: the NULs of
// its ASCII characters and line ends on the high byte's side, no unit that
// no text holds, the high byte the one that varies less; where both orders
// read as well, low byte first and a word naming the --from for the other.
TEST(Encodings, Utf16WithoutAMarkIsToldInEveryScript) {
  // The second line has only characters that the code page holds, so one quote is written and
  // shows that the byte order was read rightly: a swap would garble both lines.
  const std::u16string_view cyrillic =
      u"\u0416\u0438\u0437\u043d\u044c \u043f\u0440\u0435\u043a\u0440\u0430\u0441\u043d\u0430!\r\n"
      u"\u00c9t\u00e9 2\r\n";
  const std::u16string_view greek =
      u"\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1 \u03ba\u03cc\u03c3\u03bc\u03b5\r\n"
      u"Caf\u00e9\r\n";
  // No NULs come from the Chinese characters themselves. The line ends and the "ok" are what give
  // the NULs on the high byte's side.
  const std::u16string_view chinese =
      u"\u4f60\u597d\uff0c\u4e16\u754c\u3002\r\n\u5929\u4e0b\u4e00\u5bb6\r\nok\r\n";
  // Fits reports where each quote not written gives exactly one warning and nothing else is warned
  // of. More than one quote must be read, since "quotes" is fixed after that number, and `wrote`
  // may not be above `read` or the unsigned difference wraps.
  const auto dropped = [](std::string_view lines, std::size_t read, std::size_t wrote) {
    const std::size_t warnings = read - wrote;
    return std::string(lines) + std::to_string(wrote) + (wrote == 1 ? " quote" : " quotes") +
           "; 0 errors, " + std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings") +
           "\nread " + std::to_string(read) + " quotes, wrote " + std::to_string(wrote) +
           ", dropped " + std::to_string(warnings) + "\n";
  };
  const std::string cyrillic_dropped =
      dropped("t: line 1: warning: dropped: holds U+0416, which code page 437 cannot show\n", 2, 1);
  const std::string chinese_dropped = dropped(
      "t: line 1: warning: dropped: holds U+4F60, which code page 437 cannot show\n"
      "t: line 2: warning: dropped: holds U+5929, which code page 437 cannot show\n",
      3, 1);
  // U+4100 U+0042 U+4300 U+0044 low byte first, or U+0041 U+4200 U+0043 U+4400 high byte
  // first: one line, no line end, as many NULs and high bytes either way.
  const std::string either_way("\0AB\0\0CD\0", 8);
  const std::string read_once = "read 1 quote, wrote 0, dropped 1\n";
  // Of the undecided bytes, reading low byte first stops at U+4100 at once, while reading high
  // byte first passes U+0041, the letter A, and stops at U+4200. Telling the order takes away the
  // warning about the other one, but a mark in the file outranks what was told. A single NUL in
  // 8-bit text does not make it UTF-16: it is left out as a control byte.
  const Case cases[] = {
      {"Cyrillic, low byte first", utf16(cyrillic, false, false), Encoding::kRecognise,
       "\x90t\x82 2\r\n", read_as("UTF-16 LE", "2 quotes") + cyrillic_dropped},
      {"Cyrillic, high byte first", utf16(cyrillic, true, false), Encoding::kRecognise,
       "\x90t\x82 2\r\n", read_as("UTF-16 BE", "2 quotes") + cyrillic_dropped},
      {"Greek, high byte first", utf16(greek, true, false), Encoding::kRecognise, "Caf\x82\r\n",
       read_as("UTF-16 BE", "2 quotes") +
           dropped("t: line 1: warning: dropped: holds U+039A, which code page 437 cannot show\n",
                   2, 1)},
      {"Chinese, low byte first", utf16(chinese, false, false), Encoding::kRecognise, "ok\r\n",
       read_as("UTF-16 LE", "3 quotes") + chinese_dropped},
      {"Chinese, high byte first", utf16(chinese, true, false), Encoding::kRecognise, "ok\r\n",
       read_as("UTF-16 BE", "3 quotes") + chinese_dropped},
      {"Chinese told as UTF-16", utf16(chinese, true, false), Encoding::kUtf16, "ok\r\n",
       read_as("UTF-16 BE", "3 quotes") + chinese_dropped},
      {"either byte order", either_way, Encoding::kRecognise, "",
       read_as("UTF-16 LE", "1 quote") +
           "t: warning: reads as well as UTF-16 BE as UTF-16 LE: read as UTF-16 LE; --from "
           "utf-16be reads it so\n"
           "t: line 1: warning: dropped: holds U+4100, which code page 437 cannot show\n"
           "0 quotes; 0 errors, 2 warnings\n" +
           read_once},
      {"either byte order, told high byte first", either_way, Encoding::kUtf16, "",
       read_as("UTF-16 BE", "1 quote") +
           "t: line 1: warning: dropped: holds U+4200, which code page 437 cannot show\n"
           "0 quotes; 0 errors, 1 warning\n" +
           read_once,
       true},
      {"told low byte first, a mark high byte first: the mark", utf16(u"ok\r\n", true, true),
       Encoding::kUtf16, "ok\r\n",
       read_as("UTF-16 BE", "1 quote") +
           "1 quote; nothing found\nread 1 quote, wrote 1, dropped 0\n",
       false},
      {"8-bit text with a NUL", std::string("caf\xe9\0 au lait\r\nna\xefve\r\n", 22),
       Encoding::kRecognise, "caf\x82 au lait\r\nna\x8Bve\r\n",
       read_as("Latin-1", "2 quotes") +
           "t: line 1: warning: held control bytes, which were left out\n"
           "2 quotes; 0 errors, 1 warning\nread 2 quotes, wrote 2, dropped 0\n"},
  };
  expect_imported(cases);
}

TEST(CodePage, CharactersGoToTheirByteOrAStandIn) {
  struct Row {
    char32_t code_point;
    std::optional<std::string> bytes;
  };
  const Row rows[] = {
      {U'a', "a"},      {0x00E9, "\x82"}, {0x00FC, "\x81"},       {0x00A3, "\x9C"},
      {0x00BD, "\xAB"}, {0x2500, "\xC4"}, {0x2588, "\xDB"},       {0x03C0, "\xE3"},
      {0x2018, "'"},    {0x2019, "'"},    {0x201D, "\""},         {0x2013, "-"},
      {0x2014, "--"},   {0x2026, "..."},  {0x00A0, " "},          {0xFEFF, ""},
      {0x00C0, "A"},    {0x2122, "(TM)"}, {0x4E2D, std::nullopt}, {0x263A, std::nullopt},
      {0x016F, "u"},    {0x0131, "i"},    {0x0130, "I"},          {0x0105, "a"},
      {0x011F, "g"},    {0x015F, "s"},    {0x0101, "a"},          {0x0109, "c"},
      {0x016D, "u"},    {0x0142, "l"},    {0x01C6, "dz"},         {0xFB01, "fi"},
      {0x00BE, "3/4"},  {0x01D6, "\x81"}, {0x00B6, std::nullopt}, {0x00A7, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<unsigned>(row.code_point));
    EXPECT_EQ(to_code_page_437(row.code_point), row.bytes);
  }
  // These are the characters that the mapping above refuses. Knowing their byte lets the report
  // say why a quote was dropped, as it does for U+00B6 and 0x14.
  EXPECT_EQ(control_glyph_byte(0x00B6), 0x14);
  EXPECT_EQ(control_glyph_byte(0x00A7), 0x15);
  EXPECT_EQ(control_glyph_byte(0x263A), 0x01);
  EXPECT_EQ(control_glyph_byte(0x2302), 0x7F);
  EXPECT_EQ(control_glyph_byte(U'A'), std::nullopt);
}

// Well-formed UTF-8 only: the shortest form, no code point past U+10FFFF
// and none of the UTF-16 surrogates, which stand for no character.
TEST(CodePage, TheDecoderTakesWellFormedUtf8Only) {
  struct Row {
    std::string bytes;
    std::optional<char32_t> code_point;
    std::size_t length;
  };
  // Malformed input has length 1 whatever its lead byte promises, so a caller steps over a single
  // byte and tries again at the next. The sequence ED A0 80 thus fails as a whole and is not
  // skipped as three bytes, which could swallow a good character after a bad lead byte.
  const Row rows[] = {
      {"a", U'a', 1},
      {"\xC3\xA9", 0x00E9, 2},
      {"\xE2\x80\x99", 0x2019, 3},
      {"\xED\x9F\xBF", 0xD7FF, 3},        // The last code point before the surrogates.
      {"\xED\xA0\x80", std::nullopt, 1},  // U+D800, the first surrogate.
      {"\xED\xBF\xBF", std::nullopt, 1},  // U+DFFF, the last one.
      {"\xEE\x80\x80", 0xE000, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"\xF4\x90\x80\x80", std::nullopt, 1},  // Past U+10FFFF.
      {"\xC0\xAF", std::nullopt, 1},          // '/' in two bytes.
      {"\xE0\x80\xAF", std::nullopt, 1},      // And in three.
      {"\x80", std::nullopt, 1},
      {"\xE2\x80", std::nullopt, 1},  // Cut short.
  };
  for (const Row& row : rows) {
    // The bytes are printed with escapes, as many rows are not readable text.
    SCOPED_TRACE(testing::PrintToString(row.bytes));
    const Decoded decoded = decode_utf8(row.bytes);
    EXPECT_EQ(decoded.code_point, row.code_point);
    EXPECT_EQ(decoded.length, row.length);
  }
  // A text with a surrogate in it is no UTF-8, so it is read as code page 437.
  EXPECT_FALSE(looks_like_utf8("caf\xC3\xA9 \xED\xA0\x80"));
  // Differs from the text above only in its last character: after the lead byte ED, a second byte
  // up to 9F is a character and one from A0 is a surrogate.
  EXPECT_TRUE(looks_like_utf8("caf\xC3\xA9 \xED\x9F\xBF"));
}

// Every Latin letter that the Unicode Character Database names as made
// from a letter with marks ("LATIN SMALL LETTER U WITH RING ABOVE") gets
// that letter, or its own byte where the code page has it.
TEST(CodePage, NoLatinLetterWithMarksIsDropped) {
  // The test leans on a file of the machine it runs on and is skipped where that is not installed.
  std::ifstream database("/usr/share/unicode/UnicodeData.txt");
  if (!database) {
    GTEST_SKIP() << "SKIP: needs /usr/share/unicode/UnicodeData.txt (unicode-data)";
  }
  // The whole name must match, so the letter has to stand alone. "LATIN SMALL LETTER AE" or "LATIN
  // SMALL LETTER SHARP S" does not match and is passed over, as no single base letter could be
  // expected for it.
  const std::regex letter_name("LATIN (CAPITAL|SMALL) LETTER ([A-Z])( WITH .*)?");
  std::size_t checked = 0;
  for (std::string line; std::getline(database, line);) {
    // Fields are parted by semicolons and read in order: the code point in hex comes first and the
    // name second.
    std::stringstream fields(line);
    std::string code, name, category;
    std::getline(fields, code, ';');
    std::getline(fields, name, ';');
    std::getline(fields, category, ';');
    const auto point = static_cast<char32_t>(std::stoul(code, nullptr, 16));
    std::smatch match;
    // The first range runs from the accented capitals of Latin-1 to the end of Latin Extended-B,
    // the second is Latin Extended Additional. Plain ASCII letters lie below both.
    const bool latin_block =
        (point >= 0x00C0 && point <= 0x024F) || (point >= 0x1E00 && point <= 0x1EFF);
    if (!latin_block || !std::regex_match(name, match, letter_name)) {
      continue;
    }
    // The name spells the base letter as a capital for small letters too. Setting bit 0x20 makes
    // it small: U, 0x55, becomes u, 0x75.
    const char letter =
        match[1] == "CAPITAL" ? match[2].str()[0] : static_cast<char>(match[2].str()[0] | 0x20);
    SCOPED_TRACE(name);
    const std::optional<std::string> bytes = to_code_page_437(point);
    ASSERT_TRUE(bytes && !bytes->empty());
    const auto first = static_cast<std::uint8_t>((*bytes)[0]);
    if (bytes->size() != 1 || platform::glyph_utf16(first) != point) {  // Not its own glyph.
      EXPECT_EQ(platform::glyph_ascii(first), letter);
    }
    ++checked;
  }
  // Without a lower bound the test would pass with nothing checked, for instance if the pattern
  // stopped matching the names.
  EXPECT_GT(checked, 500U);
}

}  // namespace
}  // namespace adagious::importer
