/*
 * Compares each byte of 64-byte blocks with the four line bytes and packs the hits into one word
 * per block, by AVX2 or by portable vectors as scan_path() says. Both ways must set the same bits,
 * since LineByteFinder::next() takes the lowest set bit as the nearest line byte.
 */
#include "scan/line_bytes.h"

#include <cstring>

#include "scan/vectors.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace adagious::scan {

void mark_line_bytes_portable(const std::uint8_t* data, std::size_t count, std::uint64_t* masks) {
  constexpr std::size_t kWidth = vectors::kWidth;
  for (std::size_t n = 0; n < count; ++n) {
    const std::uint8_t* const block = data + 64 * n;
    vectors::Bytes hits[4];
    // Four loads cover the block because a vector holds 16 bytes.
    for (std::size_t i = 0; i < 4; ++i) {
      const vectors::Bytes bytes = vectors::load(block + kWidth * i);
      hits[i] = vectors::lanes_equal(bytes, '\r') | vectors::lanes_equal(bytes, '\n') |
                vectors::lanes_equal(bytes, 0) | vectors::lanes_equal(bytes, 0x1A);
    }
    masks[n] = vectors::block_bits(hits[0], hits[1], hits[2], hits[3]);
  }
}

#if defined(__x86_64__)

namespace {

__attribute__((target("avx2"))) void mark_line_bytes_avx2(const std::uint8_t* data,
                                                          std::size_t count, std::uint64_t* masks) {
  const __m256i carriage_return = _mm256_set1_epi8('\r');
  const __m256i line_feed = _mm256_set1_epi8('\n');
  const __m256i nul = _mm256_setzero_si256();
  const __m256i ctrl_z = _mm256_set1_epi8(0x1A);
  for (std::size_t n = 0; n < count; ++n) {
    std::uint64_t halves[2];
    for (std::size_t i = 0; i < 2; ++i) {
      __m256i bytes;
      // Copying with memcpy lets `data` have any alignment.
      std::memcpy(&bytes, data + 64 * n + 32 * i, sizeof bytes);
      const __m256i hits = _mm256_or_si256(
          _mm256_or_si256(_mm256_cmpeq_epi8(bytes, carriage_return),
                          _mm256_cmpeq_epi8(bytes, line_feed)),
          _mm256_or_si256(_mm256_cmpeq_epi8(bytes, nul), _mm256_cmpeq_epi8(bytes, ctrl_z)));
      // The cast stops sign extension: a hit in byte 31 makes the int negative, and widened as it
      // is it would set bits 32 to 63 too.
      halves[i] = static_cast<std::uint32_t>(_mm256_movemask_epi8(hits));
    }
    // Byte 40 is bit 8 of the second half, so it lands on bit 40.
    masks[n] = halves[0] | halves[1] << 32;
  }
}

}  // namespace

#endif

void mark_line_bytes(const std::uint8_t* data, std::size_t count, std::uint64_t* masks) {
#if defined(__x86_64__)
  if (scan_path() == ScanPath::kAvx2) {
    mark_line_bytes_avx2(data, count, masks);
    return;
  }
#endif
  mark_line_bytes_portable(data, count, masks);
}

}  // namespace adagious::scan
