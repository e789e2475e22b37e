#pragma once

#include <cstdint>

namespace adagious::platform {

// The first byte in [begin, end) that is CR, LF, NUL or Ctrl-Z (the bytes
// that steer line reading), or `end` when there is none. Scans 16 bytes at a
// time with SSE2 where the processor has it.
const std::uint8_t* find_line_byte(const std::uint8_t* begin, const std::uint8_t* end);

// The same, one byte at a time: what processors without SSE2 run.
const std::uint8_t* find_line_byte_portable(const std::uint8_t* begin, const std::uint8_t* end);

}  // namespace adagious::platform
