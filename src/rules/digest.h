#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace adagious::rules {

// What a check needs of a line for its width and its repeats.
struct Digest {
  std::uint64_t exact = 0;  // A 64-bit hash of the line.
  // The same hash of the line loosened: with case and runs of blanks left
  // out of account (upper-cased, each run of blanks one blank, none at
  // either end).
  std::uint64_t loose = 0;
  // No byte below 0x20 or above 0x7F and no '@': only the width to tell.
  bool plain = true;
};

// Digests a line in one pass over its bytes, and a second over the line
// loosened where it is not its own loosened form folded; `loosened` is room
// the call reuses.
Digest digest_line(std::string_view text, std::string& loosened);

}  // namespace adagious::rules
