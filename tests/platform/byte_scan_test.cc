/*
 * Checks the byte scans by setting the plain entry points against their portable twins on
 * pseudo-random blocks. A hand-placed block then pins the bit order, which agreement alone could
 * not prove.
 */
#include "platform/byte_scan.h"

#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace adagious::platform {
namespace {

// Random blocks rich in the four line bytes and their neighbours.
std::vector<std::uint8_t> random_bytes(std::mt19937& random, std::size_t size) {
  // Some neighbours are line bytes with the high bit set, such as 0x8D for CR and 0x8A for LF, so
  // a compare that drops that bit is caught.
  constexpr std::uint8_t kAlphabet[] = {'\r', '\n', 0,   0x1A, 0x1B, 0x0C, 0x0E,
                                        0x19, 0x9A, 'a', ' ',  0xFF, 0x8D, 0x8A};
  std::vector<std::uint8_t> bytes(size);
  for (std::uint8_t& byte : bytes) {
    byte = random() % 3 == 0 ? kAlphabet[random() % std::size(kAlphabet)]
                             : static_cast<std::uint8_t>(random());
  }
  return bytes;
}

TEST(ByteScan, VectorAndPortablePathsAgree) {
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    const std::vector<std::uint8_t> bytes = random_bytes(random, std::size_t{64} * 4);
    LineByteMasks fast[4];
    LineByteMasks plain[4];
    classify_blocks(bytes.data(), 4, fast);
    classify_blocks_portable(bytes.data(), 4, plain);
    for (int i = 0; i < 4; ++i) {
      ASSERT_EQ(fast[i].carriage_returns, plain[i].carriage_returns);
      ASSERT_EQ(fast[i].line_feeds, plain[i].line_feeds);
      ASSERT_EQ(fast[i].others, plain[i].others);
    }
    // The start falls at any offset within the first block, and the end may equal it, so unaligned
    // and empty ranges are compared too.
    const std::size_t begin = random() % 64;
    const std::size_t end = begin + random() % (bytes.size() - begin);
    EXPECT_EQ(find_line_byte(bytes.data() + begin, bytes.data() + end),
              find_line_byte_portable(bytes.data() + begin, bytes.data() + end));
  }
}

// Bit i stands for byte i: LF at byte 1 gives 2, and bytes 31 and 32 straddle the middle of the
// 64-bit mask.
TEST(ByteScan, MasksMarkEachByte) {
  std::vector<std::uint8_t> block(64, 'x');
  block[0] = '\r';
  block[1] = '\n';
  block[31] = 0;
  block[32] = 0x1A;
  block[63] = '\r';
  LineByteMasks masks;
  classify_blocks(block.data(), 1, &masks);
  EXPECT_EQ(masks.carriage_returns, (std::uint64_t{1} << 63) | 1);
  EXPECT_EQ(masks.line_feeds, 2U);
  EXPECT_EQ(masks.others, (std::uint64_t{1} << 31) | (std::uint64_t{1} << 32));
}

}  // namespace
}  // namespace adagious::platform
