#include "scan/block_summary.h"

#include <algorithm>
#include <cstring>

#include "scan/byte_scan.h"
#include "scan/vectors.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace adagious::scan {

namespace {

// Whether the blocks are regular: no Ctrl-Z, and no data LF (one not after
// a CR) followed by a CR, each byte compared with the one in front of it
// and the one after it.
bool regular_portable(const std::uint8_t* data, std::size_t count, bool has_before) {
  constexpr std::size_t kWidth = vectors::kWidth;
  vectors::Bytes irregular{};
  for (std::size_t at = 0; at < 64 * count; at += kWidth) {
    const vectors::Bytes bytes = vectors::load(data + at);
    const vectors::Bytes next = vectors::load(data + at + 1);
    vectors::Bytes before;
    if (at == 0 && !has_before) {
      std::uint8_t shifted[kWidth] = {};  // A line start: no CR in front.
      std::memcpy(shifted + 1, data, kWidth - 1);
      before = vectors::load(shifted);
    } else {
      before = vectors::load(data + at - 1);
    }
    irregular |= vectors::lanes_equal(bytes, 0x1A) |
                 (vectors::lanes_equal(bytes, '\n') & vectors::lanes_equal(next, '\r') &
                  ~vectors::lanes_equal(before, '\r'));
  }
  return !vectors::any(irregular);
}

}  // namespace

BlockSummary summarize_blocks_portable(const std::uint8_t* data, std::size_t count,
                                       bool has_before) {
  // With no branch on the bytes, as lines of any length put a line end in
  // steps no branch could foresee. A Ctrl-Z, or an LF followed by a CR, is
  // a suspect, and only then are the blocks looked at again with the byte
  // in front of each LF, as an empty line's CR LF is regular.
  vectors::Bytes suspects{};
  const std::uint64_t line_ends = vectors::count_lanes(count, [&](std::size_t at) {
    const vectors::Bytes bytes = vectors::load(data + at);
    const vectors::Bytes next = vectors::load(data + at + 1);
    suspects |= vectors::lanes_equal(bytes, 0x1A) |
                (vectors::lanes_equal(bytes, '\n') & vectors::lanes_equal(next, '\r'));
    return vectors::lanes_equal(bytes, '\r');
  });
  return {line_ends, !vectors::any(suspects) || regular_portable(data, count, has_before)};
}

BlockSummary summarize_line_feed_blocks_portable(const std::uint8_t* data, std::size_t count) {
  vectors::Bytes suspects{};
  const std::uint64_t line_ends = vectors::count_lanes(count, [&](std::size_t at) {
    const vectors::Bytes bytes = vectors::load(data + at);
    suspects |= vectors::lanes_equal(bytes, '\r') | vectors::lanes_equal(bytes, 0x1A);
    return vectors::lanes_equal(bytes, '\n');
  });
  return {line_ends, !vectors::any(suspects)};
}

#if defined(__x86_64__)

namespace {

// 32 bytes a step: `step` gives, for the 32 bytes at a byte offset, the
// lanes that hold a line end (as all ones), counted in byte lanes and summed
// into 64-bit lanes before a byte lane can overflow.
template <typename Step>
__attribute__((target("avx2"), always_inline)) inline std::uint64_t count_vector_lanes(
    std::size_t count, Step step) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i lanes = zero;  // Line ends per byte lane, as negative counts.
  __m256i total = zero;  // Line ends in 64-bit lanes.
  std::size_t steps = 0;
  for (std::size_t i = 0; i < 64 * count; i += 32) {
    lanes = _mm256_add_epi8(lanes, step(i));
    if (++steps == 127) {  // Before a byte lane can reach -128.
      total = _mm256_add_epi64(total, _mm256_sad_epu8(_mm256_sub_epi8(zero, lanes), zero));
      lanes = zero;
      steps = 0;
    }
  }
  total = _mm256_add_epi64(total, _mm256_sad_epu8(_mm256_sub_epi8(zero, lanes), zero));
  std::uint64_t parts[4];
  std::memcpy(parts, &total, sizeof parts);
  return parts[0] + parts[1] + parts[2] + parts[3];
}

// Whether blocks are regular, looking at the byte in front of each LF that
// a CR follows.
__attribute__((target("avx2"))) bool regular_avx2(const std::uint8_t* data, std::size_t count,
                                                  bool has_before) {
  const __m256i carriage_return = _mm256_set1_epi8('\r');
  const __m256i line_feed = _mm256_set1_epi8('\n');
  const __m256i ctrl_z = _mm256_set1_epi8(0x1A);
  __m256i irregular = _mm256_setzero_si256();
  for (std::size_t i = 0; i < 64 * count; i += 32) {
    __m256i bytes;
    __m256i next;
    __m256i before;
    std::memcpy(&bytes, data + i, sizeof bytes);
    std::memcpy(&next, data + i + 1, sizeof next);
    if (i == 0 && !has_before) {
      std::uint8_t shifted[32] = {};  // A line start: no CR in front.
      std::memcpy(shifted + 1, data, 31);
      std::memcpy(&before, shifted, sizeof before);
    } else {
      std::memcpy(&before, data + i - 1, sizeof before);
    }
    const __m256i data_line_feed_then_end =
        _mm256_andnot_si256(_mm256_cmpeq_epi8(before, carriage_return),
                            _mm256_and_si256(_mm256_cmpeq_epi8(bytes, line_feed),
                                             _mm256_cmpeq_epi8(next, carriage_return)));
    irregular = _mm256_or_si256(
        irregular, _mm256_or_si256(_mm256_cmpeq_epi8(bytes, ctrl_z), data_line_feed_then_end));
  }
  return _mm256_testz_si256(irregular, irregular) != 0;
}

// The CRs counted, and any Ctrl-Z or LF followed by a CR gathered into one
// vector. Such an LF is mostly the LF of an empty line's CR LF, which is
// regular; only then are the blocks looked at again, with the byte in front
// of each LF.
__attribute__((target("avx2"))) BlockSummary summarize_blocks_avx2(const std::uint8_t* data,
                                                                   std::size_t count,
                                                                   bool has_before) {
  const __m256i carriage_return = _mm256_set1_epi8('\r');
  const __m256i line_feed = _mm256_set1_epi8('\n');
  const __m256i ctrl_z = _mm256_set1_epi8(0x1A);
  __m256i suspects = _mm256_setzero_si256();
  const std::uint64_t line_ends = count_vector_lanes(
      count, [&](std::size_t at) __attribute__((target("avx2"))) {
        __m256i bytes;
        __m256i next;
        std::memcpy(&bytes, data + at, sizeof bytes);
        std::memcpy(&next, data + at + 1, sizeof next);
        suspects = _mm256_or_si256(
            suspects, _mm256_or_si256(_mm256_cmpeq_epi8(bytes, ctrl_z),
                                      _mm256_and_si256(_mm256_cmpeq_epi8(bytes, line_feed),
                                                       _mm256_cmpeq_epi8(next, carriage_return))));
        return _mm256_cmpeq_epi8(bytes, carriage_return);
      });
  if (_mm256_testz_si256(suspects, suspects) != 0) {
    return {line_ends, true};
  }
  return {line_ends, regular_avx2(data, count, has_before)};
}

__attribute__((target("avx2"))) BlockSummary summarize_line_feed_blocks_avx2(
    const std::uint8_t* data, std::size_t count) {
  const __m256i carriage_return = _mm256_set1_epi8('\r');
  const __m256i line_feed = _mm256_set1_epi8('\n');
  const __m256i ctrl_z = _mm256_set1_epi8(0x1A);
  __m256i suspects = _mm256_setzero_si256();
  const std::uint64_t line_ends = count_vector_lanes(
      count, [&](std::size_t at) __attribute__((target("avx2"))) {
        __m256i bytes;
        std::memcpy(&bytes, data + at, sizeof bytes);
        suspects =
            _mm256_or_si256(suspects, _mm256_or_si256(_mm256_cmpeq_epi8(bytes, carriage_return),
                                                      _mm256_cmpeq_epi8(bytes, ctrl_z)));
        return _mm256_cmpeq_epi8(bytes, line_feed);
      });
  return {line_ends, _mm256_testz_si256(suspects, suspects) != 0};
}

}  // namespace

#endif

// The processor picks the vector path where it has AVX2.
BlockSummary summarize_blocks(const std::uint8_t* data, std::size_t count, bool has_before) {
#if defined(__x86_64__)
  if (scan_path() == ScanPath::kAvx2) {
    return summarize_blocks_avx2(data, count, has_before);
  }
#endif
  return summarize_blocks_portable(data, count, has_before);
}

BlockSummary summarize_line_feed_blocks(const std::uint8_t* data, std::size_t count) {
#if defined(__x86_64__)
  if (scan_path() == ScanPath::kAvx2) {
    return summarize_line_feed_blocks_avx2(data, count);
  }
#endif
  return summarize_line_feed_blocks_portable(data, count);
}

}  // namespace adagious::scan
