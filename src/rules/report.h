#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/printable.h"

namespace adagious::rules {

// The findings of a check, grouped by file and kind: each kind keeps its
// first few line numbers and a count, so that a report on a file of many
// thousand quotes stays readable.
class Report {
 public:
  static constexpr std::size_t kLinesShown = 5;

  // Shows up to `shown` lines of each kind.
  explicit Report(std::size_t shown = kLinesShown) : shown_(shown) {}

  // Lines of one kind: the first `shown` in line order, and a count; and,
  // where a line is found for the sake of another (a repeat, of the quote it
  // repeats), that one's line beside each line shown.
  struct Lines {
    std::vector<std::uint64_t> first;
    std::vector<std::uint64_t> of;  // Beside `first`, when given.
    std::uint64_t count = 0;
    std::size_t shown = kLinesShown;
    // Adds a line after those added so far.
    void add(std::uint64_t line, std::uint64_t of_line = 0) {
      if (first.size() < shown) {
        first.push_back(line);
        of.push_back(of_line);
      }
      ++count;
    }
    // Adds lines found apart from these, in any order.
    void merge(const Lines& other);
  };

  // What the text of a finding holds: bytes of a file, in code page 437, or
  // names and paths, in the host's bytes (see console::printable_name).
  enum class Holds : std::uint8_t { kFileBytes, kNames };

  // A finding on one line (from 1) of a file; line 0 is the file itself.
  void warn(std::string_view file, std::string_view kind, std::uint64_t line,
            Holds holds = Holds::kFileBytes);
  // warn() for each of `lines`.
  void warn(std::string_view file, std::string_view kind, const Lines& lines);
  // A finding after which a run fails with `number`.
  void fail(std::string_view file, std::string_view kind, std::uint64_t line, int number,
            Holds holds = Holds::kFileBytes);
  // Adds the findings of `later`, a report on the lines that follow the
  // first `lines_before` of the same files, as if they had been found here.
  void append(const Report& later, std::uint64_t lines_before);

  bool has_warnings() const { return warnings_ != 0; }
  std::size_t shown() const { return shown_; }
  // The number a run would fail with: the first failure found, or 0.
  int failure() const { return failure_; }
  // One line a kind, then a summary line. The files, and the findings that
  // hold names, are shown as `names` tells where it is given (the host's
  // names: inputs named on the command line, directories of the path); else
  // all is shown as the configuration's code page 437.
  std::string text(std::uint64_t quotes,
                   std::optional<console::NameShowing> names = std::nullopt) const;

 private:
  struct Kind {
    std::string file;
    std::string kind;
    std::vector<std::uint64_t> lines;  // The first shown_.
    std::uint64_t count = 0;
    bool failure = false;
    Holds holds = Holds::kFileBytes;
  };
  std::vector<Kind>::iterator find(std::string_view file, std::string_view kind);
  // The kind of that text in that file, added where there is none yet.
  Kind& kind_for(std::string_view file, std::string_view kind, bool failure, Holds holds);
  void add(std::string_view file, std::string_view kind, std::uint64_t line, bool failure,
           Holds holds);

  std::size_t shown_;
  std::vector<Kind> kinds_;
  std::uint64_t warnings_ = 0;
  std::uint64_t failures_ = 0;
  int failure_ = 0;
};

}  // namespace adagious::rules
