#include "importer/repeat_table.h"

namespace adagious::importer {

namespace {

constexpr std::size_t kFirstSlots = 64;

// The part a hash is kept in, by its top bits, and the slot it starts
// looking from there, by bits the part's choice leaves free.
std::size_t part_of(std::uint64_t loose) {
  return static_cast<std::size_t>(loose >> 56);
}
std::size_t home_slot(std::uint64_t loose, std::size_t slots) {
  return static_cast<std::size_t>(loose >> 7) & (slots - 1);
}

}  // namespace

RepeatTable::Found RepeatTable::add(std::uint64_t loose, std::uint64_t exact) {
  if (loose == 0) {
    loose = 1;
  }
  const auto tag = static_cast<std::uint32_t>(exact);
  Part& part = parts_[part_of(loose)];
  if ((part.size + 1) * 4 > part.slots * 3) {
    grow(part);
  }
  Found found = Found::kNew;
  for (std::size_t slot = home_slot(loose, part.slots);; slot = (slot + 1) & (part.slots - 1)) {
    std::uint32_t* const words = &part.words[slot * 3];
    const std::uint64_t there = words[0] | std::uint64_t{words[1]} << 32;
    if (there == 0) {
      put(words, loose, tag);
      ++part.size;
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

void RepeatTable::grow(Part& part) {
  const std::size_t slots = part.slots == 0 ? kFirstSlots : part.slots * 2;
  std::vector<std::uint32_t> words(slots * 3, 0);
  for (std::size_t old = 0; old < part.slots; ++old) {
    const std::uint32_t* const from = &part.words[old * 3];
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
  part.words = std::move(words);
  part.slots = slots;
}

}  // namespace adagious::importer
