#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace adagious::quote {

// The seconds since midnight as a single: ((h*60 + m)*60 + s)*100 + c,
// divided by 100 and rounded to the nearest single. 12:00:00.00 gives
// 43200.0; 23:59:59.99 gives 86399.9921875.
float time_of_day_value(const platform::TimeOfDay& time);

// A 24-bit linear congruential generator:
//   S <- (S * 0xFD43FD + 0xC39EC3) mod 2^24, result S / 2^24.
// From the initial state 0x050000 the first draw gives the state 0xB49EC3
// and the result 0.7055475.
class Generator {
 public:
  static constexpr std::uint32_t kInitialState = 0x050000;

  // Replaces the middle and high bytes of the state with w2 XOR w3, the two
  // upper 16-bit words of the double's bit pattern; the low byte stays.
  // 43200.0 (0x40E5180000000000) gives 0x1800 ^ 0x40E5 = 0x58E5, so the
  // initial state becomes 0x58E500.
  void seed(double value);
  // Advances the state, then returns it divided by 2^24: 0 <= result < 1.
  float draw();

  std::uint32_t state() const { return state_; }

 private:
  std::uint32_t state_ = kInitialState;
};

}  // namespace adagious::quote
