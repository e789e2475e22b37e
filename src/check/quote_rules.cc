#include "check/quote_rules.h"

#include <string_view>

#include "display/display_facts.h"
#include "quote/quote_pick.h"
#include "rules/digest.h"
#include "rules/text_rules.h"

namespace adagious::check {

// The longest quote a run takes is one byte under the reader's limit.
static_assert(display::kLongestQuote == textfile::LineReader::kLineLimit - 1);

void QuoteChecker::check(const textfile::LineReader::LineView& line) {
  const std::string_view file = quote::kQuoteFile;
  const std::string_view text = line.text;
  const std::uint64_t number = ++quotes_;
  if (line.holds_line_feed) {
    ++with_line_feeds_;
    // Lines added with LF ends to a file of CR LF ones (as `echo >>` adds
    // them) read as one quote with the line before them.
    report_.warn(file,
                 text.find("\n\r") != std::string_view::npos
                     ? "holds LF CR inside the line"
                     : "holds an LF inside the line: lines saved with LF ends among CR LF ones "
                       "read as one quote; unix2dos makes each a line of its own",
                 number);
  }
  if (line.dropped_nuls != 0) {
    report_.warn(file, "holds NUL bytes, which the run leaves out", number);
  }
  if (text.empty()) {
    report_.warn(file, "is empty: an empty quote can be picked", number);
  }
  const rules::Digest digest = rules::digest_line(text, loosened_);
  rules::check_quote(report_, file, number, text, line.dropped_nuls, digest.plain);
  // Lines past the count limit are never picked, so they are not looked at
  // for repeats: no stretch needs more records than that, and those of the
  // stretches' lines past it are left out when they join.
  static_assert(QuoteRecords::kMostLines == quote::kCountLimit);
  if (number <= quote::kCountLimit) {
    records_.add(digest.loose, digest.exact);
  }
}

}  // namespace adagious::check
