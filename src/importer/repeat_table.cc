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
  if ((size_ + 1) * 8 > looses_.size() * 7) {
    grow();
  }
  const std::size_t mask = looses_.size() - 1;
  Found found = Found::kNew;
  for (std::size_t slot = home_slot(loose, looses_.size());; slot = (slot + 1) & mask) {
    if (looses_[slot] == 0) {
      looses_[slot] = loose;
      exacts_[slot] = tag;
      ++size_;
      return found;
    }
    if (looses_[slot] == loose) {
      if (exacts_[slot] == tag) {
        return Found::kExact;
      }
      found = Found::kLoose;
    }
  }
}

void RepeatTable::grow() {
  std::vector<std::uint64_t> looses(looses_.empty() ? kFirstSlots : looses_.size() * 2, 0);
  std::vector<std::uint32_t> exacts(looses.size(), 0);
  const std::size_t mask = looses.size() - 1;
  for (std::size_t old = 0; old < looses_.size(); ++old) {
    if (looses_[old] == 0) {
      continue;
    }
    std::size_t slot = home_slot(looses_[old], looses.size());
    while (looses[slot] != 0) {
      slot = (slot + 1) & mask;
    }
    looses[slot] = looses_[old];
    exacts[slot] = exacts_[old];
  }
  looses_ = std::move(looses);
  exacts_ = std::move(exacts);
}

}  // namespace adagious::importer
