#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/byte_scan.h"

namespace adagious::scan {

// What one pass over a line of text gives a check: its classes, a 64-bit
// hash of it folded (upper-cased, a blank at its end left out) and one of
// it as it stands.
struct TextDigest {
  TextBytes classes;
  // The folded hash mixed with the marks of the bytes folding changed and
  // the length: a hash of every byte of the line, at the cost of a multiply
  // a piece more.
  std::uint64_t exact = 0;
  // hash_bytes() of the folded line. For a line of no special byte, no
  // blank in front and no two blanks together, that is the line loosened.
  std::uint64_t folded = 0;
};

// Classifies, folds and hashes the `size` bytes at `text` in one pass that
// writes nothing: 32 bytes at a time with AVX2 where the processor has it,
// else 16 bytes at a time in the compiler's vector extensions (a text under
// 16 bytes a machine word at a time). No byte past the text is read.
TextDigest digest_text(const std::uint8_t* text, std::size_t size);
TextDigest digest_text_portable(const std::uint8_t* text, std::size_t size);

// The 64-bit hash of `size` bytes: the length, then 32 bytes at a time, the
// last 32 taken where the text ends (over part of those before); a text
// under 32 bytes as its first and last 16, under 16 its first and last 8,
// under 8 its bytes padded with zero bytes.
std::uint64_t hash_bytes(const std::uint8_t* bytes, std::size_t size);

}  // namespace adagious::scan
