#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// A machine word as eight byte lanes (SWAR): what the vector code falls back
// on where the processor has no instruction for a step, to sum the lanes of
// a counter or gather their high bits into a mask of eight.
namespace adagious::scan::words {

constexpr std::uint64_t kLanes = 0x0101010101010101U;
constexpr std::uint64_t kHighBits = 0x8080808080808080U;
constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7FU;

// Eight bytes from memory as one word, the first byte lowest.
inline std::uint64_t load_word(const std::uint8_t* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
    word = __builtin_bswap64(word);
  }
  return word;
}

// The high bit of each lane of `word` that holds `value`, and no other.
constexpr std::uint64_t lanes_equal(std::uint64_t word, std::uint8_t value) {
  const std::uint64_t x = word ^ (kLanes * value);
  return ~(((x & kLowBits) + kLowBits) | x) & kHighBits;
}

// The high bits of lanes_equal() as bits 0-7, bit i for byte i.
constexpr std::uint64_t gathered(std::uint64_t high_bits) {
  return ((high_bits >> 7) * 0x0102040810204080U) >> 56;
}

// The sum of the eight byte lanes of `counters`.
constexpr std::uint64_t lane_sum(std::uint64_t counters) {
  constexpr std::uint64_t kEvenLanes = 0x00FF00FF00FF00FFU;
  const std::uint64_t pairs = (counters & kEvenLanes) + ((counters >> 8) & kEvenLanes);
  return (pairs * 0x0001000100010001U) >> 48;
}

}  // namespace adagious::scan::words
