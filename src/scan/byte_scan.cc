/*
 * Finds and classifies the bytes that matter to line splitting (CR, LF, NUL and Ctrl-Z), and
 * classifies and upper-cases the text of a line. The public functions choose between an AVX2 path
 * and a portable one by the atomic path_in_use, which is set at startup from the processor and the
 * environment and can be changed through use_scan_path(). Both paths must give the same answers,
 * so a change to what one matches belongs in the other too. Whole vectors are handled first, and
 * the bytes left over are copied into a padded piece or walked singly, so that nothing outside the
 * input is read.
 */
#include "scan/byte_scan.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "scan/vectors.h"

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
  // Taking the larger value gives the slower path only while ScanPath lists faster paths first.
  // Where the best is kPortable, a wish for kAvx2 then comes out as kPortable.
  return std::max(wanted, best_path());
}

// The best path, or the portable one where ADAGIOUS_SCAN names it, so
// that tests and benchmarks can run every path on one machine.
ScanPath first_path() {
  const char* const named = std::getenv("ADAGIOUS_SCAN");
  // getenv() gives null for an unset variable, which a string_view must not be built from. Any
  // name but "portable" leaves the choice to best_path().
  const std::string_view name = named != nullptr ? named : "";
  if (name == "portable") {
    return ScanPath::kPortable;
  }
  return best_path();
}

// The environment is read once, when this is initialized. Relaxed order is enough for its loads
// and stores, as no other data is handed over with the value.
std::atomic<ScanPath> path_in_use{first_path()};

// Its callers are compiled for x86-64 alone, so elsewhere it goes unused.
[[maybe_unused]] bool on(ScanPath path) {
  return path_in_use.load(std::memory_order_relaxed) == path;
}

// The same four bytes as in line_byte_lanes() and find_line_byte_avx2(); find_line_byte() uses it
// to tell a hit from the place where the vectors stopped, so the three must agree.
constexpr bool is_line_byte(std::uint8_t byte) {
  return byte == '\r' || byte == '\n' || byte == 0 || byte == 0x1A;
}

// All ones in the lanes of `bytes` that hold a line byte.
vectors::Bytes line_byte_lanes(vectors::Bytes bytes) {
  return vectors::lanes_equal(bytes, '\r') | vectors::lanes_equal(bytes, '\n') |
         vectors::lanes_equal(bytes, 0) | vectors::lanes_equal(bytes, 0x1A);
}

// Returns the first line byte, or `end` when there is none. An empty range returns before the tail
// is copied.
const std::uint8_t* find_portable(const std::uint8_t* begin, const std::uint8_t* end) {
  constexpr std::size_t kWidth = vectors::kWidth;
  for (; static_cast<std::size_t>(end - begin) >= kWidth; begin += kWidth) {
    const vectors::Bytes hits = line_byte_lanes(vectors::load(begin));
    if (vectors::any(hits)) {
      return begin + vectors::first_lane(hits);
    }
  }
  if (begin == end) {
    return end;
  }
  // The last bytes, copied in front of blanks, so that no byte past them
  // is read.
  std::uint8_t piece[kWidth];
  // The filler must not be a line byte: zeros would match as NUL and give a hit past `end`. With
  // blanks, 3 bytes left can only hit in lanes 0 to 2.
  std::memset(piece, ' ', sizeof piece);
  const auto left = static_cast<std::size_t>(end - begin);
  std::memcpy(piece, begin, left);
  const vectors::Bytes hits = line_byte_lanes(vectors::load(piece));
  return vectors::any(hits) ? begin + vectors::first_lane(hits) : end;
}

}  // namespace

namespace {

// Bit i of each mask stands for byte i of the 64-byte block, which lets nth_line_end() turn a bit
// position straight into an address. The masks are given by position, so their order must follow
// the members of LineByteMasks. NUL has no mask here.
LineByteMasks classify_one_portable(const std::uint8_t* block) {
  constexpr std::size_t kWidth = vectors::kWidth;
  const vectors::Bytes bytes[4] = {vectors::load(block), vectors::load(block + kWidth),
                                   vectors::load(block + 2 * kWidth),
                                   vectors::load(block + 3 * kWidth)};
  const auto bits_of = [&](std::uint8_t value) {
    return vectors::block_bits(
        vectors::lanes_equal(bytes[0], value), vectors::lanes_equal(bytes[1], value),
        vectors::lanes_equal(bytes[2], value), vectors::lanes_equal(bytes[3], value));
  };
  return {bits_of('\r'), bits_of('\n'), bits_of(0x1A)};
}

}  // namespace

void classify_blocks_portable(const std::uint8_t* data, std::size_t count, LineByteMasks* masks) {
  for (std::size_t i = 0; i < count; ++i) {
    masks[i] = classify_one_portable(data + 64 * i);
  }
}

namespace {

// Steps back from `end` a vector at a time, so the bytes left over are the ones at the front.
// Returns null when the range holds no `line_end`.
const std::uint8_t* find_last_line_end_portable(const std::uint8_t* begin, const std::uint8_t* end,
                                                std::uint8_t line_end) {
  constexpr std::size_t kWidth = vectors::kWidth;
  for (; static_cast<std::size_t>(end - begin) >= kWidth; end -= kWidth) {
    const vectors::Bytes hits = vectors::lanes_equal(vectors::load(end - kWidth), line_end);
    if (vectors::any(hits)) {
      return end - kWidth + vectors::last_lane(hits);
    }
  }
  while (end != begin) {
    --end;
    if (*end == line_end) {
      return end;
    }
  }
  return nullptr;
}

}  // namespace

namespace {

// The n-th `line_end` from `begin`: whole blocks by their counts, then the
// block that holds it bit by bit; `classify_one` gives a block's masks.
template <typename Classify>
__attribute__((always_inline)) inline const std::uint8_t* nth_line_end(const std::uint8_t* begin,
                                                                       const std::uint8_t* end,
                                                                       std::uint8_t line_end,
                                                                       std::uint64_t n,
                                                                       Classify classify_one) {
  for (; end - begin >= 64; begin += 64) {
    const LineByteMasks masks = classify_one(begin);
    // Anything but a CR is counted as an LF here, so `line_end` must be one of the two.
    const std::uint64_t line_ends = line_end == '\r' ? masks.carriage_returns : masks.line_feeds;
    const auto count = static_cast<std::uint64_t>(__builtin_popcountll(line_ends));
    if (count >= n) {
      // `n` must be at least 1 and is by now the rank within this block. If 5 is asked for and the
      // first block holds 3, `n` is 2 in the next; with line ends at bits 4, 10 and 20, clearing
      // the lowest once leaves 10 as the answer.
      std::uint64_t ends = line_ends;
      for (; n > 1; --n) {
        ends &= ends - 1;
      }
      return begin + std::countr_zero(ends);
    }
    n -= count;
  }
  for (; begin != end; ++begin) {
    // `n` goes down only on a match, as && skips the decrement for other bytes.
    if (*begin == line_end && --n == 0) {
      return begin;
    }
  }
  return nullptr;
}

const std::uint8_t* find_nth_line_end_portable(const std::uint8_t* begin, const std::uint8_t* end,
                                               std::uint8_t line_end, std::uint64_t n) {
  return nth_line_end(begin, end, line_end, n, classify_one_portable);
}

}  // namespace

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
    // memcpy lets the block start at any address, where an aligned load would need a multiple of
    // 32.
    std::memcpy(&bytes, block + std::size_t{32} * static_cast<std::size_t>(i), sizeof bytes);
    const auto shift = static_cast<unsigned>(32 * i);
    // Made unsigned before it is widened: a match in byte 31 sets the sign bit, which would
    // otherwise spread over the upper half of the 64-bit mask. A CR at byte 40 is bit 8 of the
    // second half and lands at bit 40 after the shift by 32.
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

__attribute__((target("avx2"))) const std::uint8_t* find_last_line_end_avx2(
    const std::uint8_t* begin, const std::uint8_t* end, std::uint8_t line_end) {
  const __m256i wanted = _mm256_set1_epi8(static_cast<char>(line_end));
  while (end - begin >= 32) {
    __m256i bytes;
    std::memcpy(&bytes, end - 32, sizeof bytes);
    const auto hits = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, wanted)));
    if (hits != 0) {
      // The highest set bit is the last match. If that is bit 30, there is one zero above it, and
      // the result is end - 2, which is byte 30 of the piece.
      return end - 1 - std::countl_zero(hits);
    }
    end -= 32;
  }
  while (end != begin) {
    if (*--end == line_end) {
      return end;
    }
  }
  return nullptr;
}

// With the processor's own bit count, which every processor with AVX2 has.
__attribute__((target("avx2,popcnt"))) const std::uint8_t* find_nth_line_end_avx2(
    const std::uint8_t* begin, const std::uint8_t* end, std::uint8_t line_end, std::uint64_t n) {
  // classify_one_avx2() can be inlined only into code built for AVX2, so the lambda names its
  // target itself.
  return nth_line_end(
      begin, end, line_end, n,
      [](const std::uint8_t* block)
          __attribute__((target("avx2,popcnt"))) { return classify_one_avx2(block); });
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
    // Keeps the zeros that pad the last piece from counting as special bytes. For 40 bytes, the
    // second piece has a count of 8 and a mask of 0xFF. A full piece is a case of its own because
    // shifting a 32-bit value by 32 is undefined.
    const std::uint32_t taken = count >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << count) - 1;
    // As signed bytes, those under 0x20 and those over 0x7F are both less
    // than 0x20.
    const __m256i odd =
        _mm256_or_si256(_mm256_cmpgt_epi8(blank, bytes), _mm256_cmpeq_epi8(bytes, at_sign));
    special |= static_cast<std::uint32_t>(_mm256_movemask_epi8(odd)) & taken;
    const std::uint32_t blanks =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, blank))) & taken;
    // Shifted left by one, the mask marks the bytes that follow a blank. blank_before carries byte
    // 31 over, so a pair split between two pieces is found as well.
    doubled |= blanks & ((blanks << 1) | blank_before);
    blank_before = blanks >> 31;
    // The compares are signed, so bytes above 0x7F are negative and never taken for letters. For
    // 'c', 0x63 less the case bit gives 'C', 0x43.
    const __m256i lower =
        _mm256_and_si256(_mm256_cmpgt_epi8(bytes, before_a), _mm256_cmpgt_epi8(after_z, bytes));
    const __m256i shifted = _mm256_sub_epi8(bytes, _mm256_and_si256(lower, case_bit));
    // The last piece writes past the text: for 40 bytes, 64 are stored, the final 24 of them
    // padding.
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
  // No hit in the whole pieces; the caller still has to search the fewer than 32 bytes from here.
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
    // `begin` is now either a hit or the start of the tail. If the tail happens to start with a
    // line byte, that is the first one too, so one test serves both. The check against `end` comes
    // first, as *end must not be read.
    if (begin != end && is_line_byte(*begin)) {
      return begin;
    }
  }
#endif
  return find_portable(begin, end);  // All of it, or the bytes the vectors left.
}

// Counts from 1, and gives null when the range holds fewer than `n` line ends.
const std::uint8_t* find_nth_line_end(const std::uint8_t* begin, const std::uint8_t* end,
                                      std::uint8_t line_end, std::uint64_t n) {
#if defined(__x86_64__)
  if (on(ScanPath::kAvx2)) {
    return find_nth_line_end_avx2(begin, end, line_end, n);
  }
#endif
  return find_nth_line_end_portable(begin, end, line_end, n);
}

const std::uint8_t* find_last_line_end(const std::uint8_t* begin, const std::uint8_t* end,
                                       std::uint8_t line_end) {
#if defined(__x86_64__)
  if (on(ScanPath::kAvx2)) {
    return find_last_line_end_avx2(begin, end, line_end);
  }
#endif
  return find_last_line_end_portable(begin, end, line_end);
}

// The path is chosen at run time, so `upper` needs the room past the text that
// classify_text_avx2() writes to, even though the portable path stores exactly `size` bytes.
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
    // 0x7F itself is not special, which matches the signed compare of the AVX2 path.
    bytes.special = bytes.special || byte < 0x20 || byte > 0x7F || byte == '@';
    // The test on `i` keeps the first byte from looking in front of the text; a blank there is
    // told by leading_blank.
    bytes.doubled_blank = bytes.doubled_blank || (byte == ' ' && i != 0 && text[i - 1] == ' ');
    upper[i] = byte >= 'a' && byte <= 'z' ? static_cast<std::uint8_t>(byte - 0x20) : byte;
  }
  return bytes;
}

// Lets other scanners, such as summarize_blocks(), follow the same choice of path.
ScanPath scan_path() {
  return path_in_use.load(std::memory_order_relaxed);
}

// Returns the path really in use from now on, which can differ from the one asked for, so a test
// should look at the result before it takes a path as covered.
ScanPath use_scan_path(ScanPath path) {
  const ScanPath taken = within_reach(path);
  path_in_use.store(taken, std::memory_order_relaxed);
  return taken;
}

}  // namespace adagious::scan
