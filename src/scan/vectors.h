#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scan/words.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__ARM_NEON) && defined(__aarch64__)
#include <arm_neon.h>
#endif

// Sixteen bytes at a time in the compiler's vector extensions, which become
// SSE2 on every x86-64 and NEON on ARM64 (and word code on a host with
// neither): what the portable scans work with. Only the step from lanes to
// bits has no such extension: it is the processor's own there.
namespace adagious::scan::vectors {

using Bytes = std::uint8_t __attribute__((vector_size(16)));
constexpr std::size_t kWidth = sizeof(Bytes);

inline Bytes load(const std::uint8_t* at) {
  Bytes bytes;
  std::memcpy(&bytes, at, sizeof bytes);
  return bytes;
}

// All ones in each lane of `bytes` that holds `value`, zero in the others.
inline Bytes lanes_equal(Bytes bytes, std::uint8_t value) {
  return std::bit_cast<Bytes>(bytes == value);
}

// Whether any lane of `bytes` is not zero.
inline bool any(Bytes bytes) {
  std::uint64_t halves[2];
  std::memcpy(halves, &bytes, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

// The lanes of `lanes` (each all ones or zero) as bits, kBitsPerLane for
// each, lane 0 lowest: one a lane with SSE2, four with NEON (the narrowing
// shift that stands in for a move mask there).
#if defined(__SSE2__)
constexpr unsigned kBitsPerLane = 1;
inline std::uint64_t lane_bits(Bytes lanes) {
  return static_cast<std::uint16_t>(_mm_movemask_epi8(std::bit_cast<__m128i>(lanes)));
}
#elif defined(__ARM_NEON) && defined(__aarch64__)
constexpr unsigned kBitsPerLane = 4;
inline std::uint64_t lane_bits(Bytes lanes) {
  const uint8x8_t nibbles = vshrn_n_u16(vreinterpretq_u16_u8(std::bit_cast<uint8x16_t>(lanes)), 4);
  return vget_lane_u64(vreinterpret_u64_u8(nibbles), 0);
}
#else
constexpr unsigned kBitsPerLane = 1;
inline std::uint64_t lane_bits(Bytes lanes) {
  std::uint8_t bytes[kWidth];
  std::memcpy(bytes, &lanes, sizeof bytes);
  return words::gathered(words::load_word(bytes) & words::kHighBits) |
         words::gathered(words::load_word(bytes + 8) & words::kHighBits) << 8;
}
#endif

// The first and the last lane of `lanes` that is all ones.
// REQUIRES: any(lanes).
inline std::size_t first_lane(Bytes lanes) {
  return static_cast<std::size_t>(std::countr_zero(lane_bits(lanes))) / kBitsPerLane;
}
inline std::size_t last_lane(Bytes lanes) {
  return static_cast<std::size_t>(63 - std::countl_zero(lane_bits(lanes))) / kBitsPerLane;
}

// The lanes of the four vectors of a 64-byte block (each lane all ones or
// zero) as one bit a byte, bit i for byte i of the block.
inline std::uint64_t block_bits(Bytes first, Bytes second, Bytes third, Bytes fourth) {
#if defined(__ARM_NEON) && defined(__aarch64__)
  // Each lane keeps its bit of a byte; three pairwise sums gather the
  // bytes of eight lanes into one.
  constexpr Bytes kBitOfLane = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
  const auto bit_of = [&](Bytes lanes) { return std::bit_cast<uint8x16_t>(lanes & kBitOfLane); };
  const uint8x16_t halves = vpaddq_u8(bit_of(first), bit_of(second));
  const uint8x16_t quarters = vpaddq_u8(halves, vpaddq_u8(bit_of(third), bit_of(fourth)));
  return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(quarters, quarters)), 0);
#else
  return lane_bits(first) | lane_bits(second) << 16 | lane_bits(third) << 32 |
         lane_bits(fourth) << 48;
#endif
}

// The sum of the sixteen byte lanes of `counters`.
inline std::uint64_t lane_sum(Bytes counters) {
  std::uint64_t halves[2];
  std::memcpy(halves, &counters, sizeof halves);
  return words::lane_sum(halves[0]) + words::lane_sum(halves[1]);
}

// Counts the line ends of `count` blocks of 64 bytes: `step` gives, for the
// 16 bytes at a byte offset, all ones in the lanes that hold a line end.
// Each adds one to its byte lane of a counter, summed up before any lane
// can pass 255.
template <typename Step>
std::uint64_t count_lanes(std::size_t count, Step step) {
  constexpr std::size_t kMostSteps = 255;
  const std::size_t steps = 64 / kWidth * count;
  std::uint64_t line_ends = 0;
  for (std::size_t first = 0; first < steps; first += kMostSteps) {
    const std::size_t last = std::min(steps, first + kMostSteps);
    Bytes counters{};
    for (std::size_t i = first; i < last; ++i) {
      counters -= step(kWidth * i);  // All ones is minus one.
    }
    line_ends += lane_sum(counters);
  }
  return line_ends;
}

}  // namespace adagious::scan::vectors
