#include "scan/byte_scan.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string_view>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace adagious::scan {

namespace {

// The fastest path this processor has.
ScanPath best_path() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) {
    return ScanPath::kAvx2;
  }
#endif
  return ScanPath::kPortable;
}

// A path no faster than the processor's best.
ScanPath within_reach(ScanPath wanted) {
  return std::max(wanted, best_path());
}

// The best path, or the portable one where ADAGIOUS_SCAN names it, so
// that tests and benchmarks can run every path on one machine.
ScanPath first_path() {
  const char* const named = std::getenv("ADAGIOUS_SCAN");
  const std::string_view name = named != nullptr ? named : "";
  if (name == "portable") {
    return ScanPath::kPortable;
  }
  return best_path();
}

std::atomic<ScanPath> path_in_use{first_path()};

[[maybe_unused]] bool on(ScanPath path) {
  return path_in_use.load(std::memory_order_relaxed) == path;
}

constexpr bool is_line_byte(std::uint8_t byte) {
  return byte == '\r' || byte == '\n' || byte == 0 || byte == 0x1A;
}

// The portable code works a machine word at a time (SWAR): eight bytes are
// compared with a byte value at once, each lane that holds it getting its
// high bit. The lanes are counted, or their bits gathered into a mask of
// eight, without a loop over the bytes.
constexpr std::uint64_t kLanes = 0x0101010101010101U;
constexpr std::uint64_t kHighBits = 0x8080808080808080U;
constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7FU;

// Eight bytes from memory as one word, the first byte lowest.
std::uint64_t load_word(const std::uint8_t* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
    word = __builtin_bswap64(word);
  }
  return word;
}

// The high bit of each lane of `word` that holds `value`, and no other.
constexpr std::uint64_t lanes_equal(std::uint64_t word, std::uint8_t value) {
  const std::uint64_t x = word ^ (kLanes * value);
  return ~(((x & kLowBits) + kLowBits) | x) & kHighBits;
}

// The high bits of lanes_equal() as bits 0-7, bit i for byte i.
constexpr std::uint64_t gathered(std::uint64_t high_bits) {
  return ((high_bits >> 7) * 0x0102040810204080U) >> 56;
}

std::uint64_t line_byte_lanes(std::uint64_t word) {
  return lanes_equal(word, '\r') | lanes_equal(word, '\n') | lanes_equal(word, 0) |
         lanes_equal(word, 0x1A);
}

const std::uint8_t* find_portable(const std::uint8_t* begin, const std::uint8_t* end) {
  for (; end - begin >= 8; begin += 8) {
    const std::uint64_t word = load_word(begin);
    if (((word - kLanes * 0x20) & ~word & kHighBits) == 0) {
      continue;  // No byte under 0x20, so no line byte.
    }
    const std::uint64_t hits = line_byte_lanes(word);
    if (hits != 0) {
      return begin + std::countr_zero(hits) / 8;
    }
  }
  for (; begin != end; ++begin) {
    if (is_line_byte(*begin)) {
      return begin;
    }
  }
  return end;
}

}  // namespace

namespace {

LineByteMasks classify_one_portable(const std::uint8_t* block) {
  LineByteMasks masks;
  for (std::size_t word = 0; word < 8; ++word) {
    const std::uint64_t bytes = load_word(block + 8 * word);
    const std::size_t shift = 8 * word;
    masks.carriage_returns |= gathered(lanes_equal(bytes, '\r')) << shift;
    masks.line_feeds |= gathered(lanes_equal(bytes, '\n')) << shift;
    masks.ctrl_zs |= gathered(lanes_equal(bytes, 0x1A)) << shift;
  }
  return masks;
}

}  // namespace

void classify_blocks_portable(const std::uint8_t* data, std::size_t count, LineByteMasks* masks) {
  for (std::size_t i = 0; i < count; ++i) {
    masks[i] = classify_one_portable(data + 64 * i);
  }
}

namespace {

// Whether the blocks are regular, word by word: no Ctrl-Z, and no data LF
// (one not after a CR) followed by a CR. Whether the byte after an LF, or
// before it, is a CR is read off the CR lanes of the words around it.
bool regular_portable(const std::uint8_t* data, std::size_t count, bool has_before) {
  constexpr std::uint64_t kLastLane = std::uint64_t{0x80} << 56;
  const std::size_t words = 8 * count;
  std::uint64_t irregular = 0;
  // The CR lanes of the word before the one looked at, and of that one.
  std::uint64_t before = has_before && data[-1] == '\r' ? kLastLane : 0;
  std::uint64_t carriage_returns = 0;
  std::uint64_t line_feeds = 0;
  for (std::size_t word = 0; word <= words; ++word) {
    // One word past the last: only its first byte, the one after the blocks.
    std::uint64_t next_carriage_returns = data[8 * words] == '\r' ? 0x80U : 0U;
    std::uint64_t bytes = 0;
    if (word < words) {
      bytes = load_word(data + 8 * word);
      next_carriage_returns = lanes_equal(bytes, '\r');
    }
    if (word != 0) {
      const std::uint64_t cr_after = (carriage_returns >> 8) | (next_carriage_returns << 56);
      const std::uint64_t cr_before = (carriage_returns << 8) | (before >> 56);
      irregular |= line_feeds & cr_after & ~cr_before;
      before = carriage_returns;
    }
    carriage_returns = next_carriage_returns;
    line_feeds = lanes_equal(bytes, '\n');
    irregular |= word < words ? lanes_equal(bytes, 0x1A) : 0;
  }
  return irregular == 0;
}

}  // namespace

namespace {

// The sum of the eight byte lanes of `counters`.
constexpr std::uint64_t lane_sum(std::uint64_t counters) {
  constexpr std::uint64_t kEvenLanes = 0x00FF00FF00FF00FFU;
  const std::uint64_t pairs = (counters & kEvenLanes) + ((counters >> 8) & kEvenLanes);
  return (pairs * 0x0001000100010001U) >> 48;
}

}  // namespace

BlockSummary summarize_blocks_portable(const std::uint8_t* data, std::size_t count,
                                       bool has_before) {
  // A word at a time with no branch on the bytes, as lines of any length put
  // a CR in words no branch could foresee. Each CR lane adds one to its byte
  // of `counters`, summed up before any byte can overflow. A Ctrl-Z, or an
  // LF followed by a CR, is a suspect, and only then are the blocks looked
  // at again with the byte in front of each LF, as an empty line's CR LF is
  // regular.
  constexpr std::size_t kMostWordsCounted = 255;
  const std::size_t words = 8 * count;
  std::uint64_t line_ends = 0;
  std::uint64_t suspects = 0;
  for (std::size_t first = 0; first < words; first += kMostWordsCounted) {
    const std::size_t last = std::min(words, first + kMostWordsCounted);
    // The lanes that are not CR are counted, one op fewer than the CRs.
    std::uint64_t counters = 0;
    for (std::size_t word = first; word < last; ++word) {
      const std::uint64_t bytes = load_word(data + 8 * word);
      const std::uint64_t x = bytes ^ (kLanes * '\r');
      counters += ((((x & kLowBits) + kLowBits) | x) >> 7) & kLanes;
      // A lane is zero where the byte is a Ctrl-Z, or an LF that the next
      // byte (the same lane of the word one byte on) follows as a CR.
      const std::uint64_t ctrl_z = bytes ^ (kLanes * 0x1A);
      const std::uint64_t line_feed_then_cr =
          (bytes ^ (kLanes * '\n')) | (load_word(data + 8 * word + 1) ^ (kLanes * '\r'));
      suspects |=
          ((ctrl_z - kLanes) & ~ctrl_z) | ((line_feed_then_cr - kLanes) & ~line_feed_then_cr);
    }
    line_ends += 8 * (last - first) - lane_sum(counters);
  }
  // A word's high bits there are set only where it has a zero lane.
  return {line_ends, (suspects & kHighBits) == 0 || regular_portable(data, count, has_before)};
}

namespace {

const std::uint8_t* find_last_carriage_return_portable(const std::uint8_t* begin,
                                                       const std::uint8_t* end) {
  for (; end - begin >= 8; end -= 8) {
    const std::uint64_t hits = lanes_equal(load_word(end - 8), '\r');
    if (hits != 0) {
      return end - 8 + (63 - std::countl_zero(hits)) / 8;
    }
  }
  while (end != begin) {
    --end;
    if (*end == '\r') {
      return end;
    }
  }
  return nullptr;
}

}  // namespace

const std::uint8_t* find_nth_carriage_return(const std::uint8_t* begin, const std::uint8_t* end,
                                             std::uint64_t n) {
  // Whole blocks by their counts, then the block that holds it bit by bit.
  for (; end - begin >= 64; begin += 64) {
    LineByteMasks masks;
    classify_blocks(begin, 1, &masks);
    const auto count = static_cast<std::uint64_t>(std::popcount(masks.carriage_returns));
    if (count >= n) {
      std::uint64_t ends = masks.carriage_returns;
      for (; n > 1; --n) {
        ends &= ends - 1;
      }
      return begin + std::countr_zero(ends);
    }
    n -= count;
  }
  for (; begin != end; ++begin) {
    if (*begin == '\r' && --n == 0) {
      return begin;
    }
  }
  return nullptr;
}

#if defined(__x86_64__)

namespace {

// One block of 64 bytes with AVX2.
__attribute__((target("avx2"), always_inline)) inline LineByteMasks classify_one_avx2(
    const std::uint8_t* block) {
  const __m256i carriage_return = _mm256_set1_epi8('\r');
  const __m256i line_feed = _mm256_set1_epi8('\n');
  const __m256i ctrl_z = _mm256_set1_epi8(0x1A);
  LineByteMasks masks;
  for (int i = 0; i < 2; ++i) {
    __m256i bytes;
    std::memcpy(&bytes, block + std::size_t{32} * static_cast<std::size_t>(i), sizeof bytes);
    const auto shift = static_cast<unsigned>(32 * i);
    const auto carriage_returns =
        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, carriage_return)));
    const auto line_feeds =
        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, line_feed)));
    const auto ctrl_zs =
        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, ctrl_z)));
    masks.carriage_returns |= std::uint64_t{carriage_returns} << shift;
    masks.line_feeds |= std::uint64_t{line_feeds} << shift;
    masks.ctrl_zs |= std::uint64_t{ctrl_zs} << shift;
  }
  return masks;
}

// Twice the bytes per compare where the processor has AVX2.
__attribute__((target("avx2"))) void classify_blocks_avx2(const std::uint8_t* data,
                                                          std::size_t count, LineByteMasks* out) {
  for (std::size_t n = 0; n < count; ++n) {
    out[n] = classify_one_avx2(data + 64 * n);
  }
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

// 32 bytes a step: the CRs counted in byte lanes, summed into 64-bit lanes
// before a byte lane can overflow, and any Ctrl-Z or LF followed by a CR
// gathered into one vector. Such an LF is mostly the LF of an empty line's
// CR LF, which is regular; only then are the blocks looked at again, with
// the byte in front of each LF.
__attribute__((target("avx2"))) BlockSummary summarize_blocks_avx2(const std::uint8_t* data,
                                                                   std::size_t count,
                                                                   bool has_before) {
  const __m256i carriage_return = _mm256_set1_epi8('\r');
  const __m256i line_feed = _mm256_set1_epi8('\n');
  const __m256i ctrl_z = _mm256_set1_epi8(0x1A);
  const __m256i zero = _mm256_setzero_si256();
  const std::size_t size = 64 * count;
  __m256i suspects = zero;
  __m256i lanes = zero;  // CRs per byte lane, as negative counts.
  __m256i total = zero;  // CRs in 64-bit lanes.
  std::size_t steps = 0;
  for (std::size_t i = 0; i < size; i += 32) {
    __m256i bytes;
    __m256i next;
    std::memcpy(&bytes, data + i, sizeof bytes);
    std::memcpy(&next, data + i + 1, sizeof next);
    lanes = _mm256_add_epi8(lanes, _mm256_cmpeq_epi8(bytes, carriage_return));
    suspects = _mm256_or_si256(
        suspects, _mm256_or_si256(_mm256_cmpeq_epi8(bytes, ctrl_z),
                                  _mm256_and_si256(_mm256_cmpeq_epi8(bytes, line_feed),
                                                   _mm256_cmpeq_epi8(next, carriage_return))));
    if (++steps == 127) {  // Before a byte lane can reach -128.
      total = _mm256_add_epi64(total, _mm256_sad_epu8(_mm256_sub_epi8(zero, lanes), zero));
      lanes = zero;
      steps = 0;
    }
  }
  total = _mm256_add_epi64(total, _mm256_sad_epu8(_mm256_sub_epi8(zero, lanes), zero));
  std::uint64_t parts[4];
  std::memcpy(parts, &total, sizeof parts);
  const std::uint64_t line_ends = parts[0] + parts[1] + parts[2] + parts[3];
  if (_mm256_testz_si256(suspects, suspects) != 0) {
    return {line_ends, true};
  }
  return {line_ends, regular_avx2(data, count, has_before)};
}

__attribute__((target("avx2"))) const std::uint8_t* find_last_carriage_return_avx2(
    const std::uint8_t* begin, const std::uint8_t* end) {
  const __m256i carriage_return = _mm256_set1_epi8('\r');
  while (end - begin >= 32) {
    __m256i bytes;
    std::memcpy(&bytes, end - 32, sizeof bytes);
    const auto hits =
        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, carriage_return)));
    if (hits != 0) {
      return end - 1 - std::countl_zero(hits);
    }
    end -= 32;
  }
  while (end != begin) {
    if (*--end == '\r') {
      return end;
    }
  }
  return nullptr;
}

// 32 bytes from `at`, of which only those before `end` count: the last
// piece of a text is copied into a zeroed block, so no byte past the text
// is read.
__attribute__((target("avx2"), always_inline)) inline __m256i load_piece(const std::uint8_t* at,
                                                                         const std::uint8_t* end) {
  __m256i bytes;
  if (end - at >= 32) {
    std::memcpy(&bytes, at, sizeof bytes);
  } else {
    std::uint8_t piece[32] = {};
    std::memcpy(piece, at, static_cast<std::size_t>(end - at));
    std::memcpy(&bytes, piece, sizeof bytes);
  }
  return bytes;
}

// `upper` has room for 32 bytes past the text: every piece is stored whole.
__attribute__((target("avx2"))) TextBytes classify_text_avx2(const std::uint8_t* text,
                                                             std::size_t size,
                                                             std::uint8_t* upper) {
  const __m256i blank = _mm256_set1_epi8(' ');
  const __m256i at_sign = _mm256_set1_epi8('@');
  const __m256i before_a = _mm256_set1_epi8('a' - 1);
  const __m256i after_z = _mm256_set1_epi8('z' + 1);
  const __m256i case_bit = _mm256_set1_epi8(0x20);
  std::uint32_t special = 0;
  std::uint32_t doubled = 0;
  std::uint32_t blank_before = 0;  // Bit 0: the byte in front of the piece is a blank.
  for (std::size_t at = 0; at < size; at += 32) {
    const __m256i bytes = load_piece(text + at, text + size);
    const std::size_t count = size - at;
    const std::uint32_t taken = count >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << count) - 1;
    // As signed bytes, those under 0x20 and those over 0x7F are both less
    // than 0x20.
    const __m256i odd =
        _mm256_or_si256(_mm256_cmpgt_epi8(blank, bytes), _mm256_cmpeq_epi8(bytes, at_sign));
    special |= static_cast<std::uint32_t>(_mm256_movemask_epi8(odd)) & taken;
    const std::uint32_t blanks =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, blank))) & taken;
    doubled |= blanks & ((blanks << 1) | blank_before);
    blank_before = blanks >> 31;
    const __m256i lower =
        _mm256_and_si256(_mm256_cmpgt_epi8(bytes, before_a), _mm256_cmpgt_epi8(after_z, bytes));
    const __m256i shifted = _mm256_sub_epi8(bytes, _mm256_and_si256(lower, case_bit));
    std::memcpy(upper + at, &shifted, sizeof shifted);
  }
  return {special != 0, size != 0 && text[0] == ' ', doubled != 0};
}

// The first line byte in whole pieces of 32 bytes from `begin`, or where
// fewer than 32 bytes are left.
__attribute__((target("avx2"))) const std::uint8_t* find_line_byte_avx2(const std::uint8_t* begin,
                                                                        const std::uint8_t* end) {
  const __m256i carriage_return = _mm256_set1_epi8('\r');
  const __m256i line_feed = _mm256_set1_epi8('\n');
  const __m256i nul = _mm256_setzero_si256();
  const __m256i ctrl_z = _mm256_set1_epi8(0x1A);
  while (end - begin >= 32) {
    __m256i bytes;
    std::memcpy(&bytes, begin, sizeof bytes);
    const __m256i hits = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(bytes, carriage_return),
                        _mm256_cmpeq_epi8(bytes, line_feed)),
        _mm256_or_si256(_mm256_cmpeq_epi8(bytes, nul), _mm256_cmpeq_epi8(bytes, ctrl_z)));
    const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(hits));
    if (mask != 0) {
      return begin + std::countr_zero(mask);
    }
    begin += 32;
  }
  return begin;
}

}  // namespace

#endif

void classify_blocks(const std::uint8_t* data, std::size_t count, LineByteMasks* masks) {
#if defined(__x86_64__)
  if (on(ScanPath::kAvx2)) {
    classify_blocks_avx2(data, count, masks);
    return;
  }
#endif
  classify_blocks_portable(data, count, masks);
}

const std::uint8_t* find_line_byte(const std::uint8_t* begin, const std::uint8_t* end) {
#if defined(__x86_64__)
  if (on(ScanPath::kAvx2)) {
    begin = find_line_byte_avx2(begin, end);
    if (begin != end && is_line_byte(*begin)) {
      return begin;
    }
  }
#endif
  return find_portable(begin, end);  // All of it, or the bytes the vectors left.
}

// The processor picks the vector path where it has AVX2.
BlockSummary summarize_blocks(const std::uint8_t* data, std::size_t count, bool has_before) {
#if defined(__x86_64__)
  if (on(ScanPath::kAvx2)) {
    return summarize_blocks_avx2(data, count, has_before);
  }
#endif
  return summarize_blocks_portable(data, count, has_before);
}

const std::uint8_t* find_last_carriage_return(const std::uint8_t* begin, const std::uint8_t* end) {
#if defined(__x86_64__)
  if (on(ScanPath::kAvx2)) {
    return find_last_carriage_return_avx2(begin, end);
  }
#endif
  return find_last_carriage_return_portable(begin, end);
}

TextBytes classify_text(const std::uint8_t* text, std::size_t size, std::uint8_t* upper) {
#if defined(__x86_64__)
  if (on(ScanPath::kAvx2)) {
    return classify_text_avx2(text, size, upper);
  }
#endif
  return classify_text_portable(text, size, upper);
}

const std::uint8_t* find_line_byte_portable(const std::uint8_t* begin, const std::uint8_t* end) {
  return find_portable(begin, end);
}

TextBytes classify_text_portable(const std::uint8_t* text, std::size_t size, std::uint8_t* upper) {
  TextBytes bytes;
  bytes.leading_blank = size != 0 && text[0] == ' ';
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t byte = text[i];
    bytes.special = bytes.special || byte < 0x20 || byte > 0x7F || byte == '@';
    bytes.doubled_blank = bytes.doubled_blank || (byte == ' ' && i != 0 && text[i - 1] == ' ');
    upper[i] = byte >= 'a' && byte <= 'z' ? static_cast<std::uint8_t>(byte - 0x20) : byte;
  }
  return bytes;
}

ScanPath scan_path() {
  return path_in_use.load(std::memory_order_relaxed);
}

ScanPath use_scan_path(ScanPath path) {
  const ScanPath taken = within_reach(path);
  path_in_use.store(taken, std::memory_order_relaxed);
  return taken;
}

}  // namespace adagious::scan
