#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <span>
#include <vector>

#include "platform/resources.h"
#include "rules/report.h"

namespace adagious::check {

// The blocks every stretch's records are kept in, carved in turn from
// 2 MiB chunks (a large page each) that all the stretches of a check share:
// no stretch holds a chunk of its own part empty, and the chunks are
// mapped once for the whole check.
class RecordBlocks {
 public:
  static constexpr std::size_t kBlockSize = 2048;

  RecordBlocks() = default;
  RecordBlocks(const RecordBlocks&) = delete;
  RecordBlocks& operator=(const RecordBlocks&) = delete;

  // A block of kBlockSize bytes, aligned to 8; from any thread. Raises
  // kOutOfMemory when there is no room.
  void* take();

 private:
  static constexpr std::size_t kChunkSize = std::size_t{2} << 20;
  std::mutex taking_;
  std::vector<platform::LargeMemory> chunks_;
  std::size_t blocks_left_ = 0;  // In the last chunk.
};

// What the repeat search keeps of each quote of one stretch of the quote
// file, 9 bytes a quote: a record of 8 bytes (60 bits of a hash of the
// quote loosened and 12 of a tag of it as it stands) filed into one of 256
// buckets by the top bits of the hash, which it needs no room for; and the
// bucket of each quote in line order, a byte, which tells the line of each
// record (the n-th of a bucket is on the line of the n-th byte naming it),
// so that no record holds its line. The search looks at a bucket at a time
// through a table small enough for the cache, knowing each record by its
// place in its bucket, and looks up the lines of only the repeats it tells.
class QuoteRecords {
 public:
  static constexpr unsigned kBucketBits = 8;
  static constexpr std::size_t kBuckets = std::size_t{1} << kBucketBits;
  // The lines of a stretch the records can tell.
  static constexpr std::uint64_t kMostLines = std::uint64_t{1} << 24;
  // The low bits of a record hold the tag, the rest the hash less the
  // bucket's bits.
  static constexpr unsigned kTagBits = 12;
  static constexpr std::uint64_t kTagMask = (std::uint64_t{1} << kTagBits) - 1;

  explicit QuoteRecords(RecordBlocks& blocks) : blocks_(blocks) {}
  QuoteRecords(const QuoteRecords&) = delete;
  QuoteRecords& operator=(const QuoteRecords&) = delete;

  // Files the quote on the next line of the stretch, up to kMostLines.
  void add(std::uint64_t loose_hash, std::uint64_t exact_hash) {
    const auto bucket = static_cast<std::uint8_t>(loose_hash >> (64 - kBucketBits));
    add_bucket(bucket);
    staged_buckets_[staged_count_] = bucket;
    staged_[staged_count_++] = (loose_hash << kBucketBits & ~kTagMask) | (exact_hash & kTagMask);
    if (staged_count_ == kStaged) {
      file_staged();
    }
  }
  // Files the quotes added since the last call; walk() and count() see
  // only those filed.
  void file_staged();

  // The quotes added, and those of `bucket` filed.
  std::uint64_t quotes() const { return order_.count; }
  std::uint64_t count(std::size_t bucket) const { return buckets_[bucket].count; }
  // Calls visit(records) for the first `records` of `bucket` in line order,
  // a block's worth at a time.
  template <typename Visit>
  void walk(std::size_t bucket, std::uint64_t records, const Visit& visit) const {
    const Bucket& chain = buckets_[bucket];
    for (const Block* block = chain.first; block != nullptr && records != 0; block = block->next) {
      const std::size_t in_block = block == chain.last ? chain.in_last : kPerBlock;
      const std::size_t taken = records < in_block ? static_cast<std::size_t>(records) : in_block;
      visit(std::span<const std::uint64_t>(block->records, taken));
      records -= taken;
    }
  }
  // Calls visit(bucket) for each of the first `lines` quotes in line order
  // while it returns true.
  template <typename Visit>
  void walk_lines(std::uint64_t lines, const Visit& visit) const {
    for (const Order* block = order_.first; block != nullptr && lines != 0; block = block->next) {
      const std::size_t in_block = block == order_.last ? order_.in_last : kBucketsPerBlock;
      const std::size_t taken = lines < in_block ? static_cast<std::size_t>(lines) : in_block;
      for (std::size_t i = 0; i < taken; ++i) {
        if (!visit(block->buckets[i])) {
          return;
        }
      }
      lines -= taken;
    }
  }

 private:
  static constexpr std::size_t kPerBlock = (RecordBlocks::kBlockSize - sizeof(void*)) / 8;
  static constexpr std::size_t kBucketsPerBlock = RecordBlocks::kBlockSize - sizeof(void*);
  struct Block {
    Block* next;
    std::uint64_t records[kPerBlock];
  };
  struct Order {
    Order* next;
    std::uint8_t buckets[kBucketsPerBlock];
  };
  static_assert(sizeof(Block) <= RecordBlocks::kBlockSize);
  static_assert(sizeof(Order) <= RecordBlocks::kBlockSize);
  // A chain of blocks: the records of a bucket, or the order of the lines.
  template <typename Link>
  struct Chain {
    Link* first = nullptr;
    Link* last = nullptr;
    std::size_t in_last = 0;  // Entries in the last block, full when there is none.
    std::uint64_t count = 0;
  };
  using Bucket = Chain<Block>;

  void add_bucket(std::uint8_t bucket) {
    if (order_.last == nullptr || order_.in_last == kBucketsPerBlock) {
      extend(order_);
    }
    order_.last->buckets[order_.in_last++] = bucket;
    ++order_.count;
  }
  // A new last block for `chain`.
  template <typename Link>
  void extend(Chain<Link>& chain) {
    auto* const block = new (blocks_.take()) Link;
    block->next = nullptr;
    (chain.last == nullptr ? chain.first : chain.last->next) = block;
    chain.last = block;
    chain.in_last = 0;
  }

  RecordBlocks& blocks_;
  // Quotes are filed in batches, so that the 256 blocks being filled are
  // written in bursts and leave the cache to the reading between them.
  static constexpr std::size_t kStaged = 512;
  std::array<std::uint64_t, kStaged> staged_;
  std::array<std::uint8_t, kStaged> staged_buckets_;
  std::size_t staged_count_ = 0;
  std::array<Bucket, kBuckets> buckets_{};
  Chain<Order> order_;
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
// line `last_line` of the file, at most kMostLines; the buckets go to
// `workers` threads. Up to `shown` lines of each kind are kept.
Repeats find_repeats(std::span<const StretchRecords> stretches, std::uint64_t last_line,
                     std::size_t workers, std::size_t shown = rules::Report::kLinesShown);

}  // namespace adagious::check
