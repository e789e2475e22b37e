#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace adagious::importer {

// The quotes kept so far, as bits of the check's digests of them: 40 bits
// of the hash of the quote loosened (case and runs of blanks left out of
// account) and 18 bits of the hash of the quote as it stands, in slots of
// 5 to 7 bytes (the more quotes, the fewer bits a slot keeps): about 6
// bytes a quote for ten million.
//
// Two quotes with both parts equal are taken for one, and the later is
// dropped. Of n distinct quotes, about n * n / 2^59 pairs share the 58
// bits by chance: 1 in 6,000 for ten million, 1 in 600,000 for a million.
// Two that differ in case or blanks alone share the 40 bits by right, and
// 1 in 2^18 of such pairs the 18 as well. n * n / 2^41 pairs of distinct
// quotes seem to differ in case and blanks alone: one in two for a million,
// which is told and does no harm (both are kept).
//
// The table is 256 parts, chosen by the loosened hash's top bits, each an
// open table of slots in the order of the bits they keep: a slot's place
// (its "home") is found from the bits that follow, as they would split the
// slots evenly, so the slot keeps only how far past its home it stands
// and the bits its home does not tell. A part nine tenths full is made an
// eighth bigger in one sweep, so its slots stay some four fifths full, and
// a growth holds a 256th of the table twice; see expect() for bigger steps.
class RepeatTable {
 public:
  enum class Found : std::uint8_t {
    kNew,    // Not there before; now it is.
    kLoose,  // Another quote is there that differs in case and blanks alone; now both are.
    kExact,  // The same quote is there already.
  };

  // Looks the quote up by its two hashes and adds it when it is not there.
  Found add(std::uint64_t loose, std::uint64_t exact);
  // Asks for the memory add() will look at first for these hashes, so that
  // it is there by the time the call comes.
  void prefetch(std::uint64_t loose) const;
  // Tells the table how many more quotes it is likely to be given than it
  // holds now, from what is left of the input: a part that grows then goes
  // straight to the size its share of them takes, at most twice its size
  // at a step, where else it grows by an eighth each time. Told nothing
  // (or 0), every part grows by an eighth; the table's answers are the
  // same either way.
  void expect(std::uint64_t more) { expected_ = size_ + std::min(more, kMostExpected); }

  std::size_t size() const { return size_; }
  // The bytes the slots take.
  std::size_t bytes() const;

 private:
  // A part's slots stand in chunks of one size, so that the chunks a part
  // lets go of as it grows serve the next part that grows, and the memory
  // stays the table's.
  static constexpr std::uint64_t kChunkSlots = 512;
  struct Part {
    std::vector<std::unique_ptr<std::uint8_t[]>> chunks;
    std::uint64_t homes = 0;  // The slots a home can be; a few more follow.
    std::uint64_t size = 0;   // The slots taken.
    std::uint32_t width = 0;  // The bytes of a slot.

    // A part of `homes`, every slot free.
    static Part made(std::uint64_t homes);
    std::size_t chunk_bytes() const { return kChunkSlots * width + sizeof(std::uint64_t); }
    std::uint8_t* at(std::uint64_t slot) const;
    std::uint64_t load(std::uint64_t slot) const;
    void store(std::uint64_t slot, std::uint64_t word) const;
    // store() for a part being filled in the order of its slots, every
    // slot past `slot` still free: the word is written whole, its bytes
    // past the slot's as the zeros they were, not read first.
    void store_rising(std::uint64_t slot, std::uint64_t word) const;
    // Moves the slots from `first` up to before the free slot `free` one
    // on, each one farther from its home.
    void shift_on(std::uint64_t first, std::uint64_t free) const;
  };
  struct Key;
  // Adds the key to the part unless it is there, telling which; false when
  // the key's neighbourhood has no room, and the part must grow first.
  static bool insert(Part& part, const Key& key, Found& found);
  // The most quotes expect() takes account of: far more than any memory
  // holds the slots of, and few enough that a part's share of them is
  // reckoned in 64 bits.
  static constexpr std::uint64_t kMostExpected = std::uint64_t{1} << 40;
  void grow(Part& part) const;
  static void grow_to(Part& part, std::uint64_t homes);
  static std::uint64_t spilled_key(std::size_t part, std::uint64_t y);
  Found find_spilled(std::size_t part, const Key& key) const;

  std::array<Part, 256> parts_;
  // The tags of keys no slot could be found for, by their loosened bits.
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> spilled_;
  std::size_t size_ = 0;
  std::uint64_t expected_ = 0;  // The quotes the table will likely hold in the end.
};

}  // namespace adagious::importer
