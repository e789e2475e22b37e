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

// The bytes of a text up to the blank at its end, if it has one.
std::size_t folded_size(const std::uint8_t* text, std::size_t size) {
  return size != 0 && text[size - 1] == ' ' ? size - 1 : size;
}

// The bytes of a word from `at` that are among the first `size` of the
// text, as a mask: all ones, none, or the low bytes of a part word.
std::uint64_t bytes_within(std::size_t size, std::size_t at) {
  const std::size_t count = size > at ? size - at : 0;
  return count >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
}

// The four words of the piece of 32 bytes at `at`, the first byte lowest
// and those past the text zero. A text of eight bytes or more gives its
// last part word by a load of its last eight, shifted down: no load reaches
// past the text, and no branch depends on where in a word it ends.
struct Piece {
  std::uint64_t words[4];
};
[[gnu::always_inline]] inline Piece load_piece(const std::uint8_t* text, std::size_t size,
                                               std::size_t at) {
  Piece piece{};
  if (size - at >= 32) {
    for (std::size_t i = 0; i < 4; ++i) {
      piece.words[i] = words::load_word(text + at + 8 * i);
    }
  } else if (size >= 8) {
    for (std::size_t i = 0; i < 4; ++i) {
      const std::size_t start = at + 8 * i;
      const std::size_t from = std::min(start, size - 8);
      const std::uint64_t word = words::load_word(text + from);
      piece.words[i] = start - from >= 8 ? 0 : word >> (8 * (start - from));
    }
  } else {
    for (std::size_t i = 0; i < size; ++i) {
      piece.words[0] |= std::uint64_t{text[i]} << (8 * i);
    }
  }
  return piece;
}

// Both hashes of one text, fed a piece of four words at a time: the text
// as it stands, and folded, up to the end of the folded bytes.
class PieceHashes {
 public:
  PieceHashes(std::size_t size, std::size_t folded_size)
      : folded_size_(folded_size), exact_(size), folded_(folded_size) {}
  void add(std::size_t at, const std::uint64_t (&as_read)[4], const std::uint64_t (&folded)[4]) {
    for (const std::uint64_t word : as_read) {
      exact_.add(word);
    }
    if (at < folded_size_) {
      for (std::size_t i = 0; i < 4; ++i) {
        folded_.add(folded[i] & bytes_within(folded_size_, at + 8 * i));
      }
    }
  }
  std::uint64_t exact() const { return exact_.value(); }
  std::uint64_t folded() const { return folded_.value(); }

 private:
  std::size_t folded_size_;
  Hash exact_;
  Hash folded_;
};

// What the classes of a text's bytes have shown so far, bit by bit: any
// special byte, any blank after a blank, and (bit 0) whether the last byte
// looked at was a blank.
struct ClassBits {
  std::uint64_t special = 0;
  std::uint64_t doubled = 0;
  std::uint64_t blank_before = 0;
};

TextDigest digest_of(const std::uint8_t* text, std::size_t size, const ClassBits& bits,
                     const PieceHashes& hashes) {
  return {{bits.special != 0, size != 0 && text[0] == ' ', bits.doubled != 0},
          hashes.exact(),
          hashes.folded()};
}

}  // namespace

// A piece at a time, so that a text's hash is the one its folded twin's is.
std::uint64_t hash_bytes(const std::uint8_t* bytes, std::size_t size) {
  Hash hash(size);
  for (std::size_t at = 0; at < size; at += 32) {
    for (const std::uint64_t word : load_piece(bytes, size, at).words) {
      hash.add(word);
    }
  }
  return hash.value();
}

// A word at a time: each byte's class by the lanes of the word, a-z turned
// into A-Z by taking 0x20 off their lanes.
TextDigest digest_text_portable(const std::uint8_t* text, std::size_t size) {
  PieceHashes hashes(size, folded_size(text, size));
  ClassBits bits;
  for (std::size_t at = 0; at < size; at += 32) {
    const Piece piece = load_piece(text, size, at);
    std::uint64_t folded[4];
    for (std::size_t i = 0; i < 4; ++i) {
      const std::uint64_t word = piece.words[i];
      // A lane under 0x20 is found exactly where no lane below it is one;
      // the zero lanes past the end are above every taken lane.
      const std::uint64_t under_blank = (word - kLanes * 0x20) & ~word;
      const std::uint64_t taken = kHighBits & bytes_within(size, at + 8 * i);
      bits.special |= (under_blank | word | words::lanes_equal(word, '@')) & taken;
      const std::uint64_t blanks = words::gathered(words::lanes_equal(word, ' '));
      bits.doubled |= blanks & ((blanks << 1) | bits.blank_before);
      bits.blank_before = blanks >> 7;
      const std::uint64_t seven_bits = word & kLowBits;
      const std::uint64_t from_a = seven_bits + kLanes * (0x80 - 'a');
      const std::uint64_t past_z = seven_bits + kLanes * (0x80 - 'z' - 1);
      const std::uint64_t lower = from_a & ~past_z & ~word & kHighBits;
      folded[i] = word - (lower >> 2);
    }
    hashes.add(at, piece.words, folded);
  }
  return digest_of(text, size, bits, hashes);
}

#if defined(__x86_64__)

namespace {

// 32 bytes a step: the classes by compares and masks, the folded bytes by
// a subtract; no byte past the text is read.
__attribute__((target("avx2"))) TextDigest digest_text_avx2(const std::uint8_t* text,
                                                            std::size_t size) {
  const __m256i blank = _mm256_set1_epi8(' ');
  const __m256i at_sign = _mm256_set1_epi8('@');
  const __m256i before_a = _mm256_set1_epi8('a' - 1);
  const __m256i after_z = _mm256_set1_epi8('z' + 1);
  const __m256i case_bit = _mm256_set1_epi8(0x20);
  PieceHashes hashes(size, folded_size(text, size));
  ClassBits bits;
  for (std::size_t at = 0; at < size; at += 32) {
    const Piece piece = load_piece(text, size, at);
    const std::size_t count = size - at;
    const std::uint32_t taken = count >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << count) - 1;
    // A whole piece is loaded again as a vector, a part one put together
    // from its words in registers: a vector load of words just stored
    // would wait for the stores.
    __m256i bytes;
    if (count >= 32) {
      std::memcpy(&bytes, text + at, sizeof bytes);
    } else {
      const auto word = [&](std::size_t i) { return static_cast<long long>(piece.words[i]); };
      bytes = _mm256_set_epi64x(word(3), word(2), word(1), word(0));
    }
    // As signed bytes, those under 0x20 and those over 0x7F are both less
    // than 0x20.
    const __m256i odd =
        _mm256_or_si256(_mm256_cmpgt_epi8(blank, bytes), _mm256_cmpeq_epi8(bytes, at_sign));
    bits.special |= static_cast<std::uint32_t>(_mm256_movemask_epi8(odd)) & taken;
    const std::uint64_t blanks =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, blank)));
    bits.doubled |= blanks & ((blanks << 1) | bits.blank_before);
    bits.blank_before = blanks >> 31;
    const __m256i lower =
        _mm256_and_si256(_mm256_cmpgt_epi8(bytes, before_a), _mm256_cmpgt_epi8(after_z, bytes));
    const __m256i upper = _mm256_sub_epi8(bytes, _mm256_and_si256(lower, case_bit));
    std::uint64_t folded[4];
    std::memcpy(folded, &upper, sizeof folded);
    hashes.add(at, piece.words, folded);
  }
  return digest_of(text, size, bits, hashes);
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
