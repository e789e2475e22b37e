#pragma once

#include <cstddef>
#include <cstdint>

// Summaries of whole 64-byte blocks: how many lines end in them, and
// whether that count is all the line rules need to know (the blocks are
// `regular`) or they must be walked line byte by line byte. Each has the
// fastest path the processor has, and a portable twin that works 16 bytes at
// a time.
namespace adagious::scan {

// Whole blocks summed up in one pass as if every CR ended a line, which
// holds when `regular`: no Ctrl-Z, and no CR right after a data LF (an LF
// that does not follow a CR). NUL bytes and other LFs never change which CR
// ends a line. The byte in front of the blocks counts as what it is when
// `has_before`, as a line start otherwise; the byte after them is looked at
// too, so that a data LF last in the blocks followed by a CR makes them
// irregular.
// REQUIRES: 64 * count + 1 readable bytes at `data`, and data[-1] when
// `has_before`. Uses AVX2 where the processor has it.
struct BlockSummary {
  std::uint64_t line_ends = 0;  // The CRs.
  bool regular = true;
};
BlockSummary summarize_blocks(const std::uint8_t* data, std::size_t count, bool has_before);
BlockSummary summarize_blocks_portable(const std::uint8_t* data, std::size_t count,
                                       bool has_before);

// The same for a file read with LF line ends: the LFs, each of which ends a
// line there. The blocks are `regular` when they hold no Ctrl-Z and no CR; a
// CR ends a line there too (a pipe's later reads may bring some), or tells
// that the file has CR line ends after all.
// REQUIRES: 64 * count readable bytes at `data`.
BlockSummary summarize_line_feed_blocks(const std::uint8_t* data, std::size_t count);
BlockSummary summarize_line_feed_blocks_portable(const std::uint8_t* data, std::size_t count);

}  // namespace adagious::scan
