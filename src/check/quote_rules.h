#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "check/repeats.h"
#include "rules/report.h"
#include "textfile/line_reader.h"

namespace adagious::check {

// Checks each quote of a stretch of the quote file as the reader hands it
// over, line numbers from 1, and files its record for the repeat search.
class QuoteChecker final : public textfile::LineReader::LineVisitor {
 public:
  // Its records are kept in `blocks`.
  QuoteChecker(rules::Report& report, RecordBlocks& blocks) : report_(report), records_(blocks) {}

  void visit(const textfile::LineReader::LineView& line) override { check(line); }
  void visit_batch(std::span<const textfile::LineReader::LineView> lines) override {
    for (const textfile::LineReader::LineView& line : lines) {
      check(line);
    }
  }

  std::uint64_t quotes() const { return quotes_; }
  std::uint64_t with_line_feeds() const { return with_line_feeds_; }
  // Files the last records, once the stretch is read.
  void finish() { records_.file_staged(); }
  const QuoteRecords& records() const { return records_; }

 private:
  void check(const textfile::LineReader::LineView& line);

  rules::Report& report_;
  std::uint64_t quotes_ = 0;
  std::uint64_t with_line_feeds_ = 0;
  QuoteRecords records_;
  std::string loosened_;
};

}  // namespace adagious::check
