#include "check/repeats.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_map>

#include "textfile/threads.h"

namespace adagious::check {

void QuoteRecords::file_staged() {
  for (std::size_t i = 0; i < staged_count_; ++i) {
    file(staged_[i]);
  }
  staged_count_ = 0;
}

// A record is the hash's low 56 bits shifted up, over the line's top 8
// bits; then the tag; then the line's low 16 bits.
void QuoteRecords::file(const Staged& quote) {
  Bucket& bucket = buckets_[quote.loose_hash >> (64 - kBucketBits)];
  if (bucket.in_last == kPerBlock) {
    Block* const block = new_block();
    (bucket.last == nullptr ? bucket.first : bucket.last->next) = block;
    bucket.last = block;
    bucket.in_last = 0;
  }
  unsigned char* const at = bucket.last->records + bucket.in_last * kRecordSize;
  const std::uint64_t index = quote.line - 1;
  const std::uint64_t word = quote.loose_hash << kBucketBits | index >> 16;
  const auto low = static_cast<std::uint16_t>(index);
  std::memcpy(at, &word, 8);
  std::memcpy(at + 8, &quote.tag, 4);
  std::memcpy(at + 12, &low, 2);
  ++bucket.in_last;
  ++bucket.count;
}

QuoteRecords::Record QuoteRecords::read(const unsigned char* at) {
  std::uint64_t word = 0;
  Record record;
  std::uint16_t low = 0;
  std::memcpy(&word, at, 8);
  std::memcpy(&record.tag, at + 8, 4);
  std::memcpy(&low, at + 12, 2);
  record.hash = word >> kBucketBits;
  record.line = static_cast<std::uint32_t>((word & 0xFF) << 16 | low) + 1;
  return record;
}

QuoteRecords::Block* QuoteRecords::new_block() {
  if (blocks_left_ == 0) {
    chunks_.emplace_back(kChunkSize);
    blocks_left_ = kChunkSize / kBlockSize;
  }
  auto* const chunk = static_cast<unsigned char*>(chunks_.back().data());
  void* const place = chunk + (kChunkSize / kBlockSize - blocks_left_--) * kBlockSize;
  Block* const block = new (place) Block;
  block->next = nullptr;
  return block;
}

namespace {

// The table a worker looks up the hashes of a bucket in, kept from one
// bucket to the next so that no bucket pays for fresh pages: open
// addressing by the low bits, at most two thirds full; a hash is kept with
// its top bit set, so that zero marks a free slot, and the tag and line of
// its first quote beside it. (Lines past the count limit are never looked
// at, so a line fits 32 bits.)
struct Table {
  std::vector<std::uint64_t> hashes;
  std::vector<std::uint32_t> first_tags;
  std::vector<std::uint32_t> first_lines;
  // The other tags met with a hash, each with the line of its first quote:
  // (slot << 32 | tag) to line.
  std::unordered_map<std::uint64_t, std::uint32_t> other_tags;

  // Empties the table, with room for `count` hashes; returns the mask.
  std::size_t clear_for(std::uint64_t count) {
    const std::size_t slots = std::bit_ceil(std::max<std::size_t>(count + count / 2, 16));
    if (hashes.size() < slots) {
      hashes.resize(slots);
      first_tags.resize(slots);
      first_lines.resize(slots);
    }
    std::fill_n(hashes.begin(), slots, 0);
    other_tags.clear();
    return slots - 1;
  }
};

// The repeats in one bucket of every stretch. A quote can only repeat
// another as it stands when it does so loosened, so each loosened hash
// keeps the tag of its first quote, and the other tags met with it go into
// a map; each repeat is told with the line of the quote it repeats.
Repeats bucket_repeats(std::span<const StretchRecords> stretches, std::size_t bucket,
                       std::uint64_t last_line, Table& table, std::size_t shown) {
  std::uint64_t count = 0;
  for (const StretchRecords& stretch : stretches) {
    count += stretch.records->count(bucket);
  }
  constexpr std::uint64_t kTaken = std::uint64_t{1} << 63;
  const std::size_t mask = table.clear_for(count);
  std::uint64_t* const hashes = table.hashes.data();
  std::uint32_t* const first_tags = table.first_tags.data();
  std::uint32_t* const first_lines = table.first_lines.data();
  Repeats repeats(shown);
  for (const StretchRecords& stretch : stretches) {
    bool past_last = false;
    stretch.records->walk(bucket, [&](const QuoteRecords::Record& record) {
      const std::uint64_t line = stretch.lines_before + record.line;
      if (line > last_line) {
        past_last = true;
        return false;
      }
      const std::uint64_t key = record.hash | kTaken;
      std::size_t slot = record.hash & mask;
      while (hashes[slot] != 0 && hashes[slot] != key) {
        slot = (slot + 1) & mask;
      }
      if (hashes[slot] == 0) {
        hashes[slot] = key;
        first_tags[slot] = record.tag;
        first_lines[slot] = static_cast<std::uint32_t>(line);
        return true;
      }
      if (record.tag == first_tags[slot]) {
        repeats.exact.add(line, first_lines[slot]);
        return true;
      }
      const auto [other, first] = table.other_tags.try_emplace(
          std::uint64_t{slot} << 32 | record.tag, static_cast<std::uint32_t>(line));
      if (first) {
        repeats.loose_only.add(line, first_lines[slot]);
      } else {
        repeats.exact.add(line, other->second);
      }
      return true;
    });
    if (past_last) {
      break;
    }
  }
  return repeats;
}

}  // namespace

Repeats find_repeats(std::span<const StretchRecords> stretches, std::uint64_t last_line,
                     std::size_t workers, std::size_t shown) {
  workers = std::clamp<std::size_t>(workers, 1, QuoteRecords::kBuckets);
  std::vector<Repeats> found(workers, Repeats(shown));
  textfile::on_threads(workers, [&](std::size_t worker) {
    Table table;
    for (std::size_t bucket = worker; bucket < QuoteRecords::kBuckets; bucket += workers) {
      const Repeats repeats = bucket_repeats(stretches, bucket, last_line, table, shown);
      found[worker].exact.merge(repeats.exact);
      found[worker].loose_only.merge(repeats.loose_only);
    }
  });
  Repeats repeats(shown);
  for (const Repeats& some : found) {
    repeats.exact.merge(some.exact);
    repeats.loose_only.merge(some.loose_only);
  }
  return repeats;
}

}  // namespace adagious::check
