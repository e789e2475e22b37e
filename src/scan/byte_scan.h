#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/block_summary.h"

namespace adagious::scan {

// The ways the scans below can work, fastest first: 32 bytes at a time
// (AVX2), or the portable code: 16 bytes at a time in the compiler's vector
// extensions (SSE2 on x86-64, NEON on ARM64). The fastest the processor has
// is taken, unless the environment variable ADAGIOUS_SCAN names the
// portable one ("portable") when the program starts.
enum class ScanPath : std::uint8_t { kAvx2, kPortable };
ScanPath scan_path();
// Makes every scan take `path` from here on, or the fastest the processor
// has where it lacks that one; returns the path taken. For tests, which run
// each path in turn; not to be called while another thread scans.
ScanPath use_scan_path(ScanPath path);

// The first byte in [begin, end) that is CR, LF, NUL or Ctrl-Z (the bytes
// that steer line reading), or `end` when there is none. Scans 32 bytes at a
// time with AVX2 where the processor has it.
const std::uint8_t* find_line_byte(const std::uint8_t* begin, const std::uint8_t* end);

// Where the line bytes stand in a block of 64: bit i is set for byte i.
// (NUL bytes never decide where a line ends, so the counter needs no mask.)
struct LineByteMasks {
  std::uint64_t carriage_returns = 0;
  std::uint64_t line_feeds = 0;
  std::uint64_t ctrl_zs = 0;
};

// Classifies `count` blocks of 64 bytes from `data` into `masks`.
// REQUIRES: 64 * count readable bytes at `data`.
void classify_blocks(const std::uint8_t* data, std::size_t count, LineByteMasks* masks);
void classify_blocks_portable(const std::uint8_t* data, std::size_t count, LineByteMasks* masks);

// The summaries of whole blocks are in block_summary.h.

// The last `line_end` (a CR or an LF) in [begin, end), or null when there
// is none.
const std::uint8_t* find_last_line_end(const std::uint8_t* begin, const std::uint8_t* end,
                                       std::uint8_t line_end);
// The n-th `line_end` (a CR or an LF; n from 1) in [begin, end), or null
// when there are fewer.
const std::uint8_t* find_nth_line_end(const std::uint8_t* begin, const std::uint8_t* end,
                                      std::uint8_t line_end, std::uint64_t n);

// What the bytes of one line of text are, as a check of how a caller's
// screen shows it needs to know.
struct TextBytes {
  bool special = false;        // A byte under 0x20 or over 0x7F, or an '@'.
  bool leading_blank = false;  // A blank (0x20) first.
  bool doubled_blank = false;  // Two blanks together.
  bool operator==(const TextBytes&) const = default;
};
// Classifies the `size` bytes at `text` and writes them to `upper`
// upper-cased: a-z as A-Z, every other byte as it is. 32 bytes at a time
// with AVX2 where the processor has it.
// REQUIRES: room at `upper` for kTextSlack bytes more than `size`, which
// may be written to.
constexpr std::size_t kTextSlack = 32;
TextBytes classify_text(const std::uint8_t* text, std::size_t size, std::uint8_t* upper);
TextBytes classify_text_portable(const std::uint8_t* text, std::size_t size, std::uint8_t* upper);

// The same, 16 bytes at a time: what processors without AVX2 run.
const std::uint8_t* find_line_byte_portable(const std::uint8_t* begin, const std::uint8_t* end);

}  // namespace adagious::scan
