/*
 * Pins the random generator and the time-of-day value that seeds it to exact bit patterns, since
 * any drift in either would change which number is drawn.
 */
#include "quote/generator.h"

#include <bit>

#include <gtest/gtest.h>

namespace adagious::quote {
namespace {

TEST(Generator, DrawsFromTheInitialState) {
  constexpr std::uint32_t kStates[] = {0xB49EC3, 0x888E7A, 0x945B55, 0x4A20C4, 0x4D4C77};
  constexpr float kResults[] = {0.7055475F, 0.5334240F, 0.5795186F, 0.2895625F, 0.3019480F};
  Generator generator;
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const float result = generator.draw();
    EXPECT_EQ(generator.state(), kStates[i]);
    EXPECT_NEAR(result, kResults[i], 0.5e-7);
    // A 24-bit state fits a float exactly and 16777216 is 2^24, so this division does not round
    // and equality is fair.
    EXPECT_EQ(result, static_cast<float>(kStates[i]) / 16777216.0F);
  }
}

TEST(Generator, SeedingReplacesMiddleAndHighBytes) {
  struct Case {
    double seed;
    std::uint32_t seeded;
    std::uint32_t drawn;
  };
  // As a double, 43200.0 has the upper half 0x40E51800, and 0x40E5 xor 0x1800 is 0x58E5.
  constexpr Case kCases[] = {
      {43200.0, 0x58E500, 0x8CEFC3},
      {0.0, 0x000000, 0xC39EC3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.seed);
    Generator generator;
    generator.seed(c.seed);
    EXPECT_EQ(generator.state(), c.seeded);
    generator.draw();
    EXPECT_EQ(generator.state(), c.drawn);
    EXPECT_EQ(generator.state() & 0xFF, 0xC3U);
  }
  // Singles that differ only in their lowest three fraction bits seed alike.
  Generator a;
  Generator b;
  // A single has 23 fraction bits, a double's upper half 20, so the last three fall outside it.
  a.seed(static_cast<double>(std::bit_cast<float>(0x4728C000U)));
  b.seed(static_cast<double>(std::bit_cast<float>(0x4728C007U)));
  EXPECT_EQ(a.state(), b.state());
}

TEST(TimeOfDay, ValuesAreRoundedSingles) {
  struct Case {
    platform::TimeOfDay time;
    std::uint32_t bits;
  };
  // 23:59:59.99 is 86399.99; singles there are 1/128 apart, so it becomes 86399.9921875.
  constexpr Case kCases[] = {
      {{12, 0, 0, 0}, 0x4728C000},
      {{9, 30, 15, 25}, 0x4705A740},
      {{23, 59, 59, 99}, 0x47A8BFFF},
      {{0, 0, 0, 0}, 0x00000000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.bits);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(time_of_day_value(c.time)), c.bits);
  }
}

}  // namespace
}  // namespace adagious::quote
