#include "textfile/line_index.h"

#include <gtest/gtest.h>

namespace adagious::textfile {
namespace {

TEST(LineIndex, StaysBoundedAndFindsNearestCheckpoint) {
  LineIndex index;
  constexpr std::uint64_t kLines = 5'000'000;
  for (std::uint64_t line = 1; line <= kLines; ++line) {
    index.note({line, line * 10, 0, 0});
  }
  const Checkpoint near_end = index.nearest(kLines);
  EXPECT_LE(near_end.lines, kLines);
  EXPECT_EQ(near_end.offset, near_end.lines * 10);
  // Never further back than the spacing a full index of kCapacity points has.
  EXPECT_LT(kLines - near_end.lines, 2 * kLines / LineIndex::kCapacity);
  EXPECT_EQ(index.nearest(5).lines, 0U);
  EXPECT_EQ(index.nearest(5).offset, 0U);
}

}  // namespace
}  // namespace adagious::textfile
