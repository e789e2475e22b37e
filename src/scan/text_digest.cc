#include "scan/text_digest.h"

#include <bit>
#include <cstring>
#include <utility>

#include "scan/vectors.h"
#include "scan/words.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace adagious::scan {

namespace {

using words::kHighBits;
using words::kLanes;
using words::kLowBits;

constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15U;

// A 64-bit hash fed eight bytes at a time, the length first: fast enough
// for a hash per line of a quote file of millions of lines. The words go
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
  std::uint64_t next_;
  std::uint64_t other_;
};

// The hash of a text as it stands, from its hash folded and the bytes that
// folding changed: the folded bytes and which of them were a-z give back
// every byte but a blank at the end, and the length tells that blank. A
// chain of one multiply a piece takes the marks of the a-z bytes; each of
// its steps, and the mix at the end, loses nothing, so two texts of one
// folded form and one length are told apart by the marks alone.
class CaseHash {
 public:
  explicit CaseHash(std::size_t length) : state_(length * kMultiplier) {}
  void add(std::uint64_t marks) {
    state_ = (state_ ^ marks) * kMultiplier;
    state_ ^= state_ >> 29;
  }
  std::uint64_t value(std::uint64_t folded) const {
    std::uint64_t hash = folded + state_;
    hash = (hash ^ (hash >> 33)) * 0xFF51AFD7ED558CCDU;
    hash = (hash ^ (hash >> 33)) * 0xC4CEB9FE1A85EC53U;
    return hash ^ (hash >> 33);
  }

 private:
  std::uint64_t state_;
};

// The bytes of a text up to the blank at its end, if it has one.
std::size_t folded_size(const std::uint8_t* text, std::size_t size) {
  return size != 0 && text[size - 1] == ' ' ? size - 1 : size;
}

// The high bits of the first `count` lanes of a word.
std::uint64_t lanes_taken(std::size_t count) {
  return count >= 8 ? kHighBits : kHighBits & ((std::uint64_t{1} << (8 * count)) - 1);
}

// One piece of a text: four words, each lane a byte of the text (the first
// byte lowest) or zero past it, as taken[] tells; a byte may stand in two
// lanes where loads overlap. carries[] is all ones where a word's first
// lane follows the last lane of the word before it in the text.
struct Piece {
  std::uint64_t words[4];
  std::uint64_t taken[4];
  std::uint64_t carries[4];
};

constexpr std::uint64_t kAll = ~std::uint64_t{0};

// The pieces of the `size` bytes at `text`, to visit(piece) in turn: 32
// bytes at a time from the start, the last piece the last 32 bytes (over
// part of the one before); a text under 32 bytes is one piece, its first
// and last 16 bytes, or under 16 its first and last 8, or under 8 its
// bytes and zeros. With the length, the pieces tell every byte, by loads
// that stay inside the text and no branch on where in a piece it ends.
template <typename Visit>
[[gnu::always_inline]] inline void for_each_piece(const std::uint8_t* text, std::size_t size,
                                                  const Visit& visit) {
  Piece piece{};
  if (size >= 32) {
    piece.taken[0] = piece.taken[1] = piece.taken[2] = piece.taken[3] = kHighBits;
    piece.carries[1] = piece.carries[2] = piece.carries[3] = kAll;
    std::size_t at = 0;
    for (; at + 32 <= size; at += 32) {
      for (std::size_t i = 0; i < 4; ++i) {
        piece.words[i] = words::load_word(text + at + 8 * i);
      }
      visit(piece);
      piece.carries[0] = kAll;
    }
    if (at != size) {
      for (std::size_t i = 0; i < 4; ++i) {
        piece.words[i] = words::load_word(text + size - 32 + 8 * i);
      }
      piece.carries[0] = 0;
      visit(piece);
    }
  } else if (size >= 16) {
    piece.words[0] = words::load_word(text);
    piece.words[1] = words::load_word(text + 8);
    piece.words[2] = words::load_word(text + size - 16);
    piece.words[3] = words::load_word(text + size - 8);
    piece.taken[0] = piece.taken[1] = piece.taken[2] = piece.taken[3] = kHighBits;
    piece.carries[1] = piece.carries[3] = kAll;
    visit(piece);
  } else if (size >= 8) {
    piece.words[0] = words::load_word(text);
    piece.words[1] = words::load_word(text + size - 8);
    piece.taken[0] = piece.taken[1] = kHighBits;
    visit(piece);
  } else if (size != 0) {
    for (std::size_t i = 0; i < size; ++i) {
      piece.words[0] |= std::uint64_t{text[i]} << (8 * i);
    }
    piece.taken[0] = lanes_taken(size);
    visit(piece);
  }
}

// What the classes of a text's bytes have shown so far, bit by bit: any
// special byte, any blank after a blank, and (bit 0) whether the last byte
// looked at was a blank.
struct ClassBits {
  std::uint64_t special = 0;
  std::uint64_t doubled = 0;
  std::uint64_t blank_before = 0;
};

// The digest of a text from what its pieces gave. The blank at its end,
// left out of the pieces, is a blank after one where the byte in front of
// it is one.
TextDigest digest_of(const std::uint8_t* text, std::size_t size, std::size_t folded,
                     const ClassBits& bits, const Hash& hash, const CaseHash& case_hash) {
  const bool doubled_at_end = folded != size && folded != 0 && text[folded - 1] == ' ';
  const std::uint64_t folded_hash = hash.value();
  return {{bits.special != 0, size != 0 && text[0] == ' ', bits.doubled != 0 || doubled_at_end},
          case_hash.value(folded_hash),
          folded_hash};
}

// The marks of the a-z bytes of a piece, from the high bits of its four
// words' lanes that held one: each word's in a bit of its own of each lane.
std::uint64_t case_marks(const std::uint64_t (&lower)[4]) {
  return lower[0] >> 7 | lower[1] >> 6 | lower[2] >> 5 | lower[3] >> 4;
}

// A word at a time: each byte's class by the lanes of the word, a-z turned
// into A-Z by taking 0x20 off their lanes. What a text under 16 bytes takes.
TextDigest digest_by_words(const std::uint8_t* text, std::size_t size, std::size_t folded) {
  Hash hash(folded);
  CaseHash case_hash(size);
  ClassBits bits;
  for_each_piece(text, folded, [&](const Piece& piece) {
    std::uint64_t lower[4];
    for (std::size_t i = 0; i < 4; ++i) {
      const std::uint64_t word = piece.words[i];
      // A lane under 0x20 is found exactly where no lane below it is one;
      // the zero lanes past the end are above every taken lane.
      const std::uint64_t under_blank = (word - kLanes * 0x20) & ~word;
      bits.special |= (under_blank | word | words::lanes_equal(word, '@')) & piece.taken[i];
      const std::uint64_t blanks = words::gathered(words::lanes_equal(word, ' '));
      bits.doubled |= blanks & ((blanks << 1) | (bits.blank_before & piece.carries[i]));
      bits.blank_before = blanks >> 7;
      const std::uint64_t seven_bits = word & kLowBits;
      const std::uint64_t from_a = seven_bits + kLanes * (0x80 - 'a');
      const std::uint64_t past_z = seven_bits + kLanes * (0x80 - 'z' - 1);
      lower[i] = from_a & ~past_z & ~word & kHighBits;
      hash.add(word - (lower[i] >> 2));
    }
    case_hash.add(case_marks(lower));
  });
  return digest_of(text, size, folded, bits, hash, case_hash);
}

// What the 16-byte vector code has of a text so far.
struct HalvesDigest {
  Hash hash;
  CaseHash case_hash;
  ClassBits bits;
  vectors::Bytes special{};

  // The bits of a lane in lane_bits(), and those of the first lane.
  static constexpr unsigned kLaneBits = vectors::kBitsPerLane;
  static constexpr std::uint64_t kFirstLane = (std::uint64_t{1} << kLaneBits) - 1;

  // The blanks after a blank in `blanks` (the lane bits of one half), the
  // one in front of its first lane told by bits.blank_before where
  // `carries` is all ones.
  void take_blanks(std::uint64_t blanks, std::uint64_t carries) {
    bits.doubled |= blanks & ((blanks << kLaneBits) | (bits.blank_before & carries & kFirstLane));
    bits.blank_before = blanks >> (16 * kLaneBits - 1) != 0 ? kAll : 0;
  }

  // Takes the piece of the halves `first` and `second`: `carries` is all
  // ones where the first byte follows the last one taken, `joined` where
  // the second half follows on from the first. The same classes, folded
  // words and marks as the word code and the AVX2 code.
  void take(vectors::Bytes first, vectors::Bytes second, std::uint64_t carries,
            std::uint64_t joined) {
    using Signed = std::int8_t __attribute__((vector_size(16)));
    std::uint8_t upper[32];
    std::uint8_t marks[32];
    std::size_t at = 0;
    for (const vectors::Bytes half : {first, second}) {
      // As signed bytes, those under 0x20 and those over 0x7F are both
      // less than 0x20.
      special |= std::bit_cast<vectors::Bytes>(std::bit_cast<Signed>(half) < 0x20) |
                 vectors::lanes_equal(half, '@');
      take_blanks(vectors::lane_bits(vectors::lanes_equal(half, ' ')), at == 0 ? carries : joined);
      const auto lower = std::bit_cast<vectors::Bytes>((half >= 'a') & (half <= 'z'));
      const vectors::Bytes folded = half - (lower & 0x20);
      const vectors::Bytes high = lower & 0x80;
      std::memcpy(upper + at, &folded, sizeof folded);
      std::memcpy(marks + at, &high, sizeof high);
      at += vectors::kWidth;
    }
    std::uint64_t words[4];
    std::uint64_t lower[4];
    for (std::size_t i = 0; i < 4; ++i) {
      words[i] = words::load_word(upper + 8 * i);
      lower[i] = words::load_word(marks + 8 * i);
    }
    for (const std::uint64_t word : words) {
      hash.add(word);
    }
    case_hash.add(case_marks(lower));
  }
};

// 16 bytes a step in the compiler's vector extensions (SSE2, NEON, or word
// code where the host has neither), the same pieces as the word code.
TextDigest digest_by_halves(const std::uint8_t* text, std::size_t size, std::size_t folded) {
  HalvesDigest digest{Hash(folded), CaseHash(size), {}};
  if (folded >= 32) {
    std::size_t at = 0;
    std::uint64_t carries = 0;
    for (; at + 32 <= folded; at += 32) {
      digest.take(vectors::load(text + at), vectors::load(text + at + 16), carries, kAll);
      carries = kAll;
    }
    if (at != folded) {
      digest.take(vectors::load(text + folded - 32), vectors::load(text + folded - 16), 0, kAll);
    }
  } else {
    digest.take(vectors::load(text), vectors::load(text + folded - 16), 0, 0);
  }
  digest.bits.special = vectors::any(digest.special) ? 1 : 0;
  return digest_of(text, size, folded, digest.bits, digest.hash, digest.case_hash);
}

}  // namespace

std::uint64_t hash_bytes(const std::uint8_t* bytes, std::size_t size) {
  Hash hash(size);
  for_each_piece(bytes, size, [&](const Piece& piece) {
    for (const std::uint64_t word : piece.words) {
      hash.add(word);
    }
  });
  return hash.value();
}

TextDigest digest_text_portable(const std::uint8_t* text, std::size_t size) {
  const std::size_t folded = folded_size(text, size);
  return folded < 16 ? digest_by_words(text, size, folded) : digest_by_halves(text, size, folded);
}

#if defined(__x86_64__)

namespace {

// What the AVX2 code has of a text so far.
struct VectorDigest {
  Hash hash;
  CaseHash case_hash;
  ClassBits bits;

  // Takes the piece `bytes`: `carries` is all ones where its first byte
  // follows the last one taken, `seam` has the bit of the lane that does
  // not follow the lane in front of it. The classes by compares and masks,
  // the folded bytes by a subtract.
  [[gnu::always_inline]] __attribute__((target("avx2"))) inline void take(__m256i bytes,
                                                                          std::uint64_t carries,
                                                                          std::uint32_t seam) {
    const __m256i blank = _mm256_set1_epi8(' ');
    // As signed bytes, those under 0x20 and those over 0x7F are both less
    // than 0x20.
    const __m256i odd = _mm256_or_si256(_mm256_cmpgt_epi8(blank, bytes),
                                        _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('@')));
    bits.special |= static_cast<std::uint32_t>(_mm256_movemask_epi8(odd));
    const std::uint64_t blanks =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, blank)));
    bits.doubled |=
        blanks & (((blanks << 1) & ~std::uint64_t{seam}) | (bits.blank_before & carries));
    bits.blank_before = blanks >> 31;
    const __m256i lower = _mm256_and_si256(_mm256_cmpgt_epi8(bytes, _mm256_set1_epi8('a' - 1)),
                                           _mm256_cmpgt_epi8(_mm256_set1_epi8('z' + 1), bytes));
    const __m256i upper = _mm256_sub_epi8(bytes, _mm256_and_si256(lower, _mm256_set1_epi8(0x20)));
    std::uint64_t words[4];
    std::memcpy(words, &upper, sizeof words);
    for (const std::uint64_t word : words) {
      hash.add(word);
    }
    // Each word's marks in a bit of its own of each lane, then the four
    // words put together.
    const __m256i marks =
        _mm256_srlv_epi64(_mm256_and_si256(lower, _mm256_set1_epi8(static_cast<char>(0x80))),
                          _mm256_set_epi64x(4, 5, 6, 7));
    const __m128i halves =
        _mm_or_si128(_mm256_castsi256_si128(marks), _mm256_extracti128_si256(marks, 1));
    case_hash.add(static_cast<std::uint64_t>(
        _mm_cvtsi128_si64(_mm_or_si128(halves, _mm_unpackhi_epi64(halves, halves)))));
  }
};

// 32 bytes a step, the same pieces as the portable code; no byte past the
// text is read. A text under 16 bytes is left to the portable code.
__attribute__((target("avx2"))) TextDigest digest_text_avx2(const std::uint8_t* text,
                                                            std::size_t size) {
  const std::size_t folded = folded_size(text, size);
  if (folded < 16) {
    return digest_by_words(text, size, folded);
  }
  VectorDigest digest{Hash(folded), CaseHash(size), {}};
  __m256i bytes;
  if (folded >= 32) {
    std::size_t at = 0;
    std::uint64_t carries = 0;
    for (; at + 32 <= folded; at += 32) {
      std::memcpy(&bytes, text + at, sizeof bytes);
      digest.take(bytes, carries, 0);
      carries = kAll;
    }
    if (at != folded) {
      std::memcpy(&bytes, text + folded - 32, sizeof bytes);
      digest.take(bytes, 0, 0);
    }
  } else {
    __m128i first;
    __m128i last;
    std::memcpy(&first, text, sizeof first);
    std::memcpy(&last, text + folded - 16, sizeof last);
    digest.take(_mm256_set_m128i(last, first), 0, std::uint32_t{1} << 16);
  }
  return digest_of(text, size, folded, digest.bits, digest.hash, digest.case_hash);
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
