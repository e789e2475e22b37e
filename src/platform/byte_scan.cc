/*
 * Finds the bytes CR, LF, NUL and 0x1A in raw data, either the first one in a range or all of them
 * as bit masks, one set for each 64-byte block. With SSE2 the search takes 16 bytes at a time and
 * leaves the tail to the scalar loop, while the block scan uses AVX2 on x86-64 processors that
 * have it. Without SSE2 both run the scalar code. The paths must agree, so a change to the set of
 * bytes has to be made in each.
 */
#include "platform/byte_scan.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace adagious::platform {

namespace {

constexpr bool is_line_byte(std::uint8_t byte) {
  return byte == '\r' || byte == '\n' || byte == 0 || byte == 0x1A;
}

const std::uint8_t* find_portable(const std::uint8_t* begin, const std::uint8_t* end) {
  // Every line byte is at most 0x1A, so most bytes are passed with one compare.
  for (; begin != end; ++begin) {
    if (*begin <= 0x1A && is_line_byte(*begin)) {
      return begin;
    }
  }
  // `end` means no line byte was found, as for an empty range.
  return end;
}

}  // namespace

namespace {

// Bit i stands for block[i]: a block that starts with 'a', CR, LF sets bit 1 of carriage_returns
// and bit 2 of line_feeds. NUL and 0x1A share one mask.
LineByteMasks classify_one_portable(const std::uint8_t* block) {
  LineByteMasks masks;
  for (int i = 0; i < 64; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    switch (block[i]) {
      case '\r':
        masks.carriage_returns |= bit;
        break;
      case '\n':
        masks.line_feeds |= bit;
        break;
      case 0:
      case 0x1A:
        masks.others |= bit;
        break;
      default:
        break;
    }
  }
  return masks;
}

}  // namespace

// Reads 64 * count bytes, so the data must be whole blocks; a count of 0 touches nothing.
void classify_blocks_portable(const std::uint8_t* data, std::size_t count, LineByteMasks* masks) {
  for (std::size_t i = 0; i < count; ++i) {
    masks[i] = classify_one_portable(data + 64 * i);
  }
}

#if defined(__SSE2__)

namespace {

void classify_blocks_sse2(const std::uint8_t* data, std::size_t count, LineByteMasks* out) {
  const __m128i carriage_return = _mm_set1_epi8('\r');
  const __m128i line_feed = _mm_set1_epi8('\n');
  const __m128i nul = _mm_setzero_si128();
  const __m128i ctrl_z = _mm_set1_epi8(0x1A);
  for (std::size_t n = 0; n < count; ++n) {
    const std::uint8_t* block = data + 64 * n;
    LineByteMasks masks;
    for (int i = 0; i < 4; ++i) {
      __m128i bytes;
      // Copied with memcpy, so the block may have any alignment.
      std::memcpy(&bytes, block + std::size_t{16} * static_cast<std::size_t>(i), sizeof bytes);
      // A hit at byte 5 of part 2 lands in bit 2 * 16 + 5 = 37.
      const auto shift = static_cast<unsigned>(16 * i);
      const auto mask = [&](__m128i hits) {
        // Widened to 64 bits before the shift, since parts 2 and 3 move past bit 31.
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits))) << shift;
      };
      masks.carriage_returns |= mask(_mm_cmpeq_epi8(bytes, carriage_return));
      masks.line_feeds |= mask(_mm_cmpeq_epi8(bytes, line_feed));
      masks.others |= mask(_mm_or_si128(_mm_cmpeq_epi8(bytes, nul), _mm_cmpeq_epi8(bytes, ctrl_z)));
    }
    out[n] = masks;
  }
}

#if defined(__x86_64__)

// Twice the bytes per compare where the processor has AVX2.
__attribute__((target("avx2"))) void classify_blocks_avx2(const std::uint8_t* data,
                                                          std::size_t count, LineByteMasks* out) {
  const __m256i carriage_return = _mm256_set1_epi8('\r');
  const __m256i line_feed = _mm256_set1_epi8('\n');
  const __m256i nul = _mm256_setzero_si256();
  const __m256i ctrl_z = _mm256_set1_epi8(0x1A);
  for (std::size_t n = 0; n < count; ++n) {
    const std::uint8_t* block = data + 64 * n;
    LineByteMasks masks;
    for (int i = 0; i < 2; ++i) {
      __m256i bytes;
      std::memcpy(&bytes, block + std::size_t{32} * static_cast<std::size_t>(i), sizeof bytes);
      const auto shift = static_cast<unsigned>(32 * i);
      // A hit at byte 31 makes the movemask negative as an int; without the cast to unsigned,
      // widening it would set the upper 32 bits too.
      const auto carriage_returns =
          static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, carriage_return)));
      const auto line_feeds =
          static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, line_feed)));
      const auto others = static_cast<unsigned>(_mm256_movemask_epi8(
          _mm256_or_si256(_mm256_cmpeq_epi8(bytes, nul), _mm256_cmpeq_epi8(bytes, ctrl_z))));
      masks.carriage_returns |= std::uint64_t{carriage_returns} << shift;
      masks.line_feeds |= std::uint64_t{line_feeds} << shift;
      masks.others |= std::uint64_t{others} << shift;
    }
    out[n] = masks;
  }
}

// Asked once, at static initialization; a call made before that reads false and takes the SSE2
// path, with the same masks.
const bool kHasAvx2 = __builtin_cpu_supports("avx2");

#endif

}  // namespace

void classify_blocks(const std::uint8_t* data, std::size_t count, LineByteMasks* masks) {
#if defined(__x86_64__)
  if (kHasAvx2) {
    classify_blocks_avx2(data, count, masks);
    return;
  }
#endif
  classify_blocks_sse2(data, count, masks);
}

const std::uint8_t* find_line_byte(const std::uint8_t* begin, const std::uint8_t* end) {
  const __m128i carriage_return = _mm_set1_epi8('\r');
  const __m128i line_feed = _mm_set1_epi8('\n');
  const __m128i nul = _mm_setzero_si128();
  const __m128i ctrl_z = _mm_set1_epi8(0x1A);
  // Loads only while 16 bytes remain, so nothing past `end` is read: 35 bytes take two rounds and
  // leave 3 to the scalar loop.
  while (end - begin >= 16) {
    __m128i block;
    std::memcpy(&block, begin, sizeof block);
    const __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(block, carriage_return), _mm_cmpeq_epi8(block, line_feed)),
        _mm_or_si128(_mm_cmpeq_epi8(block, nul), _mm_cmpeq_epi8(block, ctrl_z)));
    const int mask = _mm_movemask_epi8(hits);
    if (mask != 0) {
      // The lowest set bit is the earliest hit: a mask of 0b101000 gives begin + 3. A zero mask
      // must not get here, as __builtin_ctz(0) is undefined.
      return begin + __builtin_ctz(static_cast<unsigned>(mask));
    }
    begin += 16;
  }
  return find_portable(begin, end);
}

#else

const std::uint8_t* find_line_byte(const std::uint8_t* begin, const std::uint8_t* end) {
  return find_portable(begin, end);
}

void classify_blocks(const std::uint8_t* data, std::size_t count, LineByteMasks* masks) {
  classify_blocks_portable(data, count, masks);
}

#endif

// Gives the scalar search in every build, also where find_line_byte() uses SSE2.
const std::uint8_t* find_line_byte_portable(const std::uint8_t* begin, const std::uint8_t* end) {
  return find_portable(begin, end);
}

}  // namespace adagious::platform
