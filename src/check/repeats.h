#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/resources.h"
#include "rules/report.h"

namespace adagious::check {

// What the repeat search keeps of each quote of one stretch of the quote
// file: a hash of the quote loosened, a tag of it as it stands (the low half
// of its own hash) and its line in the stretch, 14 bytes a quote. Each
// record is filed, a few hundred at a time, into one of 256 buckets by the
// top bits of its hash, which it then needs no room for, so the search
// looks at a bucket at a time through a table small enough for the cache,
// with no pass that counts or copies them. A stretch's buckets grow by 4 KiB blocks carved in
// turn from 2 MiB chunks (a large page each): only a stretch's last chunk is
// ever part empty.
class QuoteRecords {
 public:
  static constexpr unsigned kBucketBits = 8;
  static constexpr std::size_t kBuckets = std::size_t{1} << kBucketBits;
  // The lines of a stretch a record can tell.
  static constexpr std::uint64_t kMostLines = std::uint64_t{1} << 24;

  // One quote as the search sees it.
  struct Record {
    std::uint64_t hash = 0;  // The hash less the bucket's bits.
    std::uint32_t tag = 0;
    std::uint32_t line = 0;  // From 1.
  };

  QuoteRecords() = default;
  QuoteRecords(const QuoteRecords&) = delete;
  QuoteRecords& operator=(const QuoteRecords&) = delete;

  // Files the quote on `line` (from 1 to kMostLines) of the stretch.
  void add(std::uint64_t loose_hash, std::uint32_t tag, std::uint64_t line) {
    staged_[staged_count_++] = {loose_hash, tag, line};
    if (staged_count_ == kStaged) {
      file_staged();
    }
  }
  // Files the quotes added since the last call; walk() and count() see
  // only those filed.
  void file_staged();

  std::uint64_t count(std::size_t bucket) const { return buckets_[bucket].count; }
  // Calls visit(record) for each quote of `bucket` in line order while it
  // returns true.
  template <typename Visit>
  void walk(std::size_t bucket, const Visit& visit) const {
    const Bucket& chain = buckets_[bucket];
    for (const Block* block = chain.first; block != nullptr; block = block->next) {
      const std::size_t records = block == chain.last ? chain.in_last : kPerBlock;
      for (std::size_t i = 0; i < records; ++i) {
        if (!visit(read(block->records + i * kRecordSize))) {
          return;
        }
      }
    }
  }

 private:
  static constexpr std::size_t kRecordSize = 14;
  static constexpr std::size_t kBlockSize = 4096;
  static constexpr std::size_t kPerBlock = (kBlockSize - sizeof(void*)) / kRecordSize;
  static constexpr std::size_t kChunkSize = std::size_t{2} << 20;
  struct Block {
    Block* next;
    unsigned char records[kPerBlock * kRecordSize];
  };
  static_assert(sizeof(Block) <= kBlockSize);
  struct Bucket {
    Block* first = nullptr;
    Block* last = nullptr;
    std::size_t in_last = kPerBlock;  // Records in the last block: full when there is none.
    std::uint64_t count = 0;
  };

  static Record read(const unsigned char* at);
  Block* new_block();

  // Quotes are filed in batches, so that the 256 blocks being filled are
  // written in bursts and leave the cache to the reading between them.
  struct Staged {
    std::uint64_t loose_hash;
    std::uint32_t tag;
    std::uint64_t line;
  };
  void file(const Staged& quote);
  static constexpr std::size_t kStaged = 512;
  std::array<Staged, kStaged> staged_;
  std::size_t staged_count_ = 0;

  std::array<Bucket, kBuckets> buckets_{};
  std::vector<platform::LargeMemory> chunks_;
  std::size_t blocks_left_ = 0;  // In the last chunk.
};

// The lines (from 1) that repeat an earlier quote: as it stands, or but for
// case and blanks.
struct Repeats {
  explicit Repeats(std::size_t shown = rules::Report::kLinesShown)
      : exact{{}, {}, 0, shown}, loose_only{{}, {}, 0, shown} {}
  rules::Report::Lines exact;
  rules::Report::Lines loose_only;
};

// The records of one stretch, and the lines of the file before it.
struct StretchRecords {
  const QuoteRecords* records;
  std::uint64_t lines_before;
};

// Finds the repeats among the quotes of `stretches`, in file order, up to
// line `last_line` of the file; the buckets go to `workers` threads. Up to
// `shown` lines of each kind are kept.
Repeats find_repeats(std::span<const StretchRecords> stretches, std::uint64_t last_line,
                     std::size_t workers, std::size_t shown = rules::Report::kLinesShown);

}  // namespace adagious::check
