#include "importer/repeat_finder.h"

#include <cstdint>
#include <new>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "failing_allocator.h"

namespace adagious::importer {
namespace {

using Key = RepeatFinder::Key;

// Batches of every size, empty too, with repeats within a batch and
// across batches and quotes that differ in case and blanks alone, each
// told to expect more or nothing: the answers are the table's, key by key.
TEST(RepeatFinder, AnswersAsTheTableDoesKeyByKey) {
  std::mt19937_64 random(3);
  RepeatFinder finder;
  RepeatTable table;
  std::vector<Key> added;
  for (const std::size_t size : std::vector<std::size_t>{0, 1, 2, 9, 4096, 0, 70000, 5, 100000}) {
    SCOPED_TRACE(size);
    std::vector<Key> keys;
    keys.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
      Key key{random(), random()};
      const auto kind = random() % 8;
      if (kind == 0 && !added.empty()) {
        key = added[random() % added.size()];  // A repeat.
      } else if (kind == 1 && !added.empty()) {
        key.loose = added[random() % added.size()].loose;  // Differs in case and blanks.
      }
      added.push_back(key);
      keys.push_back(key);
    }
    const std::uint64_t more = size % 2 == 0 ? 0 : size * 4;
    std::vector<RepeatTable::Found> expected;
    expected.reserve(keys.size());
    table.expect(more);
    for (const Key& key : keys) {
      expected.push_back(table.add(key.loose, key.exact));
    }
    std::vector<Key> handed = keys;
    finder.hand_over(handed, more);
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(finder.answers(), expected);
  }
}

// A table that cannot grow on the finder's thread fails the thread that
// asked, with the allocation's own failure; the finder ends cleanly, and
// takes its next batch.
TEST(RepeatFinder, AFailureOnItsThreadIsRaisedOnTheThreadThatAsked) {
  RepeatFinder finder;
  std::vector<Key> keys = {{1, 2}, {3, 4}};
  {
    const check::FailOffThisThread failing;
    finder.hand_over(keys, 0);
    EXPECT_THROW(finder.answers(), std::bad_alloc);
  }
  std::vector<Key> again = {{5, 6}};
  finder.hand_over(again, 0);
  EXPECT_EQ(finder.answers(), std::vector<RepeatTable::Found>{RepeatTable::Found::kNew});
}

}  // namespace
}  // namespace adagious::importer
