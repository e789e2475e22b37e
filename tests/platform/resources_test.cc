#include "platform/resources.h"

#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

namespace adagious::platform {
namespace {

TEST(LargeMemory, IsZeroFilledWritableAndMovesItsMapping) {
  // Over one large page and not a whole number of them.
  constexpr std::size_t kBytes = (std::size_t{5} << 20) + 12345;
  LargeMemory memory(kBytes);
  auto* const bytes = static_cast<std::uint8_t*>(memory.data());
  ASSERT_NE(bytes, nullptr);
  for (std::size_t i = 0; i < kBytes; i += 4096) {
    ASSERT_EQ(bytes[i], 0) << i;
  }
  EXPECT_EQ(bytes[kBytes - 1], 0);
  std::memset(bytes, 0xA5, kBytes);
  LargeMemory moved(std::move(memory));
  EXPECT_EQ(memory.data(), nullptr);  // NOLINT(bugprone-use-after-move): what a move leaves.
  EXPECT_EQ(moved.data(), bytes);
  EXPECT_EQ(static_cast<std::uint8_t*>(moved.data())[kBytes - 1], 0xA5);
  EXPECT_EQ(LargeMemory(0).data(), nullptr);
}

TEST(UsableProcessors, AtLeastOne) {
  EXPECT_GE(usable_processors(), 1U);
}

}  // namespace
}  // namespace adagious::platform
