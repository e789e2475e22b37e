#include "importer/repeat_table.h"

namespace adagious::importer {

namespace {

constexpr std::size_t kFirstSlots = 1024;

// The slot a hash starts looking from: its top bits, which the check's
// hash spreads as well as the low ones.
std::size_t home_slot(std::uint64_t loose, std::size_t slots) {
  return static_cast<std::size_t>(loose >> 7) & (slots - 1);
}

}  // namespace

RepeatTable::Found RepeatTable::add(std::uint64_t loose, std::uint64_t exact) {
  if (loose == 0) {
    loose = 1;
  }
  const auto tag = static_cast<std::uint32_t>(exact);
  if ((size_ + 1) * 4 > slots_ * 3) {
    grow();
  }
  Found found = Found::kNew;
  for (std::size_t slot = home_slot(loose, slots_);; slot = (slot + 1) & (slots_ - 1)) {
    std::uint32_t* const words = &words_[slot * 3];
    const std::uint64_t there = words[0] | std::uint64_t{words[1]} << 32;
    if (there == 0) {
      put(words, loose, tag);
      ++size_;
      return found;
    }
    if (there == loose) {
      if (words[2] == tag) {
        return Found::kExact;
      }
      found = Found::kLoose;
    }
  }
}

void RepeatTable::put(std::uint32_t* words, std::uint64_t loose, std::uint32_t tag) {
  words[0] = static_cast<std::uint32_t>(loose);
  words[1] = static_cast<std::uint32_t>(loose >> 32);
  words[2] = tag;
}

void RepeatTable::grow() {
  const std::size_t slots = slots_ == 0 ? kFirstSlots : slots_ * 2;
  std::vector<std::uint32_t> words(slots * 3, 0);
  for (std::size_t old = 0; old < slots_; ++old) {
    const std::uint32_t* const from = &words_[old * 3];
    const std::uint64_t loose = from[0] | std::uint64_t{from[1]} << 32;
    if (loose == 0) {
      continue;
    }
    std::size_t slot = home_slot(loose, slots);
    while ((words[slot * 3] | words[slot * 3 + 1]) != 0) {
      slot = (slot + 1) & (slots - 1);
    }
    put(&words[slot * 3], loose, from[2]);
  }
  words_ = std::move(words);
  slots_ = slots;
}

}  // namespace adagious::importer
