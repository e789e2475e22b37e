#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "scan/byte_scan.h"

namespace adagious::scan {

// Marks the line bytes (CR, LF, NUL and Ctrl-Z) of `count` blocks of 64
// bytes from `data`: bit i of masks[n] for byte 64 * n + i. 32 bytes at a
// time with AVX2 where the processor has it.
// REQUIRES: 64 * count readable bytes at `data`.
void mark_line_bytes(const std::uint8_t* data, std::size_t count, std::uint64_t* masks);
void mark_line_bytes_portable(const std::uint8_t* data, std::size_t count, std::uint64_t* masks);

// Finds the line bytes of one buffer from marks of a few kilobytes of it at
// a time, so that the end of each of many short lines is a bit count rather
// than a scan of its own. The marks hold for the bytes as they were when
// they were made: forget() them once the buffer is written to.
class LineByteFinder {
 public:
  // The first line byte in [at, size) of `bytes`, or `size` when there is
  // none; find_line_byte() for the bytes past the last whole block.
  std::size_t next(const std::uint8_t* bytes, std::size_t size, std::size_t at) {
    while (at < size) {
      if (at < first_ || at - first_ >= kBlock * blocks_) {
        const std::size_t start = at / kBlock * kBlock;
        const std::size_t whole = (size - start) / kBlock;
        if (whole == 0) {
          return static_cast<std::size_t>(find_line_byte(bytes + at, bytes + size) - bytes);
        }
        first_ = start;
        blocks_ = whole < kBlocks ? whole : kBlocks;
        mark_line_bytes(bytes + start, blocks_, marks_.data());
      }
      const std::size_t block = (at - first_) / kBlock;
      const std::uint64_t marks = marks_[block] >> (at % kBlock);
      if (marks != 0) {
        return at + static_cast<std::size_t>(std::countr_zero(marks));
      }
      at = first_ + kBlock * (block + 1);
    }
    return size;
  }
  void forget() { blocks_ = 0; }

 private:
  static constexpr std::size_t kBlock = 64;
  static constexpr std::size_t kBlocks = 64;
  std::array<std::uint64_t, kBlocks> marks_{};
  std::size_t first_ = 0;
  std::size_t blocks_ = 0;
};

}  // namespace adagious::scan
