/*
 * Reports what a run would stumble on in the dated-quotes file and in the history file, each
 * looked at separately. The first is read line by line to its end or to a line that cannot be
 * read, then closed, which leaves the channel number for the history comparison. Findings go into
 * the caller's report; read errors other than error 5 pass up to the caller.
 */
#include "check/day_files.h"

#include <string>

#include "error/error.h"
#include "history/dated_quotes.h"
#include "history/day_pick.h"
#include "history/history.h"
#include "quote/quote_pick.h"
#include "rules/text_rules.h"

namespace adagious::check {

namespace {

void check_dated_quotes(rules::Report& report, textfile::Channels& files, int channel) {
  const std::string_view file = history::kDatedQuotesFile;
  files.open_for_reading(file, channel);
  std::string line;
  std::uint64_t number = 0;
  try {
    while (!files.end_of_file(channel)) {
      const std::size_t dropped_nuls = files.read_line(channel, line);
      ++number;
      const history::DatedLine dated = history::read_dated_line(line);
      // A line of neither kind below gets no finding but still counts, so later line numbers stay
      // right.
      if (dated.kind == history::DatedLine::Kind::kProblem) {
        report.warn(file, std::string(dated.problem) + ": a run passes the line over", number);
      } else if (dated.kind == history::DatedLine::Kind::kQuote) {
        rules::check_quote(report, file, number, dated.quote, dropped_nuls, false);
      }
    }
  } catch (const error::RunError& failure) {
    // A line a run cannot read ends the file for the check, as for the run.
    if (failure.number != error::ErrorNumber::kIllegalFunctionCall) {
      throw;
    }
    report.fail(file, "32,767 bytes or more: a run on a date fails with error 5", number + 1, 5);
  }
  if (files.line_ends(channel) == textfile::LineEnds::kLineFeed) {
    report.warn(file, "has LF line ends, which a run takes as line ends", 0);
  }
  files.close(channel);
}

}  // namespace

void check_day_files(rules::Report& report, textfile::Channels& files,
                     platform::FileSystem& file_system, std::uint64_t quotes, int channel) {
  if (history::dated_quotes_exist(file_system)) {
    check_dated_quotes(report, files, channel);
  }
  history::Reading history = history::read_history(file_system);
  // An earlier problem is kept, and a quote count of 0 skips the comparison.
  if (history.problem.empty() && quotes != 0 &&
      !history::history_fits(files, history.history, quote::count_as_single(quotes), channel)) {
    history.problem = "was kept for another quote file";
  }
  if (!history.problem.empty()) {
    report.warn(history::kHistoryFile,
                history.problem + ": a run with --no-repeat or --once-a-day starts it afresh", 0);
  }
}

}  // namespace adagious::check
