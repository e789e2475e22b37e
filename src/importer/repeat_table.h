#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace adagious::importer {

// The quotes kept so far, as the check's digests of them: for each, the
// 64-bit hash of the quote loosened (case and runs of blanks left out of
// account) and 32 bits of the hash of the quote as it stands, 12 bytes a
// slot in open tables that are at most three quarters full (16 to 32
// bytes a quote). Two quotes with both hashes equal are taken for one; the
// chance that two distinct quotes of ten million share 96 bits is below
// one in 10^14.
class RepeatTable {
 public:
  enum class Found : std::uint8_t {
    kNew,    // Not there before; now it is.
    kLoose,  // Another quote is there that differs in case and blanks alone; now both are.
    kExact,  // The same quote is there already.
  };

  // Looks the quote up by its two hashes and adds it when it is not there.
  Found add(std::uint64_t loose, std::uint64_t exact);

  std::size_t size() const { return size_; }

 private:
  // One of 256 open tables, chosen by the loosened hash's top bits, so that
  // a table that grows moves a 256th of the quotes, not all of them. Three
  // words a slot, so that a look-up reads one place: the loosened hash, low
  // half first (0 marks a free slot, so a hash of 0 is kept as 1), and the
  // tag of the hash as it stands.
  struct Part {
    std::vector<std::uint32_t> words;
    std::size_t slots = 0;
    std::size_t size = 0;
  };
  static void grow(Part& part);
  static void put(std::uint32_t* words, std::uint64_t loose, std::uint32_t tag);

  std::array<Part, 256> parts_;
  std::size_t size_ = 0;
};

}  // namespace adagious::importer
