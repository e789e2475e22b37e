#include "platform/byte_scan.h"

#include <cstring>

#if defined(__SSE2__)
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
  return end;
}

}  // namespace

#if defined(__SSE2__)

const std::uint8_t* find_line_byte(const std::uint8_t* begin, const std::uint8_t* end) {
  const __m128i carriage_return = _mm_set1_epi8('\r');
  const __m128i line_feed = _mm_set1_epi8('\n');
  const __m128i nul = _mm_setzero_si128();
  const __m128i ctrl_z = _mm_set1_epi8(0x1A);
  while (end - begin >= 16) {
    __m128i block;
    std::memcpy(&block, begin, sizeof block);
    const __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(block, carriage_return), _mm_cmpeq_epi8(block, line_feed)),
        _mm_or_si128(_mm_cmpeq_epi8(block, nul), _mm_cmpeq_epi8(block, ctrl_z)));
    const int mask = _mm_movemask_epi8(hits);
    if (mask != 0) {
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

#endif

const std::uint8_t* find_line_byte_portable(const std::uint8_t* begin, const std::uint8_t* end) {
  return find_portable(begin, end);
}

}  // namespace adagious::platform
