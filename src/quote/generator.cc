#include "quote/generator.h"

#include <bit>

namespace adagious::quote {

namespace {

constexpr std::uint64_t kMultiplier = 0xFD43FD;
constexpr std::uint64_t kIncrement = 0xC39EC3;
constexpr std::uint32_t kStateMask = 0xFFFFFF;
constexpr float kDivisor = 16777216.0F;

}  // namespace

float time_of_day_value(const platform::TimeOfDay& time) {
  const std::int32_t hundredths =
      ((time.hours * 60 + time.minutes) * 60 + time.seconds) * 100 + time.hundredths;
  // The quotient in double, rounded once to single, gives the same bits as a
  // single correct rounding of t/100 for every t of a day.
  return static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

void Generator::seed(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto w2 = static_cast<std::uint32_t>((bits >> 32) & 0xFFFF);
  const auto w3 = static_cast<std::uint32_t>(bits >> 48);
  const std::uint32_t word = w2 ^ w3;
  state_ = (state_ & 0xFF) | (word << 8);
}

float Generator::draw() {
  state_ = static_cast<std::uint32_t>((state_ * kMultiplier + kIncrement) & kStateMask);
  // Exact: the state has at most 24 significant bits.
  return static_cast<float>(state_) / kDivisor;
}

}  // namespace adagious::quote
