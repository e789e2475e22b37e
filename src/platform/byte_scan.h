#pragma once

#include <cstddef>
#include <cstdint>

namespace adagious::platform {

// The first byte in [begin, end) that is CR, LF, NUL or Ctrl-Z (the bytes
// that steer line reading), or `end` when there is none. Scans 16 bytes at a
// time with SSE2 where the processor has it.
const std::uint8_t* find_line_byte(const std::uint8_t* begin, const std::uint8_t* end);

// Where the line bytes stand in a block of 64: bit i is set for byte i.
struct LineByteMasks {
  std::uint64_t carriage_returns = 0;
  std::uint64_t line_feeds = 0;
  std::uint64_t others = 0;  // NUL and Ctrl-Z.
};

// Classifies `count` blocks of 64 bytes from `data` into `masks`.
// REQUIRES: 64 * count readable bytes at `data`.
void classify_blocks(const std::uint8_t* data, std::size_t count, LineByteMasks* masks);
void classify_blocks_portable(const std::uint8_t* data, std::size_t count, LineByteMasks* masks);

// The same, one byte at a time: what processors without SSE2 run.
const std::uint8_t* find_line_byte_portable(const std::uint8_t* begin, const std::uint8_t* end);

}  // namespace adagious::platform
