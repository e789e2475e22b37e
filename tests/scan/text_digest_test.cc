#include "scan/text_digest.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/resources.h"
#include "scan_paths.h"

namespace adagious::scan {
namespace {

// What one pass must find, byte by byte: the classes, and the bytes whose
// hash is the folded one.
struct Expected {
  TextBytes classes;
  std::vector<std::uint8_t> folded;
};

Expected byte_by_byte(const std::vector<std::uint8_t>& text) {
  Expected expected;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t byte = text[i];
    expected.classes.special =
        expected.classes.special || byte < 0x20 || byte > 0x7F || byte == '@';
    expected.classes.doubled_blank =
        expected.classes.doubled_blank || (byte == ' ' && i != 0 && text[i - 1] == ' ');
    expected.folded.push_back(byte >= 'a' && byte <= 'z' ? byte - 0x20 : byte);
  }
  expected.classes.leading_blank = !text.empty() && text[0] == ' ';
  if (!text.empty() && text.back() == ' ') {
    expected.folded.pop_back();
  }
  return expected;
}

// Random texts of every length across a few pieces, rich in the bytes at
// the edges of each class (blanks, @, a-z and their neighbours, the bytes
// either side of 0x20 and 0x7F, NUL): on every scan path one pass finds what
// the byte-by-byte reading does.
TEST(TextDigest, OnePassFindsWhatAByteByByteReadingDoes) {
  testkit::on_every_scan_path([&] {
    constexpr std::uint8_t kAlphabet[] = {'a',  'z',  'A',  'Z',  '`', '{', '@', ' ', '\t',
                                          0x1F, 0x7F, 0x80, 0xFF, 0,   'q', ' ', ' '};
    std::mt19937 random(23);
    for (int round = 0; round < 20000; ++round) {
      std::vector<std::uint8_t> text(random() % 140);
      const bool rare = random() % 2 == 0;  // Most texts have no special byte.
      for (std::uint8_t& byte : text) {
        byte = rare && random() % 30 != 0 ? static_cast<std::uint8_t>('a' + random() % 26)
                                          : kAlphabet[random() % std::size(kAlphabet)];
      }
      const Expected expected = byte_by_byte(text);
      const TextDigest digest = digest_text(text.data(), text.size());
      ASSERT_EQ(digest.classes, expected.classes) << round;
      ASSERT_EQ(digest.folded, hash_bytes(expected.folded.data(), expected.folded.size())) << round;
      ASSERT_EQ(digest.exact, digest_text_portable(text.data(), text.size()).exact) << round;
    }
  });
}

// The hash tells apart texts that differ only in length (zero bytes at the
// end) or in one byte anywhere.
TEST(TextDigest, TextsOfOneByteMoreOrOtherHashApart) {
  const std::vector<std::uint8_t> text(40, 'x');
  const std::uint64_t whole = hash_bytes(text.data(), text.size());
  std::vector<std::uint8_t> longer = text;
  longer.push_back(0);
  EXPECT_NE(hash_bytes(longer.data(), longer.size()), whole);
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::vector<std::uint8_t> other = text;
    other[i] = 'y';
    EXPECT_NE(hash_bytes(other.data(), other.size()), whole) << i;
  }
}

// The hash as it stands tells apart a text from each of its variants that
// differ in one byte anywhere, in the case of one letter, or by a blank or
// a zero byte at the end, at every length across a few pieces (where the
// pieces overlap and where they do not) and on every scan path; the folded
// hash tells apart the variants that differ folded.
TEST(TextDigest, EachVariantOfATextHashesApart) {
  testkit::on_every_scan_path([&] {
    std::mt19937 random(5);
    for (std::size_t size = 0; size <= 100; ++size) {
      std::vector<std::uint8_t> text(size);
      for (std::uint8_t& byte : text) {
        byte = static_cast<std::uint8_t>((random() % 2 != 0 ? 'a' : 'A') + random() % 26);
      }
      const TextDigest digest = digest_text(text.data(), text.size());
      const auto differs = [&](const std::vector<std::uint8_t>& other, bool folded_alike,
                               const char* what, std::size_t at) {
        const TextDigest variant = digest_text(other.data(), other.size());
        EXPECT_NE(variant.exact, digest.exact) << what << " at " << at << " of " << size;
        EXPECT_EQ(variant.folded == digest.folded, folded_alike)
            << what << " at " << at << " of " << size;
      };
      for (std::size_t at = 0; at < size; ++at) {
        std::vector<std::uint8_t> other = text;
        other[at] ^= 0x20;  // The other case.
        differs(other, true, "case", at);
        other[at] ^= 0x01;
        differs(other, false, "byte", at);
      }
      for (const std::uint8_t end : {std::uint8_t{' '}, std::uint8_t{0}}) {
        std::vector<std::uint8_t> longer = text;
        longer.push_back(end);
        differs(longer, end == ' ', end == ' ' ? "a blank after" : "a zero byte after", size);
      }
    }
  });
}

// Of many texts that differ only in case, and so loosen alike, the low bits
// of the hash as it stands, which the check and the importer keep, fall
// together about as often as those of random numbers would: the marks of
// the a-z bytes are mixed into every bit.
TEST(TextDigest, CaseVariantsSpreadOverTheLowBits) {
  constexpr unsigned kBits = 18;
  constexpr std::uint64_t kTexts = std::uint64_t{1} << 16;
  for (const std::size_t size : {std::size_t{20}, std::size_t{45}, std::size_t{77}}) {
    std::vector<std::uint32_t> tags;
    std::vector<std::uint8_t> text(size, 'q');
    for (std::uint64_t i = 0; i < kTexts; ++i) {
      // The cases of the first bytes from the bits of a number no other
      // text has (an odd multiple is one to one): no two texts alike.
      const std::uint64_t cases = i * 0x9E3779B97F4A7C15U;
      for (std::size_t at = 0; at < std::min<std::size_t>(size, 64); ++at) {
        text[at] = (cases >> at & 1) != 0 ? 'a' : 'A';
      }
      tags.push_back(static_cast<std::uint32_t>(digest_text(text.data(), size).exact) &
                     ((1U << kBits) - 1));
    }
    std::sort(tags.begin(), tags.end());
    std::size_t pairs = 0;
    for (std::size_t i = 0, j = 0; i < tags.size(); i = j) {
      while (j < tags.size() && tags[j] == tags[i]) {
        ++j;
      }
      pairs += (j - i) * (j - i - 1) / 2;
    }
    // Of about 2^31 pairs, 2^31 / 2^18 = 8,192 expected, give or take 90.
    EXPECT_GT(pairs, 7700U) << size;
    EXPECT_LT(pairs, 8700U) << size;
  }
}

// Text that ends where its memory ends is read without a byte past it.
TEST(TextDigest, TextEndingAtTheEndOfItsMemory) {
  testkit::on_every_scan_path([&] {
    constexpr std::size_t kBytes = std::size_t{2} << 20;
    const platform::LargeMemory memory(kBytes);
    auto* const end = static_cast<std::uint8_t*>(memory.data()) + kBytes;
    for (std::size_t size = 1; size <= 70; ++size) {
      std::memset(end - size, 'a', size);
      const TextDigest digest = digest_text(end - size, size);
      EXPECT_FALSE(digest.classes.special);
      EXPECT_EQ(digest.folded, hash_bytes(std::vector<std::uint8_t>(size, 'A').data(), size));
    }
  });
}

}  // namespace
}  // namespace adagious::scan
