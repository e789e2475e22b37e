#include "display/display_facts.h"

#include <string>

#include <gtest/gtest.h>

namespace adagious::display {
namespace {

// The codes a bulletin uses take no column; anything else, a code that is
// malformed or unknown too, shows as text.
TEST(DisplayFacts, WidthLeavesOutTheCodesOnly) {
  struct Case {
    std::string text;
    std::size_t width;
  };
  const Case cases[] = {
      {"", 0},
      {"plain", 5},
      {"@X0Fwhite@X07grey", 9},
      {"@CLS@@PAUSE@@MOREOFF@@BREAKON@", 0},
      {"@X0", 3},       // Cut short: text.
      {"@XZ1", 4},      // Not hexadecimal: text.
      {"@FOO@", 5},     // Unknown: text.
      {"@@X1F@", 2},    // An at sign, a code, an at sign.
      {"\xC4\xC4", 2},  // Code page 437 bytes, one column each.
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(display_width(c.text), c.width);
    EXPECT_EQ(framed_width(c.text), c.width + kQuoteFrameColumns);
  }
  // The frame is what the bulletin writes around the quote.
  EXPECT_EQ(display_width(std::string(kQuoteOpen) + std::string(kQuoteClose)), kQuoteFrameColumns);
}

}  // namespace
}  // namespace adagious::display
