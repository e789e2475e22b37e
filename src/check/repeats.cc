#include "check/repeats.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <new>
#include <unordered_map>
#include <utility>

#include "error/error.h"
#include "scan/vectors.h"
#include "textfile/threads.h"

namespace adagious::check {

// Room for records that cannot be had is out of memory, whichever line is
// being read: not a line too long to hold.
void* RecordBlocks::take() {
  const std::scoped_lock lock(taking_);
  if (blocks_left_ == 0) {
    try {
      chunks_.emplace_back(kChunkSize);
    } catch (const std::bad_alloc&) {
      error::raise_error(error::ErrorNumber::kOutOfMemory);
    }
    blocks_left_ = kChunkSize / kBlockSize;
  }
  auto* const chunk = static_cast<unsigned char*>(chunks_.back().data());
  return chunk + (kChunkSize / kBlockSize - blocks_left_--) * kBlockSize;
}

void QuoteRecords::file_staged() {
  for (std::size_t i = 0; i < staged_count_; ++i) {
    Bucket& bucket = buckets_[staged_buckets_[i]];
    if (bucket.last == nullptr || bucket.in_last == kPerBlock) {
      extend(bucket);
    }
    bucket.last->records[bucket.in_last++] = staged_[i];
    ++bucket.count;
  }
  staged_count_ = 0;
}

namespace {

// A record as the search knows it: its stretch, its bucket and its place
// among the bucket's records of the stretch (from 0), which sort as the
// lines do within a bucket.
using Place = std::uint64_t;
constexpr Place place_of(std::size_t stretch, std::size_t bucket, std::uint64_t nth) {
  return std::uint64_t{stretch} << 40 | std::uint64_t{bucket} << 32 | nth;
}
constexpr std::size_t stretch_of(Place place) {
  return static_cast<std::size_t>(place >> 40);
}
constexpr std::size_t bucket_of(Place place) {
  return static_cast<std::size_t>(place >> 32 & 0xFF);
}
constexpr std::uint64_t nth_of(Place place) {
  return place & 0xFFFFFFFF;
}

// The repeats of one kind in one bucket: the first few, each with the
// quote it repeats, and a count.
struct Found {
  std::vector<std::pair<Place, Place>> first;
  std::uint64_t count = 0;
  void add(Place repeat, Place of, std::size_t shown) {
    if (first.size() < shown) {
      first.emplace_back(repeat, of);
    }
    ++count;
  }
};
struct BucketRepeats {
  Found exact;
  Found loose_only;
};

// The table a worker looks up the records of a bucket in, kept from one
// bucket to the next so that no bucket pays for fresh pages, in memory the
// search maps for all its workers at once: open
// addressing by the low bits of the hash in groups of 16 slots, at most two
// thirds full. A slot of 12 bytes holds the record of a hash's first quote
// and that quote's ordinal among the bucket's records; a byte of each slot,
// 16 side by side for a group, holds 8 other bits of the hash, or 0 when
// the slot is free. A look compares the 16 bytes of a group at once and
// reads a slot only where its byte matches, so it takes no turns that are
// hard to foresee, and the table of a bucket of 40,000 quotes (a file of
// 10 million) fits in a processor's own second-level cache.
class Table {
 public:
  static constexpr std::size_t kGroup = scan::vectors::kWidth;

  // The slots a table needs for `count` hashes.
  static std::size_t slots_for(std::uint64_t count) {
    return std::bit_ceil(std::max<std::size_t>(count + count / 2, kGroup));
  }
  // The bytes of a table of `slots` slots.
  static constexpr std::size_t bytes_for(std::size_t slots) { return slots * (kSlot + 1); }

  // A table in the `bytes_for(slots)` bytes at `memory`.
  Table(unsigned char* memory, std::size_t slots)
      : marks_(memory), slots_(memory + slots), room_(slots) {}

  // Empties the table, with room for `count` hashes, at most the slots it
  // was made with.
  void clear_for(std::uint64_t count) {
    const std::size_t slots = std::min(slots_for(count), room_);
    std::fill_n(marks_, slots, 0);
    group_mask_ = slots / kGroup - 1;
    other_tags_.clear();
  }

  // Asks the cache early for the group `record` is looked for in.
  void foresee(std::uint64_t record) const {
    __builtin_prefetch(&marks_[group_of(record >> QuoteRecords::kTagBits) * kGroup]);
  }

  // The slot of the quote that first had the hash of `record`, and that
  // slot's record and ordinal; a hash not met before is kept with
  // `ordinal` (from 1), and then `ordinal` is 0 in what is returned.
  struct Found {
    std::size_t slot;
    std::uint64_t record;
    std::uint32_t ordinal;
  };
  Found find_or_add(std::uint64_t record, std::uint32_t ordinal) {
    namespace vectors = scan::vectors;
    const std::uint64_t hash = record >> QuoteRecords::kTagBits;
    const auto mark_byte = static_cast<std::uint8_t>(hash >> 44);
    const auto mark = static_cast<std::uint8_t>(mark_byte + (mark_byte == 0 ? 1 : 0));
    // One bit of each lane's, where a lane gives several.
    constexpr std::uint64_t kLaneBit =
        vectors::kBitsPerLane == 1 ? ~std::uint64_t{0} : 0x1111111111111111;
    static_assert(vectors::kBitsPerLane == 1 || vectors::kBitsPerLane == 4);
    for (std::size_t group = group_of(hash);; group = (group + 1) & group_mask_) {
      const vectors::Bytes marks = vectors::load(&marks_[group * kGroup]);
      for (std::uint64_t alike = vectors::lane_bits(vectors::lanes_equal(marks, mark)) & kLaneBit;
           alike != 0; alike &= alike - 1) {
        const std::size_t slot =
            group * kGroup +
            static_cast<std::size_t>(std::countr_zero(alike)) / vectors::kBitsPerLane;
        std::uint64_t kept = 0;
        std::memcpy(&kept, &slots_[slot * kSlot], 8);
        if (kept >> QuoteRecords::kTagBits == hash) {
          std::uint32_t first = 0;
          std::memcpy(&first, &slots_[slot * kSlot + 8], 4);
          return {slot, kept, first};
        }
      }
      const std::uint64_t free = vectors::lane_bits(vectors::lanes_equal(marks, 0));
      if (free != 0) {
        const std::size_t slot = group * kGroup + static_cast<std::size_t>(std::countr_zero(free)) /
                                                      vectors::kBitsPerLane;
        marks_[slot] = mark;
        std::memcpy(&slots_[slot * kSlot], &record, 8);
        std::memcpy(&slots_[slot * kSlot + 8], &ordinal, 4);
        return {slot, record, 0};
      }
    }
  }

  // The ordinal of the first quote with the tag of `record` among those
  // with the hash of the one in `slot`, other than that one's own tag;
  // `ordinal` where it is the first.
  std::uint32_t first_with_tag(std::size_t slot, std::uint64_t record, std::uint32_t ordinal) {
    return other_tags_.try_emplace(slot << 16 | (record & QuoteRecords::kTagMask), ordinal)
        .first->second;
  }

 private:
  static constexpr std::size_t kSlot = 12;
  std::size_t group_of(std::uint64_t hash) const { return hash & group_mask_; }

  unsigned char* marks_;
  unsigned char* slots_;
  std::size_t room_;
  std::size_t group_mask_ = 0;
  // (slot << 16 | tag) to ordinal.
  std::unordered_map<std::uint64_t, std::uint32_t> other_tags_;
};

// How many records of each bucket of each stretch the search takes: all of
// those on lines up to `last_line` of the file.
std::vector<std::array<std::uint64_t, QuoteRecords::kBuckets>> records_taken(
    std::span<const StretchRecords> stretches, std::uint64_t last_line) {
  std::vector<std::array<std::uint64_t, QuoteRecords::kBuckets>> taken(stretches.size());
  for (std::size_t s = 0; s < stretches.size(); ++s) {
    const QuoteRecords& records = *stretches[s].records;
    const std::uint64_t before = stretches[s].lines_before;
    const std::uint64_t lines =
        before >= last_line ? 0 : std::min(records.quotes(), last_line - before);
    taken[s].fill(0);
    if (lines == records.quotes()) {
      for (std::size_t bucket = 0; bucket < QuoteRecords::kBuckets; ++bucket) {
        taken[s][bucket] = records.count(bucket);
      }
    } else {
      records.walk_lines(lines, [&](std::uint8_t bucket) {
        ++taken[s][bucket];
        return true;
      });
    }
  }
  return taken;
}

// The repeats in one bucket of every stretch. A quote can only repeat
// another as it stands when it does so loosened, so each loosened hash
// keeps the tag of its first quote, and the other tags met with it go into
// a map; each repeat is told with the quote it repeats.
BucketRepeats bucket_repeats(
    std::span<const StretchRecords> stretches,
    std::span<const std::array<std::uint64_t, QuoteRecords::kBuckets>> taken, std::size_t bucket,
    Table& table, std::span<std::uint32_t> first_ordinals, std::size_t shown) {
  std::uint64_t count = 0;
  for (const auto& records : taken) {
    count += records[bucket];
  }
  // The ordinal a stretch's first record of the bucket has, from 1; one
  // more at the end.
  first_ordinals[0] = 1;
  for (std::size_t s = 0; s < stretches.size(); ++s) {
    first_ordinals[s + 1] = first_ordinals[s] + static_cast<std::uint32_t>(taken[s][bucket]);
  }
  const auto place_of_ordinal = [&](std::uint32_t ordinal) {
    const auto s = static_cast<std::size_t>(
        std::upper_bound(first_ordinals.begin(), first_ordinals.end(), ordinal) -
        first_ordinals.begin() - 1);
    return place_of(s, bucket, ordinal - first_ordinals[s]);
  };
  constexpr std::size_t kAhead = 8;
  table.clear_for(count);
  BucketRepeats repeats;
  std::uint32_t ordinal = 0;
  for (std::size_t s = 0; s < stretches.size(); ++s) {
    const auto look_up = [&](std::uint64_t record) {
      const Table::Found found = table.find_or_add(record, ++ordinal);
      if (found.ordinal == 0) {
        return;
      }
      const Place place = place_of(s, bucket, ordinal - first_ordinals[s]);
      if (record == found.record) {
        repeats.exact.add(place, place_of_ordinal(found.ordinal), shown);
        return;
      }
      const std::uint32_t first = table.first_with_tag(found.slot, record, ordinal);
      if (first == ordinal) {
        repeats.loose_only.add(place, place_of_ordinal(found.ordinal), shown);
      } else {
        repeats.exact.add(place, place_of_ordinal(first), shown);
      }
    };
    stretches[s].records->walk(bucket, taken[s][bucket], [&](std::span<const std::uint64_t> block) {
      for (std::size_t i = 0; i < block.size(); ++i) {
        // The group a few records on is asked for early: the table is too
        // big for the nearest cache, and the records say where they go.
        if (i + kAhead < block.size()) {
          table.foresee(block[i + kAhead]);
        }
        look_up(block[i]);
      }
    });
  }
  return repeats;
}

// The lines of `places` (sorted, no two alike), each of the first records
// of the n-th byte naming its bucket in its stretch's line order; one walk
// over the lines of each stretch that holds one, stretches on threads.
std::vector<std::uint64_t> lines_of(std::span<const StretchRecords> stretches,
                                    std::span<const Place> places) {
  std::vector<std::uint64_t> lines(places.size());
  std::vector<std::pair<std::size_t, std::size_t>> ranges;  // Of `places`, a stretch each.
  for (std::size_t i = 0; i < places.size();) {
    std::size_t end = i;
    while (end < places.size() && stretch_of(places[end]) == stretch_of(places[i])) {
      ++end;
    }
    ranges.emplace_back(i, end);
    i = end;
  }
  textfile::on_threads(ranges.size(), [&](std::size_t r) {
    const auto [begin, end] = ranges[r];
    const StretchRecords& stretch = stretches[stretch_of(places[begin])];
    // Each bucket's places are in order: `next` is the first not found yet.
    std::array<std::size_t, QuoteRecords::kBuckets> next{};
    std::array<std::size_t, QuoteRecords::kBuckets> last{};
    next.fill(end);
    for (std::size_t i = end; i-- > begin;) {
      next[bucket_of(places[i])] = i;
    }
    last.fill(end);
    for (std::size_t i = begin; i < end; ++i) {
      last[bucket_of(places[i])] = i + 1;
    }
    std::array<std::uint64_t, QuoteRecords::kBuckets> seen{};
    std::size_t left = end - begin;
    std::uint64_t line = stretch.lines_before;
    stretch.records->walk_lines(stretch.records->quotes(), [&](std::uint8_t bucket) {
      ++line;
      const std::uint64_t nth = seen[bucket]++;
      std::size_t& wanted = next[bucket];
      if (wanted < last[bucket] && nth_of(places[wanted]) == nth) {
        lines[wanted++] = line;
        --left;
      }
      return left != 0;
    });
  });
  return lines;
}

// The repeats of one kind from every bucket, in line order, up to `shown`.
rules::Report::Lines told(const std::vector<BucketRepeats>& buckets, Found BucketRepeats::*kind,
                          std::span<const Place> places, std::span<const std::uint64_t> lines,
                          std::size_t shown) {
  const auto line = [&](Place place) {
    return lines[static_cast<std::size_t>(std::lower_bound(places.begin(), places.end(), place) -
                                          places.begin())];
  };
  std::vector<std::pair<std::uint64_t, std::uint64_t>> all;
  rules::Report::Lines told{{}, {}, 0, shown};
  for (const BucketRepeats& bucket : buckets) {
    for (const auto& [repeat, of] : (bucket.*kind).first) {
      all.emplace_back(line(repeat), line(of));
    }
    told.count += (bucket.*kind).count;
  }
  std::sort(all.begin(), all.end());
  all.resize(std::min(all.size(), shown));
  for (const auto& [repeat, of] : all) {
    told.first.push_back(repeat);
    told.of.push_back(of);
  }
  return told;
}

}  // namespace

Repeats find_repeats(std::span<const StretchRecords> stretches, std::uint64_t last_line,
                     std::size_t workers, std::size_t shown) {
  workers = std::clamp<std::size_t>(workers, 1, QuoteRecords::kBuckets);
  const auto taken = records_taken(stretches, last_line);
  std::vector<BucketRepeats> buckets(QuoteRecords::kBuckets);
  // Each worker takes the next bucket no other has taken, so that one held
  // up by the host leaves its share to the others.
  std::atomic<std::size_t> next_bucket = 0;
  // Every worker's table, in one mapping of large pages made here: room
  // for the largest bucket, so that no worker asks for memory as it goes.
  std::uint64_t largest = 0;
  for (std::size_t bucket = 0; bucket < QuoteRecords::kBuckets; ++bucket) {
    std::uint64_t count = 0;
    for (const auto& records : taken) {
      count += records[bucket];
    }
    largest = std::max(largest, count);
  }
  const std::size_t slots = Table::slots_for(largest);
  platform::LargeMemory memory;
  try {
    memory = platform::LargeMemory(workers * Table::bytes_for(slots));
  } catch (const std::bad_alloc&) {
    error::raise_error(error::ErrorNumber::kOutOfMemory);
  }
  textfile::on_threads(workers, [&](std::size_t worker) {
    Table table(static_cast<unsigned char*>(memory.data()) + worker * Table::bytes_for(slots),
                slots);
    // Made before the worker takes a bucket, so that one short of memory
    // says so however the buckets fall to the others.
    std::vector<std::uint32_t> first_ordinals(stretches.size() + 1);
    for (std::size_t bucket = next_bucket++; bucket < QuoteRecords::kBuckets;
         bucket = next_bucket++) {
      buckets[bucket] = bucket_repeats(stretches, taken, bucket, table, first_ordinals, shown);
    }
  });
  std::vector<Place> places;
  for (const BucketRepeats& bucket : buckets) {
    for (const Found* found : {&bucket.exact, &bucket.loose_only}) {
      for (const auto& [repeat, of] : found->first) {
        places.push_back(repeat);
        places.push_back(of);
      }
    }
  }
  std::sort(places.begin(), places.end());
  places.erase(std::unique(places.begin(), places.end()), places.end());
  const std::vector<std::uint64_t> lines = lines_of(stretches, places);
  Repeats repeats(shown);
  repeats.exact = told(buckets, &BucketRepeats::exact, places, lines, shown);
  repeats.loose_only = told(buckets, &BucketRepeats::loose_only, places, lines, shown);
  return repeats;
}

}  // namespace adagious::check
