/*
 * Pins how a quote too wide for a caller's screen is cut into lines, and that a bulletin written
 * in that layout differs from the plain one in its quote line alone. One test runs a table of
 * quotes through wrapped_quote_lines and measures each line. The other writes the same quote in
 * both layouts to a file system in memory and edits the plain result into the expected one.
 */
#include "bulletin/wrapped_quote.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bulletin/bulletin.h"
#include "display/display_facts.h"
#include "memory_file_system.h"

namespace adagious::bulletin {
namespace {

std::string repeated(std::string_view word, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) {
    if (i != 0) {
      text += ' ';
    }
    text += word;
  }
  return text;
}

TEST(WrappedQuote, LinesOfAtMostEightyColumns) {
  const std::string open = " @X03'@X0F";
  const std::string close = "@X03'";
  struct Case {
    std::string name;
    std::string quote;
    std::vector<std::string> lines;
  };
  // Each line has room for 77 columns of quote: the opening blank and apostrophe take two, as does
  // the indent of later lines, and the closing apostrophe takes one. So of 20 four-letter words 15
  // go on the first line (15 * 4 + 14 = 74; a sixteenth would make 79), and the 14 columns of "--
  // Some Author" get 63 blanks in front.
  const Case cases[] = {
      {"a quote that fits", "quote 6", {open + "quote 6" + close}},
      {"77 columns fit", std::string(77, 'q'), {open + std::string(77, 'q') + close}},
      {"78 columns of one word are cut",
       std::string(78, 'q'),
       {open + std::string(77, 'q'), "  q" + close}},
      {"words break at blanks",
       repeated("aaaa", 20),
       {open + repeated("aaaa", 15), "  " + repeated("aaaa", 5) + close}},
      {"a word wider than a line is cut",
       std::string(200, 'w'),
       {open + std::string(77, 'w'), "  " + std::string(77, 'w'),
        "  " + std::string(46, 'w') + close}},
      {"an attribution on a line of its own, right-aligned",
       std::string(70, 'x') + " yyyy zzzz -- Some Author",
       {open + std::string(70, 'x') + " yyyy", "  zzzz",
        "  " + std::string(63, ' ') + "-- Some Author" + close}},
      {"codes take no columns and go on over a break",
       "@X0C" + std::string(76, 'r') + " @X0Eyy",
       {open + "@X0C" + std::string(76, 'r'), "  @X0Eyy" + close}},
      {"a dash pair at the start is no attribution",
       " -- " + std::string(80, 'a'),
       {open + " --", "  " + std::string(77, 'a'), "  aaa" + close}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> lines = wrapped_quote_lines(c.quote);
    EXPECT_EQ(lines, c.lines);
    for (const std::string& line : lines) {
      EXPECT_LE(display::display_width(line), 80U) << line;
    }
  }
}

TEST(WrappedQuote, TheLinesAfterTheQuoteMoveDown) {
  testkit::MemoryFileSystem file_system;
  textfile::Channels files(file_system);
  const std::string quote = repeated("aaaa", 20);
  write_bulletin(files, {"", "", "", "PLAIN.BBS"}, quote);
  write_bulletin(files, {"", "", "", "DAILY.BBS"}, quote, QuoteLayout::kWrapped);
  // The plain bulletin, its quote line in two.
  std::string expected = file_system.contents("/work/PLAIN.BBS");
  const std::string one_line = " @X03'@X0F" + quote + "@X03'\r\n";
  // A search that finds nothing must stop the test here: replace() throws std::out_of_range when
  // its position is npos.
  ASSERT_NE(expected.find(one_line), std::string::npos);
  expected.replace(
      expected.find(one_line), one_line.size(),
      " @X03'@X0F" + repeated("aaaa", 15) + "\r\n  " + repeated("aaaa", 5) + "@X03'\r\n");
  EXPECT_EQ(file_system.contents("/work/DAILY.BBS"), expected);
  // A quote that fits is the bulletin of always.
  const auto plain = bulletin_lines({"a", "b", "c", "X.BBS"}, "short");
  EXPECT_EQ(bulletin_lines({"a", "b", "c", "X.BBS"}, "short", QuoteLayout::kWrapped),
            std::vector<std::string>(plain.begin(), plain.end()));
}

}  // namespace
}  // namespace adagious::bulletin
