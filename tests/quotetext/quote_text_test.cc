#include "quotetext/quote_text.h"

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "qotd_reader.h"

namespace adagious::quotetext {
namespace {

using namespace std::string_literals;

TEST(ShownText, CodesLeftOutBlanksAsAScreenShowsThem) {
  struct Case {
    std::string line;
    std::string shown;
  };
  const Case cases[] = {
      {"@X1FBold@X07 and plain", "Bold and plain"},
      {"@CLS@Cleared@PAUSE@ then@MOREOFF@@BREAKON@ on", "Cleared then on"},
      // What is no code stays: unknown, malformed, a lone @.
      {"@FOO@ @X1 @XZ1 a@b", "@FOO@ @X1 @XZ1 a@b"},
      // NUL and 0xFF show as blanks; runs of blanks are one, none at the ends.
      {"  a\0\0b\xFF\xFF  c  "s, "a b c"},
      {"@X0F   ", ""},
      {"", ""},
      // Code page 437 bytes and control bytes stay as they are.
      {"\xDA\xC4\xBF caf\x82 \x01\x1B", "\xDA\xC4\xBF caf\x82 \x01\x1B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(shown_text(c.line), c.shown);
  }
}

TEST(WrapWords, LinesBreakAtBlanksAndLongWordsFillLines) {
  struct Case {
    std::string text;
    std::size_t width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"one two three", 13, {"one two three"}},
      {"one two three", 12, {"one two", "three"}},
      {"one two three", 7, {"one two", "three"}},
      {"one two three", 6, {"one", "two", "three"}},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"ab cdefghij k", 4, {"ab", "cdef", "ghij", "k"}},
      {"", 10, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " in " + std::to_string(c.width));
    EXPECT_EQ(wrap_words(c.text, c.width), c.lines);
  }
}

TEST(InCharacterSet, GlyphsInUtf8OrAsciiStandIns) {
  const std::string text = "caf\x82 \xDA\xC4\xBF \x01\x1B\x7F \xB1 \xE3";
  EXPECT_EQ(in_character_set(text, CharacterSet::kUtf8),
            "caf\u00E9 \u250C\u2500\u2510 \u263A\u2190\u2302 \u2592 \u03C0");
  EXPECT_EQ(in_character_set(text, CharacterSet::kAscii), "cafe +-+ *** # *");
}

// The reply as a client reads it: the protocol's rules kept, and the lines
// it shows.
std::vector<std::string> client_lines(const std::string& reply) {
  const testkit::QotdReading reading = testkit::read_qotd_reply(reply);
  EXPECT_EQ(reading.fault, "");
  return reading.lines;
}

TEST(ServiceReply, AShortQuoteInLinesOfPrintableAscii) {
  const std::string reply = service_reply(
      "@X0E\"Stay hungry.\"@X07 \xC4\xC4 an old saying, heard at the caf\x82 and the "
      "train station and the corner shop\x00\x00\xFF and everywhere else"s);
  EXPECT_EQ(reply,
            "\"Stay hungry.\" -- an old saying, heard at the cafe and the train station\r\n"
            "and the corner shop and everywhere else\r\n");
  EXPECT_EQ(client_lines(reply),
            (std::vector<std::string>{
                "\"Stay hungry.\" -- an old saying, heard at the cafe and the train station",
                "and the corner shop and everywhere else"}));
}

TEST(ServiceReply, ALongQuoteCutAfterTheLastWordThatFits) {
  // Glyphs, codes, NULs and 613 characters shown: a first line of five
  // words after the glyphs, six lines of seven, and the word that still
  // fits with the mark, 505 bytes in all.
  std::string line = "@X1F\xDA\xC4\xBF Caf\x82 \x00\x00ol\x94!@PAUSE@"s;
  for (int word = 0; word < 60; ++word) {
    line += " abcdefghi";
  }
  const std::string seven = "abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi";
  std::string expected = "+-+ Cafe olo! abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi\r\n";
  for (int row = 0; row < 6; ++row) {
    expected += seven + "\r\n";
  }
  expected += "abcdefghi...\r\n";
  const std::string reply = service_reply(line);
  EXPECT_EQ(reply, expected);
  EXPECT_EQ(reply.size(), 505U);
  EXPECT_EQ(client_lines(reply).size(), 8U);
}

TEST(ServiceReply, EdgesOfTheLimit) {
  struct Case {
    const char* what;
    std::string line;
    std::string reply;
  };
  const std::string x72(72, 'x');
  const std::string words_of_ten = [] {
    // 46 words of nine and a blank: 459 characters, in lines of seven
    // words (69 characters) and a last of four: 6 * 71 + 41 = 467 bytes.
    std::string text;
    for (int word = 0; word < 46; ++word) {
      text += word == 0 ? "" : " ";
      text += "abcdefghi";
    }
    return text;
  }();
  std::string whole;
  for (int row = 0; row < 6; ++row) {
    whole += "abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi\r\n";
  }
  whole += "abcdefghi abcdefghi abcdefghi abcdefghi\r\n";
  const Case cases[] = {
      {"an empty quote is an empty line", "", "\r\n"},
      {"codes alone show nothing", "@X0F@CLS@", "\r\n"},
      {"a quote under the limit goes whole", words_of_ten, whole},
      // One word of 600: no blank to cut at, so the lines it fills, and the
      // mark on a line of its own.
      {"a word longer than the limit", std::string(600, 'x'),
       x72 + "\r\n" + x72 + "\r\n" + x72 + "\r\n" + x72 + "\r\n" + x72 + "\r\n" + x72 + "\r\n" +
           "...\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string reply = service_reply(c.line);
    EXPECT_EQ(reply, c.reply);
    client_lines(reply);
  }
}

TEST(ServiceReply, AnyLineGivesAReplyTheClientReads) {
  // Lines of any bytes and lengths, codes and blanks among them: each reply
  // keeps the protocol's rules. A fixed sequence, so that a failure repeats.
  std::uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1103515245U + 12345U;
    return (state >> 16) & 0x7FFFU;
  };
  constexpr std::string_view kPieces[] = {"@X1F", "@CLS@", "@PAUSE@", " ", "  ", "@", "word"};
  for (int round = 0; round < 2000; ++round) {
    std::string line;
    const std::uint32_t length = next() % 1500;
    while (line.size() < length) {
      if (next() % 4 == 0) {
        line += kPieces[next() % std::size(kPieces)];
      } else {
        line += static_cast<char>(next() & 0xFFU);
      }
    }
    SCOPED_TRACE(round);
    const std::string reply = service_reply(line);
    EXPECT_EQ(testkit::read_qotd_reply(reply).fault, "");
    EXPECT_LE(reply.size(), kServiceLimit);
  }
}

}  // namespace
}  // namespace adagious::quotetext
