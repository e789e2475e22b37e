#pragma once

#include <cstdint>
#include <vector>

namespace adagious::textfile {

// A line start seen while reading: after `lines` lines the next byte is at
// `offset` in the file.
struct Checkpoint {
  std::uint64_t lines = 0;
  std::uint64_t offset = 0;
};

// A bounded, evenly spaced set of line starts of one file, so that a second
// pass over an unchanged file can seek close to a line instead of reading
// everything in front of it. It never holds more than kCapacity checkpoints:
// when full, every second one goes and the spacing doubles.
class LineIndex {
 public:
  static constexpr std::size_t kCapacity = 1024;
  static constexpr std::uint64_t kFirstSpacing = 1024;

  // Offers the line start after `lines` lines; kept when it falls on the
  // spacing. REQUIRES: called with increasing `lines`.
  void note(std::uint64_t lines, std::uint64_t offset);
  // The kept checkpoint with the most lines not above `lines`; {0, 0} (the
  // start of the file) when there is none.
  Checkpoint nearest(std::uint64_t lines) const;
  // The line count whose line start note() keeps next.
  std::uint64_t wanted() const { return next_; }

 private:
  std::vector<Checkpoint> checkpoints_;
  std::uint64_t spacing_ = kFirstSpacing;
  std::uint64_t next_ = kFirstSpacing;
};

}  // namespace adagious::textfile
