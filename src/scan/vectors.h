#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scan/words.h"

// Sixteen bytes at a time in the compiler's vector extensions, which become
// SSE2 on every x86-64 and NEON on ARM64 (and word code on a host with
// neither): what the portable scans count whole blocks with.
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
