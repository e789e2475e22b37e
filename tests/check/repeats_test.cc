#include "check/repeats.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace adagious::check {
namespace {

struct Quote {
  std::uint64_t loose;
  std::uint64_t exact;
};

// The repeats a reading that keeps every quote seen tells: a quote repeats
// the first with its loosened hash as it stands where that one has its tag,
// else the first with its loosened hash and tag; with neither, only but for
// case and blanks, the first with its loosened hash.
Repeats told_by_a_model(const std::vector<Quote>& quotes) {
  Repeats repeats(SIZE_MAX);
  std::map<std::uint64_t, std::uint64_t> first;
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint64_t> first_with_tag;
  for (std::uint64_t line = 1; line <= quotes.size(); ++line) {
    const std::uint64_t hash = quotes[line - 1].loose >> 4;
    const std::uint64_t tag = quotes[line - 1].exact & QuoteRecords::kTagMask;
    const auto [seen, is_first] = first.try_emplace(hash, line);
    const auto [seen_with_tag, is_first_with_tag] = first_with_tag.try_emplace({hash, tag}, line);
    if (is_first) {
      continue;
    }
    rules::Report::Lines& kind = is_first_with_tag ? repeats.loose_only : repeats.exact;
    kind.first.push_back(line);
    kind.of.push_back(is_first_with_tag ? seen->second : seen_with_tag->second);
    ++kind.count;
  }
  return repeats;
}

// Quotes whose hashes all fall in one bucket, in the last group of slots
// of its table and with the same byte beside their slots, so that each
// look passes over slots of other hashes with its byte, groups fill and
// the search goes on past the end of the table to its start; among quotes
// of other buckets. Each kind of repeat is told with the quote it repeats,
// however the quotes are cut into stretches.
TEST(RepeatSearch, HashesCrowdedIntoOneGroupAreEachToldApart) {
  std::vector<Quote> quotes;
  std::uint32_t state = 11;
  const auto next = [&] {
    state = state * 1103515245 + 12345;
    return state >> 8;
  };
  for (int i = 0; i < 600; ++i) {
    if (i % 4 == 3) {
      // Anywhere, seldom a repeat.
      quotes.push_back({std::uint64_t{next()} << 40 | next(), next()});
      continue;
    }
    // Bucket 0x5A, the same byte beside the slot (bits 48-55), the last
    // group (bits 4-12 set); one of 70 hashes by bits 24-31, three tags.
    const std::uint64_t loose = std::uint64_t{0x5A} << 56 | std::uint64_t{0xC3} << 48 |
                                std::uint64_t{next() % 70} << 24 | 0x1FF0;
    quotes.push_back({loose, next() % 3});
  }
  const Repeats expected = told_by_a_model(quotes);
  ASSERT_GT(expected.exact.count, 100U);
  ASSERT_GT(expected.loose_only.count, 50U);
  for (const std::size_t cut : {std::size_t{600}, std::size_t{1}, std::size_t{250}}) {
    SCOPED_TRACE(cut);
    RecordBlocks blocks;
    QuoteRecords first(blocks);
    QuoteRecords second(blocks);
    for (std::size_t i = 0; i < quotes.size(); ++i) {
      (i < cut ? first : second).add(quotes[i].loose, quotes[i].exact);
    }
    first.file_staged();
    second.file_staged();
    const StretchRecords stretches[] = {{&first, 0}, {&second, first.quotes()}};
    for (const std::size_t workers : {std::size_t{1}, std::size_t{4}}) {
      const Repeats found = find_repeats(stretches, quotes.size(), workers, SIZE_MAX);
      EXPECT_EQ(found.exact.first, expected.exact.first);
      EXPECT_EQ(found.exact.of, expected.exact.of);
      EXPECT_EQ(found.exact.count, expected.exact.count);
      EXPECT_EQ(found.loose_only.first, expected.loose_only.first);
      EXPECT_EQ(found.loose_only.of, expected.loose_only.of);
      EXPECT_EQ(found.loose_only.count, expected.loose_only.count);
    }
  }
}

}  // namespace
}  // namespace adagious::check
