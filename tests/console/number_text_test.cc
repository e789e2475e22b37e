/*
 * Pins the exact text number_text gives for reals and for 16 and 32 bit integers: a blank or a
 * minus sign, the digits, then a blank.
 */
#include "console/number_text.h"

#include <gtest/gtest.h>

namespace adagious::console {
namespace {

TEST(NumberText, Reals) {
  struct Case {
    float value;
    const char* text;
  };
  // Seven digits decide the form: 9999999 prints whole but 10000000 needs an exponent, and
  // .0000001 has seven decimals where 0.00000015 would need eight. 99999997952 rounds up at the
  // seventh digit and carries to 1E+11.
  const Case cases[] = {
      {5.0F, " 5 "},
      {10.0F, " 10 "},
      {1000000.0F, " 1000000 "},
      {9999999.0F, " 9999999 "},
      {10000000.0F, " 1E+07 "},
      {12345678.0F, " 1.234568E+07 "},
      {16777216.0F, " 1.677722E+07 "},
      {2.5F, " 2.5 "},
      {0.5F, " .5 "},
      {0.1F, " .1 "},
      {0.0000001F, " .0000001 "},
      {0.00000015F, " 1.5E-07 "},
      {0.0F, " 0 "},
      {-0.0F, " 0 "},
      {-3.0F, "-3 "},
      {-2.5F, "-2.5 "},
      {0.01F, " .01 "},  // 9.9999997764...E-03: seven nines carry.
      {99999997952.0F, " 1E+11 "},
      {123.456F, " 123.456 "},
      {1.0e20F, " 1E+20 "},
      {3.0e-30F, " 3E-30 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(number_text(c.value), c.text);
  }
}

TEST(NumberText, Integers) {
  EXPECT_EQ(number_text(static_cast<std::int16_t>(5)), " 5 ");
  EXPECT_EQ(number_text(static_cast<std::int16_t>(-3)), "-3 ");
  EXPECT_EQ(number_text(static_cast<std::int16_t>(0)), " 0 ");
  EXPECT_EQ(number_text(static_cast<std::int16_t>(-32768)), "-32768 ");
  EXPECT_EQ(number_text(static_cast<std::int32_t>(10000)), " 10000 ");
  // Written as a subtraction because 2147483648 does not fit a 32 bit int before the minus sign
  // applies.
  EXPECT_EQ(number_text(static_cast<std::int32_t>(-2147483647 - 1)), "-2147483648 ");
}

}  // namespace
}  // namespace adagious::console
