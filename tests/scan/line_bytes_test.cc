#include "scan/line_bytes.h"

#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "scan_paths.h"

namespace adagious::scan {
namespace {

bool is_line_byte(std::uint8_t byte) {
  return byte == '\r' || byte == '\n' || byte == 0 || byte == 0x1A;
}

// Random bytes rich in the four line bytes and their neighbours, read from
// every offset: each mark is a line byte, and the finder stops at each line
// byte in turn, past the last whole block too.
TEST(LineBytes, MarksAndFinderAgreeWithAByteByByteReading) {
  testkit::on_every_scan_path([&] {
    constexpr std::uint8_t kAlphabet[] = {'\r', '\n', 0, 0x1A, 0x1B, 0x0C, 0x0E, 0x19, 0x9A, 'a'};
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
      std::vector<std::uint8_t> bytes(random() % 9000);
      const std::size_t sparse = 1 + random() % 200;  // One line byte in about this many.
      for (std::uint8_t& byte : bytes) {
        byte = random() % sparse == 0 ? kAlphabet[random() % 4]
                                      : kAlphabet[4 + random() % (std::size(kAlphabet) - 4)];
      }
      const std::size_t blocks = bytes.size() / 64;
      std::vector<std::uint64_t> masks(blocks);
      mark_line_bytes(bytes.data(), blocks, masks.data());
      for (std::size_t i = 0; i < 64 * blocks; ++i) {
        ASSERT_EQ((masks[i / 64] >> (i % 64) & 1) != 0, is_line_byte(bytes[i]))
            << round << " " << i;
      }
      LineByteFinder finder;
      std::size_t at = random() % 70;
      while (at < bytes.size()) {
        std::size_t expected = at;
        while (expected < bytes.size() && !is_line_byte(bytes[expected])) {
          ++expected;
        }
        ASSERT_EQ(finder.next(bytes.data(), bytes.size(), at), expected) << round << " " << at;
        at = expected + 1 + random() % 3;
      }
      EXPECT_EQ(finder.next(bytes.data(), bytes.size(), bytes.size()), bytes.size());
    }
  });
}

}  // namespace
}  // namespace adagious::scan
