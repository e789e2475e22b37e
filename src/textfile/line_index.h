#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace adagious::textfile {

// What ends a line of a file: a CR, or an LF in a file whose bytes in front
// of its first Ctrl-Z (all of them, when it has none) hold an LF and no CR,
// as a file saved with LF line ends does. Such a file reads as if each of
// its LFs were a CR.
enum class LineEnds : std::uint8_t { kCarriageReturn, kLineFeed };

// A line start seen while reading: after `lines` lines the next byte is at
// `offset` in the file. The `tail_size` bytes in front of it (at most
// kTailSize) hash to `tail_hash`, so a later pass can tell that the file
// still holds what it held there.
struct Checkpoint {
  static constexpr std::size_t kTailSize = 64;
  std::uint64_t lines = 0;
  std::uint64_t offset = 0;
  std::uint64_t tail_hash = 0;
  std::size_t tail_size = 0;
  bool operator==(const Checkpoint&) const = default;
};

// The hash of a checkpoint's tail (64-bit FNV-1a); a tail in two pieces
// hashes as one when the hash of the first is the `start` of the second.
constexpr std::uint64_t kTailHashStart = 0xCBF29CE484222325U;
std::uint64_t tail_hash(const std::uint8_t* bytes, std::size_t size,
                        std::uint64_t start = kTailHashStart);

// A bounded, evenly spaced set of line starts of one file, so that a second
// pass over an unchanged file can seek close to a line instead of reading
// everything in front of it. It never holds more than kCapacity checkpoints:
// when full, every second one goes and the spacing doubles.
class LineIndex {
 public:
  static constexpr std::size_t kCapacity = 1024;
  static constexpr std::uint64_t kFirstSpacing = 1024;

  // The index a count of a file of `lines` lines leaves, from the
  // checkpoints it kept, in order: those at multiples of spacing_for(lines).
  static LineIndex of(std::uint64_t lines, std::vector<Checkpoint> checkpoints);
  // The spacing a count of `lines` lines leaves the index with.
  static std::uint64_t spacing_for(std::uint64_t lines);
  // An index that wants the line starts after `first`, first + spacing, ...
  // lines and keeps each (up to kCapacity): what a count of one stretch of
  // a file notes for the index of the whole.
  static LineIndex wanting(std::uint64_t first, std::uint64_t spacing);
  // An index that keeps up to `capacity` line starts, thinning out as a
  // count's does: what the count of one stretch of a file keeps, so that a
  // line start in it can be looked for from close in front.
  static LineIndex holding(std::size_t capacity);

  // Offers a line start; kept when its line count falls on the spacing.
  // REQUIRES: called with increasing line counts.
  void note(const Checkpoint& checkpoint);
  // The kept checkpoint with the most lines not above `lines`; {0, 0} (the
  // start of the file) when there is none.
  Checkpoint nearest(std::uint64_t lines) const;
  // The line count whose line start note() keeps next.
  std::uint64_t wanted() const { return next_; }
  // The line ends the checkpoints were taken with, once the first reader
  // has told them: a later pass reads with the same, so that the tails it
  // hashes again are the same bytes.
  std::optional<LineEnds> line_ends() const { return line_ends_; }
  void set_line_ends(LineEnds line_ends) { line_ends_ = line_ends; }
  const std::vector<Checkpoint>& checkpoints() const { return checkpoints_; }

 private:
  std::optional<LineEnds> line_ends_;
  std::vector<Checkpoint> checkpoints_;
  std::uint64_t spacing_ = kFirstSpacing;
  std::uint64_t next_ = kFirstSpacing;
  bool thins_ = true;  // False for a stretch's index, which keeps all it wants.
  std::size_t capacity_ = kCapacity;
};

}  // namespace adagious::textfile
