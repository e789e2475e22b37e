#include "importer/repeat_table.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace adagious::importer {

namespace {

static_assert(std::endian::native == std::endian::little, "slots are read as little-endian words");

// A slot, as a little-endian word: how far past its home it stands, plus
// one (0 marks a free slot); the tag; and the offset of the loosened bits
// from the first its home takes. Slots of one home stand in the order of
// offset and tag, and homes in their order, so a part is sorted by the
// bits it keeps.
constexpr unsigned kDistanceBits = 5;
constexpr std::uint64_t kDistanceMask = (std::uint64_t{1} << kDistanceBits) - 1;
constexpr std::uint64_t kFarthest = kDistanceMask - 1;
constexpr unsigned kTagBits = 18;
constexpr std::uint64_t kTagMask = (std::uint64_t{1} << kTagBits) - 1;
constexpr unsigned kOffsetShift = kDistanceBits + kTagBits;
constexpr unsigned kLooseBits = 32;  // Below the 8 that choose the part.
constexpr std::uint64_t kFirstHomes = 64;
// A part is made bigger once its slots are this full.
constexpr std::uint64_t kFullTenths = 9;

// The home of loosened bits `y` among `homes`: the homes split the values
// `y` can take evenly, in their order.
std::uint64_t home_of(std::uint64_t y, std::uint64_t homes) {
  return (y * homes) >> kLooseBits;
}

// The first value of `y` whose home is `home` among `homes`, the ceiling
// of home * 2^32 / homes: by a multiply with the reciprocal of `homes`,
// made once, and one step to mend the quotient's rounding.
class Firsts {
 public:
  explicit Firsts(std::uint64_t homes) : homes_(homes), reciprocal_(~std::uint64_t{0} / homes) {}
  std::uint64_t at(std::uint64_t home) const {
    // (home * 2^32 * reciprocal) / 2^64 in two halves of the reciprocal;
    // home is below 2^32.
    const std::uint64_t whole = home << kLooseBits;
    std::uint64_t quotient =
        home * (reciprocal_ >> kLooseBits) + ((home * (reciprocal_ & 0xFFFFFFFFU)) >> kLooseBits);
    std::uint64_t rest = whole - quotient * homes_;
    if (rest >= homes_) {
      ++quotient;
      rest -= homes_;
    }
    return quotient + (rest != 0 ? 1 : 0);
  }

 private:
  std::uint64_t homes_;
  std::uint64_t reciprocal_;  // Of homes, below 2^64 / homes by less than one.
};

// The slots of a part: as many as its homes and as many more as a slot may
// stand past its home, and one that is always free, after which none is
// looked at.
std::uint64_t slot_count(std::uint64_t homes) {
  return homes + kFarthest + 1;
}

// How a part of `homes` lays its slots out.
// The bytes of a slot in a part of `homes`: the offsets from a home's
// first value are fewer the more homes there are.
std::uint32_t width_for(std::uint64_t homes) {
  const std::uint64_t widest = ((std::uint64_t{1} << kLooseBits) + homes - 1) / homes;
  const auto offset_bits = static_cast<std::uint32_t>(std::bit_width(widest - 1));
  return (kOffsetShift + offset_bits + 7) / 8;
}

}  // namespace

std::uint8_t* RepeatTable::Part::at(std::uint64_t slot) const {
  return chunks[slot / kChunkSlots].get() + slot % kChunkSlots * width;
}

std::uint64_t RepeatTable::Part::load(std::uint64_t slot) const {
  std::uint64_t word = 0;
  std::memcpy(&word, at(slot), sizeof word);  // A chunk has 8 bytes of slack.
  return word & ((std::uint64_t{1} << (8 * width)) - 1);
}

void RepeatTable::Part::store(std::uint64_t slot, std::uint64_t word) const {
  // A whole word read, changed in the slot's bytes and written back: a copy
  // of fixed size the compiler makes two moves, where one of `width` bytes
  // would be a call.
  std::uint8_t* const place = at(slot);
  const std::uint64_t mask = (std::uint64_t{1} << (8 * width)) - 1;
  std::uint64_t there = 0;
  std::memcpy(&there, place, sizeof there);
  there = (there & ~mask) | (word & mask);
  std::memcpy(place, &there, sizeof there);
}

void RepeatTable::Part::store_rising(std::uint64_t slot, std::uint64_t word) const {
  // The word's bytes past the slot's are zero, as the free slots after it.
  const std::uint64_t kept = word & ((std::uint64_t{1} << (8 * width)) - 1);
  std::memcpy(at(slot), &kept, sizeof kept);
}

void RepeatTable::Part::shift_on(std::uint64_t first, std::uint64_t free) const {
  // A chunk's stretch moves in one copy, and a slot's distance is the low
  // bits of its first byte, which one more never carries out of: it stays
  // below kDistanceMask, as insert() saw. Slot by slot, each word written
  // would be read back in part at once, which the processor serves slowly.
  std::uint64_t moved = free;  // The last slot to fill; the ones below it too.
  while (moved > first) {
    const std::uint64_t chunk_first = moved / kChunkSlots * kChunkSlots;
    if (moved == chunk_first) {
      store(moved, load(moved - 1) + 1);  // From the chunk before.
      --moved;
      continue;
    }
    const std::uint64_t low = std::max(first, chunk_first);
    std::uint8_t* const base = chunks[moved / kChunkSlots].get();
    std::memmove(base + (low + 1 - chunk_first) * width, base + (low - chunk_first) * width,
                 (moved - low) * width);
    for (std::uint64_t slot = low + 1; slot <= moved; ++slot) {
      ++base[(slot - chunk_first) * width];
    }
    moved = low;
  }
}

RepeatTable::Part RepeatTable::Part::made(std::uint64_t homes) {
  Part part;
  part.homes = homes;
  part.width = width_for(homes);
  const std::uint64_t chunks = (slot_count(homes) + kChunkSlots - 1) / kChunkSlots;
  for (std::uint64_t chunk = 0; chunk < chunks; ++chunk) {
    part.chunks.push_back(std::make_unique<std::uint8_t[]>(part.chunk_bytes()));
  }
  return part;
}

struct RepeatTable::Key {
  std::uint64_t y;    // The loosened hash's bits below the part's.
  std::uint64_t tag;  // The hash as it stands, its low bits.
};

std::size_t RepeatTable::bytes() const {
  std::size_t total = 0;
  for (const Part& part : parts_) {
    total += part.chunks.size() * part.chunk_bytes();
  }
  return total;
}

void RepeatTable::prefetch(std::uint64_t loose) const {
  const Part& part = parts_[loose >> 56];
  if (part.homes != 0) {
    const std::uint64_t home = home_of((loose >> 24) & 0xFFFFFFFFU, part.homes);
    __builtin_prefetch(part.at(home));
  }
}

RepeatTable::Found RepeatTable::add(std::uint64_t loose, std::uint64_t exact) {
  const std::size_t index = loose >> 56;
  Part& part = parts_[index];
  const Key key{(loose >> 24) & 0xFFFFFFFFU, exact & kTagMask};
  Found spilled = Found::kNew;
  if (!spilled_.empty()) {
    spilled = find_spilled(index, key);
    if (spilled == Found::kExact) {
      return spilled;
    }
  }
  if (part.homes == 0) {
    grow(part);
  }
  Found found = Found::kNew;
  bool placed = insert(part, key, found);
  if (!placed && part.size * 2 >= part.homes) {
    grow(part);  // Too many slots of the key's neighbourhood taken.
    placed = insert(part, key, found);
  }
  if (found == Found::kExact) {
    return found;
  }
  if (!placed) {
    // So many keys of a part that is far from full stand at one home (more
    // quotes than a home's neighbourhood holds differ in case and blanks
    // alone) that a bigger part would not help.
    spilled_[spilled_key(index, key.y)].push_back(static_cast<std::uint32_t>(key.tag));
  }
  ++size_;
  part.size += placed ? 1 : 0;
  // Grown only for a quote added, never for a repeat.
  if (part.size * 10 > part.homes * kFullTenths) {
    grow(part);
  }
  return found == Found::kLoose || spilled == Found::kLoose ? Found::kLoose : Found::kNew;
}

std::uint64_t RepeatTable::spilled_key(std::size_t part, std::uint64_t y) {
  return std::uint64_t{part} << kLooseBits | y;
}

RepeatTable::Found RepeatTable::find_spilled(std::size_t part, const Key& key) const {
  const auto found = spilled_.find(spilled_key(part, key.y));
  if (found == spilled_.end()) {
    return Found::kNew;
  }
  const std::vector<std::uint32_t>& tags = found->second;
  return std::find(tags.begin(), tags.end(), key.tag) != tags.end() ? Found::kExact : Found::kLoose;
}

bool RepeatTable::insert(Part& part, const Key& key, Found& found) {
  const std::uint64_t home = home_of(key.y, part.homes);
  const std::uint64_t offset = key.y - Firsts(part.homes).at(home);
  const std::uint64_t order = offset << kTagBits | key.tag;
  // The first slot that is free or holds bits after the key's.
  std::uint64_t at = home;
  std::uint64_t word = part.load(at);
  for (; (word & kDistanceMask) != 0; word = part.load(++at)) {
    const std::uint64_t its_home = at - ((word & kDistanceMask) - 1);
    if (its_home > home || (its_home == home && word >> kDistanceBits >= order)) {
      break;
    }
  }
  // Slots of the same loosened bits stand together, the key's place among
  // them or beside them.
  const auto same_loose = [&](std::uint64_t slot, std::uint64_t there) {
    return (there & kDistanceMask) != 0 && slot - ((there & kDistanceMask) - 1) == home &&
           there >> kOffsetShift == offset;
  };
  if (same_loose(at, word) && (word >> kDistanceBits & kTagMask) == key.tag) {
    found = Found::kExact;
    return true;
  }
  found = same_loose(at, word) || (at > 0 && same_loose(at - 1, part.load(at - 1))) ? Found::kLoose
                                                                                    : Found::kNew;
  if (at - home > kFarthest) {
    return false;
  }
  // The slots from `at` up to the next free one move one on.
  std::uint64_t free = at;
  for (; (word & kDistanceMask) != 0; word = part.load(++free)) {
    if ((word & kDistanceMask) > kFarthest) {
      return false;
    }
  }
  part.shift_on(at, free);
  part.store(at, order << kDistanceBits | (at - home + 1));
  return true;
}

void RepeatTable::grow(Part& part) const {
  std::uint64_t homes = part.homes == 0 ? kFirstHomes : part.homes + part.homes / 8;
  if (part.homes != 0 && expected_ > size_) {
    // The part's share of the quotes expected, at the fill a part has
    // between its growths: in one step, or in a few that double it, so that
    // each slot is copied some twice rather than eight times, and an input
    // whose new quotes stop short of what it let expect leaves its parts
    // at most twice the size they need.
    const std::uint64_t share = expected_ * part.size / size_;
    homes = std::clamp(share * 20 / 17, homes, part.homes * 2);
  }
  grow_to(part, homes);
}

void RepeatTable::grow_to(Part& part, std::uint64_t homes) {
  for (;; homes += homes / 8) {
    Part grown = Part::made(homes);
    // The slots taken in their order, which is the order of their bits in
    // the bigger part too: each goes to its new home or just after the
    // one before it.
    const Firsts old_firsts(std::max<std::uint64_t>(part.homes, 1));
    const Firsts new_firsts(homes);
    std::uint64_t next = 0;
    bool fits = true;
    for (std::uint64_t at = 0; part.homes != 0 && at < slot_count(part.homes); ++at) {
      const std::uint64_t word = part.load(at);
      if ((word & kDistanceMask) == 0) {
        continue;
      }
      const std::uint64_t old_home = at - ((word & kDistanceMask) - 1);
      const std::uint64_t y = old_firsts.at(old_home) + (word >> kOffsetShift);
      const std::uint64_t home = home_of(y, homes);
      const std::uint64_t slot = std::max(home, next);
      if (slot - home > kFarthest) {
        fits = false;
        break;
      }
      const std::uint64_t order =
          (y - new_firsts.at(home)) << kTagBits | (word >> kDistanceBits & kTagMask);
      grown.store_rising(slot, order << kDistanceBits | (slot - home + 1));
      next = slot + 1;
    }
    if (fits) {
      grown.size = part.size;
      part = std::move(grown);
      return;
    }
  }
}

}  // namespace adagious::importer
