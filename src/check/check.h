#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "textfile/channels.h"

namespace adagious::check {

// The findings of a check, grouped by file and kind: each kind keeps its
// first few line numbers and a count, so that a report on a file of many
// thousand quotes stays readable.
class Report {
 public:
  static constexpr std::size_t kLinesShown = 5;

  // A finding on one line (from 1) of a file; line 0 is the file itself.
  void warn(std::string_view file, std::string_view kind, std::uint64_t line);
  // Lines of one kind as they are found: the first kLinesShown, and a count.
  struct Lines {
    std::vector<std::uint64_t> first;
    std::uint64_t count = 0;
    void add(std::uint64_t line) {
      if (first.size() < kLinesShown) {
        first.push_back(line);
      }
      ++count;
    }
  };
  // warn() for each of `lines`.
  void warn(std::string_view file, std::string_view kind, const Lines& lines);
  // A finding after which a run fails with `number`.
  void fail(std::string_view file, std::string_view kind, std::uint64_t line, int number);
  // Adds the findings of `later`, a report on the lines that follow the
  // first `lines_before` of the same files, as if they had been found here.
  void append(const Report& later, std::uint64_t lines_before);

  bool has_warnings() const { return warnings_ != 0; }
  // The number a run would fail with: the first failure found, or 0.
  int failure() const { return failure_; }
  // One line a kind, then a summary line.
  std::string text(std::uint64_t quotes) const;

 private:
  struct Kind {
    std::string file;
    std::string kind;
    std::vector<std::uint64_t> lines;  // The first kLinesShown.
    std::uint64_t count = 0;
    bool failure = false;
  };
  std::vector<Kind>::iterator find(std::string_view file, std::string_view kind);
  void add(std::string_view file, std::string_view kind, std::uint64_t line, bool failure);

  std::vector<Kind> kinds_;
  std::uint64_t warnings_ = 0;
  std::uint64_t failures_ = 0;
  int failure_ = 0;
};

// Checks one line of a display file's text (a header line, or a quote as
// the bulletin frames it, `frame` columns added) for what a caller's screen
// would show wrong: a width over 80 columns once the codes are left out,
// malformed @X codes and @...@ codes the bulletin does not use, UTF-8, and
// control bytes a caller's terminal acts on.
void check_text(Report& report, std::string_view file, std::uint64_t line, std::string_view text,
                std::size_t frame);

// How a check spreads the quote file over threads: up to `parts` stretches
// of whole lines, none under `smallest_part` bytes, each on a thread. The
// report is the same for any spread.
struct Spread {
  std::size_t parts = 1;
  std::uint64_t smallest_part = 0;
};
// A part a processor, up to eight, none under 8 MiB: a small file is one.
Spread host_spread();

// Checks ADAGIOUS.CFG and ADAGIOUS.DAT of the current directory with the
// byte rules of the run, and the bulletin path; writes the report to
// standard output and no file. Returns the exit status: 0 when nothing was
// found, 1 for warnings only, else the error number a run would fail with.
// Raises the text-file errors when the configuration cannot be read or the
// quote file opened (53, 62, ...), as a run would.
int check_run(platform::Host& host, textfile::Channels& files,
              const Spread& spread = host_spread());

}  // namespace adagious::check
