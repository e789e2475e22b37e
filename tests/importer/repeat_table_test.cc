#include "importer/repeat_table.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace adagious::importer {
namespace {

using Found = RepeatTable::Found;

// What the table keeps of a quote's two hashes, and what it must answer:
// the same 40 bits of the loosened hash and 18 of the exact one are a
// repeat; the same 40 alone, a quote that differs in case and blanks.
class Model {
 public:
  Found add(std::uint64_t loose, std::uint64_t exact) {
    const std::uint64_t kept_loose = loose >> 24;
    const std::uint64_t tag = exact & 0x3FFFF;
    if (!keys_.insert({kept_loose, tag}).second) {
      return Found::kExact;
    }
    return looses_[kept_loose]++ == 0 ? Found::kNew : Found::kLoose;
  }

 private:
  std::set<std::pair<std::uint64_t, std::uint64_t>> keys_;
  std::map<std::uint64_t, int> looses_;
};

void answers_as_the_keys_it_keeps(std::uint64_t told);

// Keys as an import meets them: new ones, repeats of earlier ones, ones
// that differ from an earlier one in case and blanks alone, and crowds
// whose loosened hashes agree in the bits that choose a part and a home
// (and those of one quote in many forms), which fill one neighbourhood of
// a part far beyond what its slots take.
// The same whether the table is told to expect nothing, as many keys as
// come, or far more.
TEST(RepeatTable, AnswersAsTheKeysItKeeps) {
  for (const std::uint64_t told :
       {std::uint64_t{0}, std::uint64_t{300000}, std::uint64_t{1} << 40}) {
    SCOPED_TRACE(told);
    answers_as_the_keys_it_keeps(told);
  }
}

void answers_as_the_keys_it_keeps(std::uint64_t told) {
  std::mt19937_64 random(7);
  RepeatTable table;
  Model model;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> added;
  std::uint64_t crowd = 0;
  constexpr int kSteps = 300000;
  for (int step = 0; step < kSteps; ++step) {
    if (told != 0 && step % 1000 == 0) {
      table.expect(told - std::min<std::uint64_t>(told, static_cast<std::uint64_t>(step)));
    }
    std::uint64_t loose = random();
    std::uint64_t exact = random();
    const int kind = static_cast<int>(random() % 16);
    if (kind == 0 && !added.empty()) {
      std::tie(loose, exact) = added[random() % added.size()];  // A repeat.
    } else if (kind == 1 && !added.empty()) {
      loose = added[random() % added.size()].first;  // Differs in case and blanks.
    } else if (kind == 2) {
      loose = 0xAB12340000000000U | (random() & 0xFFFFFFFFFFU);  // One neighbourhood.
    } else if (kind == 3) {
      loose = 0x5500000000000000U | crowd++ % 50 << 24;  // Fifty quotes, in many forms.
    }
    added.emplace_back(loose, exact);
    ASSERT_EQ(table.add(loose, exact), model.add(loose, exact)) << "step " << step;
  }
  Model kept;
  std::size_t distinct = 0;
  for (const auto& [loose, exact] : added) {
    if (kept.add(loose, exact) != Found::kExact) {
      ++distinct;
    }
  }
  EXPECT_EQ(table.size(), distinct);
}

// A million distinct quotes take under eight bytes each (slots of six
// bytes; ten million fill slots of five), and quotes added again take
// nothing more.
TEST(RepeatTable, TakesFewBytesAQuoteAndNoneForRepeats) {
  std::mt19937_64 random(11);
  RepeatTable table;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> added(1000000);
  for (auto& [loose, exact] : added) {
    loose = random();
    exact = random();
    ASSERT_NE(table.add(loose, exact), Found::kExact);
  }
  const std::size_t bytes = table.bytes();
  EXPECT_LE(bytes, added.size() * 8);
  for (const auto& [loose, exact] : added) {
    ASSERT_EQ(table.add(loose, exact), Found::kExact);
  }
  EXPECT_EQ(table.bytes(), bytes);
  EXPECT_EQ(table.size(), added.size());
}

// Told how many more keys will come, the table grows straight to the size
// they take, and no bigger; told far more than come, it ends at most about
// twice as big as when told nothing, and repeats still take nothing more.
TEST(RepeatTable, GrowsByWhatItIsToldToExpectAtMostTwiceOver) {
  constexpr std::size_t kKeys = 1000000;
  const auto filled = [&](std::uint64_t told) {
    std::mt19937_64 random(11);
    RepeatTable table;
    for (std::size_t key = 0; key < kKeys; ++key) {
      if (told != 0 && key % 20000 == 0) {
        table.expect(told - std::min<std::uint64_t>(told, key));
      }
      table.add(random(), random());
    }
    const std::size_t bytes = table.bytes();
    random.seed(11);
    table.expect(std::uint64_t{1} << 40);
    for (std::size_t key = 0; key < kKeys; ++key) {
      table.add(random(), random());
    }
    EXPECT_EQ(table.bytes(), bytes) << "repeats, told " << told;
    EXPECT_EQ(table.size(), kKeys);
    return bytes;
  };
  const std::size_t untold = filled(0);
  EXPECT_LE(filled(kKeys), untold * 21 / 20);
  const std::size_t told_too_many = filled(10 * kKeys);
  EXPECT_LE(told_too_many, untold * 9 / 4);
  EXPECT_GT(told_too_many, untold);
}

}  // namespace
}  // namespace adagious::importer
