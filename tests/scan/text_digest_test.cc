#include "scan/text_digest.h"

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
      ASSERT_EQ(digest.exact, hash_bytes(text.data(), text.size())) << round;
      ASSERT_EQ(digest.folded, hash_bytes(expected.folded.data(), expected.folded.size())) << round;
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
      EXPECT_EQ(digest.exact, hash_bytes(end - size, size));
    }
  });
}

}  // namespace
}  // namespace adagious::scan
