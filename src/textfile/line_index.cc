/*
 * Keeps a sparse, ordered list of line starts, filled through note() and searched by nearest().
 * The next wanted line count drives it: an offer at any other count is dropped, so a caller that
 * passes over the wanted one gets nothing more kept. The tail hash lets a reader check a stored
 * place before resuming there.
 */
#include "textfile/line_index.h"

#include <algorithm>

namespace adagious::textfile {

std::uint64_t tail_hash(const std::uint8_t* bytes, std::size_t size, std::uint64_t start) {
  std::uint64_t hash = start;
  for (std::size_t i = 0; i < size; ++i) {
    hash = (hash ^ bytes[i]) * 0x100000001B3U;
  }
  return hash;
}

void LineIndex::note(const Checkpoint& checkpoint) {
  const std::uint64_t lines = checkpoint.lines;
  if (lines != next_) {
    return;
  }
  if (checkpoints_.size() == capacity_ && thins_) {
    // Checkpoints stand at 1, 2, 3, ... times the spacing; keep the even ones.
    std::size_t kept = 0;
    for (std::size_t i = 1; i < checkpoints_.size(); i += 2) {
      checkpoints_[kept++] = checkpoints_[i];
    }
    checkpoints_.resize(kept);
    spacing_ *= 2;
    next_ = checkpoints_.back().lines + spacing_;
    // At capacity and spacing 1024, the offer at 1025 * 1024 lines leaves 512 checkpoints and
    // wants 1026 * 1024 next, so it is dropped itself.
    if (lines != next_) {
      return;
    }
  }
  if (checkpoints_.capacity() == 0) {
    checkpoints_.reserve(kCapacity);
  }
  checkpoints_.push_back(checkpoint);
  next_ = lines + spacing_;
}

std::uint64_t LineIndex::spacing_for(std::uint64_t lines) {
  // The index thins out when the checkpoint after a full one's last is due.
  std::uint64_t spacing = kFirstSpacing;
  // 1,049,599 lines keep spacing 1024; one more makes the quotient 1025 and doubles it, matching
  // note().
  while (lines / spacing > kCapacity) {
    spacing *= 2;
  }
  return spacing;
}

LineIndex LineIndex::of(std::uint64_t lines, std::vector<Checkpoint> checkpoints) {
  LineIndex index;
  index.spacing_ = spacing_for(lines);
  index.checkpoints_ = std::move(checkpoints);
  index.checkpoints_.reserve(kCapacity);
  // The first multiple past the counted lines: 3000 lines at spacing 1024 give 3072.
  index.next_ = (lines / index.spacing_ + 1) * index.spacing_;
  return index;
}

LineIndex LineIndex::holding(std::size_t capacity) {
  LineIndex index;
  index.capacity_ = capacity;
  return index;
}

LineIndex LineIndex::wanting(std::uint64_t first, std::uint64_t spacing) {
  LineIndex index;
  index.spacing_ = spacing;
  index.next_ = first;
  index.thins_ = false;
  return index;
}

Checkpoint LineIndex::nearest(std::uint64_t lines) const {
  const auto after = std::upper_bound(
      checkpoints_.begin(), checkpoints_.end(), lines,
      [](std::uint64_t wanted, const Checkpoint& checkpoint) { return wanted < checkpoint.lines; });
  // Stepping back from the first entry above `lines` lets an exact match count.
  return after == checkpoints_.begin() ? Checkpoint{} : *(after - 1);
}

}  // namespace adagious::textfile
