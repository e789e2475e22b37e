#include "scan/text_digest.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "scan/words.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace adagious::scan {

namespace {

using words::kHighBits;
using words::kLanes;
using words::kLowBits;

// A 64-bit hash fed eight bytes at a time, the length first: fast enough
// for two hashes per line of a quote file of millions of lines. The words go
// by turns into two chains, so that one word's multiply need not wait for
// the last one's.
class Hash {
 public:
  explicit Hash(std::size_t length) : next_(length * kMultiplier), other_(~next_) {}
  void add(std::uint64_t word) {
    next_ = (next_ ^ word) * kMultiplier;
    next_ ^= next_ >> 29;
    std::swap(next_, other_);
  }
  std::uint64_t value() const {
    const std::uint64_t hash = (next_ ^ std::rotl(other_, 31)) * kMultiplier;
    return hash ^ (hash >> 32);
  }

 private:
  static constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15U;
  std::uint64_t next_;
  std::uint64_t other_;
};

// The low `count` bytes of a word, for count from 0 to 8.
std::uint64_t first_bytes(std::uint64_t word, std::size_t count) {
  return count >= 8 ? word : word & ((std::uint64_t{1} << (8 * count)) - 1);
}

// The `count` (under 8) bytes at `at`, the first lowest, the rest zero. A
// text of eight bytes or more gives them with one load of its last eight.
std::uint64_t load_tail(const std::uint8_t* text, std::size_t size, std::size_t at,
                        std::size_t count) {
  if (size >= 8) {
    return words::load_word(text + size - 8) >> (8 * (8 - count));
  }
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < count; ++i) {
    word |= std::uint64_t{text[at + i]} << (8 * i);
  }
  return word;
}

// The bytes of a text up to the blank at its end, if it has one.
std::size_t folded_size(const std::uint8_t* text, std::size_t size) {
  return size != 0 && text[size - 1] == ' ' ? size - 1 : size;
}

}  // namespace

std::uint64_t hash_bytes(const std::uint8_t* bytes, std::size_t size) {
  Hash hash(size);
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    hash.add(words::load_word(bytes + at));
  }
  if (at < size) {
    hash.add(load_tail(bytes, size, at, size - at));
  }
  return hash.value();
}

namespace {

// The pass over one text: the classes found so far and both hashes, fed in
// order, whole pieces by the vector path and words by the portable one.
class Digester {
 public:
  Digester(const std::uint8_t* text, std::size_t size)
      : text_(text),
        size_(size),
        folded_size_(folded_size(text, size)),
        exact_(size),
        folded_(folded_size_) {}

  // The word of bytes from `at`, which the pass has reached: each byte's
  // class by the lanes of the word, a-z turned into A-Z by taking 0x20 off
  // their lanes.
  void add_word(std::size_t at) {
    const std::size_t count = std::min<std::size_t>(8, size_ - at);
    const std::uint64_t word =
        count == 8 ? words::load_word(text_ + at) : load_tail(text_, size_, at, count);
    const std::uint64_t taken = first_bytes(kHighBits, count);
    // A lane under 0x20 is found exactly where no lane below it is one; the
    // zero lanes past the end are above every taken lane.
    const std::uint64_t under_blank = (word - kLanes * 0x20) & ~word;
    special_ |= (under_blank | word | words::lanes_equal(word, '@')) & taken;
    const std::uint64_t blanks = words::gathered(words::lanes_equal(word, ' ') & taken);
    doubled_ |= blanks & ((blanks << 1) | blank_before_);
    blank_before_ = blanks >> 7;
    const std::uint64_t seven_bits = word & kLowBits;
    const std::uint64_t from_a = seven_bits + kLanes * (0x80 - 'a');
    const std::uint64_t past_z = seven_bits + kLanes * (0x80 - 'z' - 1);
    const std::uint64_t lower = from_a & ~past_z & ~word & kHighBits;
    add_hashed(at, word, word - (lower >> 2));
  }

  // The words at `at` as read and folded, classed already.
  void add_hashed(std::size_t at, std::uint64_t word, std::uint64_t folded_word) {
    exact_.add(word);
    if (at < folded_size_) {
      folded_.add(first_bytes(folded_word, folded_size_ - at));
    }
  }
  // What the vector path found of whole pieces: any byte special, any blank
  // after a blank, and whether the last byte was a blank.
  void add_classes(bool special, bool doubled, bool blank_last) {
    special_ |= special ? 1 : 0;
    doubled_ |= doubled ? 1 : 0;
    blank_before_ = blank_last ? 1 : 0;
  }

  TextDigest digest() const {
    return {{special_ != 0, size_ != 0 && text_[0] == ' ', doubled_ != 0},
            exact_.value(),
            folded_.value()};
  }

 private:
  const std::uint8_t* text_;
  std::size_t size_;
  std::size_t folded_size_;
  Hash exact_;
  Hash folded_;
  std::uint64_t special_ = 0;
  std::uint64_t doubled_ = 0;
  std::uint64_t blank_before_ = 0;  // Bit 0: the byte in front of the word is a blank.
};

}  // namespace

TextDigest digest_text_portable(const std::uint8_t* text, std::size_t size) {
  Digester digester(text, size);
  for (std::size_t at = 0; at < size; at += 8) {
    digester.add_word(at);
  }
  return digester.digest();
}

#if defined(__x86_64__)

namespace {

// Whole pieces of 32 bytes a step: the classes by compares and masks, the
// folded bytes by a subtract, both hashes fed from the registers' four
// words; the last few bytes a word at a time, which reads none past them.
__attribute__((target("avx2"))) TextDigest digest_text_avx2(const std::uint8_t* text,
                                                            std::size_t size) {
  const __m256i blank = _mm256_set1_epi8(' ');
  const __m256i at_sign = _mm256_set1_epi8('@');
  const __m256i before_a = _mm256_set1_epi8('a' - 1);
  const __m256i after_z = _mm256_set1_epi8('z' + 1);
  const __m256i case_bit = _mm256_set1_epi8(0x20);
  Digester digester(text, size);
  std::uint32_t special = 0;
  std::uint32_t doubled = 0;
  std::uint32_t blank_before = 0;  // Bit 0: the byte in front of the piece is a blank.
  std::size_t at = 0;
  for (; size - at >= 32; at += 32) {
    __m256i bytes;
    std::memcpy(&bytes, text + at, sizeof bytes);
    // As signed bytes, those under 0x20 and those over 0x7F are both less
    // than 0x20.
    const __m256i odd =
        _mm256_or_si256(_mm256_cmpgt_epi8(blank, bytes), _mm256_cmpeq_epi8(bytes, at_sign));
    special |= static_cast<std::uint32_t>(_mm256_movemask_epi8(odd));
    const auto blanks =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, blank)));
    doubled |= blanks & ((blanks << 1) | blank_before);
    blank_before = blanks >> 31;
    const __m256i lower =
        _mm256_and_si256(_mm256_cmpgt_epi8(bytes, before_a), _mm256_cmpgt_epi8(after_z, bytes));
    const __m256i upper = _mm256_sub_epi8(bytes, _mm256_and_si256(lower, case_bit));
    std::uint64_t as_read[4];
    std::uint64_t folded[4];
    std::memcpy(as_read, &bytes, sizeof as_read);
    std::memcpy(folded, &upper, sizeof folded);
    for (std::size_t i = 0; i < 4; ++i) {
      digester.add_hashed(at + 8 * i, as_read[i], folded[i]);
    }
  }
  digester.add_classes(special != 0, doubled != 0, blank_before != 0);
  for (; at < size; at += 8) {
    digester.add_word(at);
  }
  return digester.digest();
}

}  // namespace

#endif

TextDigest digest_text(const std::uint8_t* text, std::size_t size) {
#if defined(__x86_64__)
  if (scan_path() == ScanPath::kAvx2) {
    return digest_text_avx2(text, size);
  }
#endif
  return digest_text_portable(text, size);
}

}  // namespace adagious::scan
