#include "importer/clean_quote.h"

#include <string>

#include <gtest/gtest.h>

namespace adagious::importer {
namespace {

// Printable text is taken a machine word at a time: a byte that needs
// cleaning is found at every place in a word and in the bytes after the
// last whole word.
TEST(CleanQuote, EveryByteThatNeedsCleaningIsFoundWhereverItStands) {
  struct Row {
    char byte;
    bool kept;
  };
  const Row rows[] = {
      {'\x01', false}, {'\x1F', false}, {'\x7F', false}, {'\x80', true},
      {'\xFF', true},  {' ', true},     {'~', true},
  };
  const std::string text = "abcdefghijklmnopqrs";  // Two words and three bytes.
  for (const Row& row : rows) {
    for (std::size_t at = 1; at + 1 < text.size(); ++at) {
      SCOPED_TRACE(testing::Message()
                   << static_cast<int>(static_cast<unsigned char>(row.byte)) << " at " << at);
      std::string raw = text;
      raw.insert(at, 1, row.byte);
      Cleaned cleaned;
      clean_quote(raw, {Encoding::kCodePage437, false, false}, cleaned);
      EXPECT_EQ(cleaned.text, row.kept ? raw : text);
      EXPECT_EQ(cleaned.controls_dropped, !row.kept);
    }
  }
}

TEST(CleanQuote, PrintableTextLosesOnlyItsOuterBlanksAndCodes) {
  struct Row {
    std::string raw;
    std::string text;
    bool codes_dropped;
  };
  const Row rows[] = {
      {"  two  blanks kept inside  ", "two  blanks kept inside", false},
      {"        ", "", false},
      {"@CLS@ cleared ", "cleared", true},
      {"mail me @ home", "mail me @ home", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.raw);
    Cleaned cleaned;
    clean_quote(row.raw, {Encoding::kUtf8, false, false}, cleaned);
    EXPECT_EQ(cleaned.text, row.text);
    EXPECT_EQ(cleaned.codes_dropped, row.codes_dropped);
    EXPECT_FALSE(cleaned.controls_dropped);
  }
}

// A text with a character past ASCII is cleaned a run at a time: the runs
// keep their blanks but where a fortune's joined lines squeeze them.
TEST(CleanQuote, BlanksInsideTextWithStandInsStayButWhereSqueezed) {
  const std::string raw = "  caf\xC3\xA9  au   lait \xE2\x80\x94 ok  ";
  Cleaned cleaned;
  clean_quote(raw, {Encoding::kUtf8, false, false}, cleaned);
  EXPECT_EQ(cleaned.text, "caf\x82  au   lait -- ok");
  clean_quote(raw, {Encoding::kUtf8, true, false}, cleaned);
  EXPECT_EQ(cleaned.text, "caf\x82 au lait -- ok");
}

}  // namespace
}  // namespace adagious::importer
