#include "check/check.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "check/bulletin_path.h"
#include "check/day_files.h"
#include "check/quote_rules.h"
#include "check/repeats.h"
#include "config/configuration.h"
#include "console/printable.h"
#include "error/error.h"
#include "history/history.h"
#include "platform/resources.h"
#include "quote/quote_pick.h"
#include "rules/report.h"
#include "rules/text_rules.h"
#include "textfile/threads.h"

namespace adagious::check {

namespace {

constexpr int kChannel = 1;

// What a file read with LF line ends gets told.
constexpr std::string_view kLineFeedEnds =
    "has LF line ends, which a run takes as line ends; TriBBS's own tools want CR LF: "
    "convert it with unix2dos";

// One stretch of the quote file, checked on a thread of its own; its line
// numbers start again at 1.
struct Checked {
  Checked(std::size_t shown, RecordBlocks& blocks) : report(shown), checker(report, blocks) {}
  rules::Report report;
  QuoteChecker checker;
  std::exception_ptr failure;
};

// A repeat's kind, with the quote each line shown repeats.
std::string with_originals(std::string_view kind, const rules::Report::Lines& lines) {
  std::string text(kind);
  for (std::size_t i = 0; i < lines.first.size(); ++i) {
    text += i == 0 ? ": " : ", ";
    text +=
        "line " + std::to_string(lines.first[i]) + " repeats line " + std::to_string(lines.of[i]);
  }
  return text;
}

// Checks the quote file; returns its number of quotes as a run counts them.
std::uint64_t check_quotes(rules::Report& report, textfile::Channels& files,
                           const StretchPlan& stretches) {
  const std::string_view file = quote::kQuoteFile;
  files.open_for_reading(file, kChannel);
  const platform::FileId at_start = files.identify(kChannel);
  // A file cut short or added to meanwhile gives counts of no version of it.
  const auto tell_a_change = [&] {
    if (at_start.regular && files.identify(kChannel) != at_start) {
      report.warn(file, "changed while it was checked: check it again", 0);
    }
  };
  const std::size_t count = files.cut_into_stretches(kChannel, stretches.count, stretches.smallest);
  RecordBlocks blocks;
  std::vector<std::unique_ptr<Checked>> checked;
  for (std::size_t i = 0; i < count; ++i) {
    checked.push_back(std::make_unique<Checked>(report.shown(), blocks));
  }
  textfile::on_threads(count, [&](std::size_t i) {
    try {
      files.visit_stretch(kChannel, i, checked[i]->checker);
      checked[i]->checker.finish();
    } catch (...) {
      checked[i]->failure = std::current_exception();
    }
  });
  // The stretches in file order, up to the one the file ends in: at a
  // Ctrl-Z or at a line a run fails on.
  std::vector<StretchRecords> read;
  std::uint64_t quotes = 0;
  std::uint64_t with_line_feeds = 0;
  bool ended_by_ctrl_z = false;
  for (std::size_t i = 0; i < count && !ended_by_ctrl_z; ++i) {
    const Checked& stretch = *checked[i];
    report.append(stretch.report, quotes);
    read.push_back({&stretch.checker.records(), quotes});
    quotes += stretch.checker.quotes();
    with_line_feeds += stretch.checker.with_line_feeds();
    if (stretch.failure) {
      try {
        std::rethrow_exception(stretch.failure);
      } catch (const error::RunError& failure) {
        if (failure.number != error::ErrorNumber::kIllegalFunctionCall) {
          throw;
        }
      }
      report.fail(file,
                  files.refused_line_held_line_feed(kChannel, i)
                      ? "32,767 bytes or more, LFs among them (lines saved with LF line ends "
                        "among CR LF ones?): a run fails with error 5: convert it with unix2dos"
                      : "32,767 bytes or more: a run fails with error 5",
                  quotes + 1, 5);
      tell_a_change();
      files.close(kChannel);
      return quotes;
    }
    ended_by_ctrl_z = files.stretch_ended_by_ctrl_z(kChannel, i);
    // A Ctrl-Z as the last byte is how DOS editors end a text: nothing is
    // lost, so nothing is said.
    if (ended_by_ctrl_z &&
        !(at_start.regular && files.stretch_ctrl_z_offset(kChannel, i) + 1 == at_start.size)) {
      report.warn(file, "a Ctrl-Z ends the file here: nothing after it is ever read", quotes + 1);
    }
  }
  tell_a_change();
  const bool line_feed_ends = files.line_ends(kChannel) == textfile::LineEnds::kLineFeed;
  files.close(kChannel);
  if (line_feed_ends) {
    report.warn(file, kLineFeedEnds, 0);
  }
  if (quotes != 0 && with_line_feeds == quotes) {
    report.warn(file, "looks saved with LF line ends: convert it with unix2dos", 0);
  }
  if (quotes == 0) {
    report.fail(file, "holds no quote: a run fails with error 62", 0, 62);
  }
  if (quotes > quote::kCountLimit) {
    report.warn(file, "has more than 16,777,216 quotes: the lines after that are never picked",
                quote::kCountLimit + 1);
  }
  // Lines past the count limit are never picked, so they are not looked at
  // for repeats.
  const Repeats repeats = find_repeats(read, quote::kCountLimit, stretches.count, report.shown());
  report.warn(file, with_originals("repeats an earlier quote", repeats.exact), repeats.exact);
  report.warn(
      file, with_originals("repeats an earlier quote but for case and blanks", repeats.loose_only),
      repeats.loose_only);
  return quotes;
}

}  // namespace

// A stretch for each processor the run may use, none under 8 MiB; past 64
// the bookkeeping of each stretch outweighs what one more processor reads.
StretchPlan host_stretch_plan() {
  constexpr unsigned kMostStretches = 64;
  constexpr std::uint64_t kSmallest = std::uint64_t{8} << 20;
  return {std::clamp<std::size_t>(platform::usable_processors(), 1, kMostStretches), kSmallest};
}

int check_run(platform::Host& host, textfile::Channels& files, const StretchPlan& stretches,
              bool every_line) {
  rules::Report report(every_line ? SIZE_MAX : rules::Report::kLinesShown);
  const config::Configuration configuration = config::read_configuration(files);
  const std::string_view cfg = config::kConfigurationFile;
  const std::string* headers[] = {&configuration.header_1, &configuration.header_2,
                                  &configuration.header_3};
  for (std::uint64_t i = 0; i < 3; ++i) {
    rules::check_text(report, cfg, i + 1, *headers[i], 0);
  }
  if (configuration.line_feed_ends) {
    report.warn(cfg, kLineFeedEnds, 0);
  }
  const std::uint64_t quotes = check_quotes(report, files, stretches);
  check_day_files(report, files, host.file_system, quotes, kChannel);
  // The bulletin never takes the history's name, as in the run.
  files.hold_name(history::kHistoryFile);
  check_bulletin_path(report, files, configuration.bulletin_path);
  // The names as their characters, in UTF-8 as the glyphs of the files' bytes are.
  host.terminal.write_text(
      report.text(quotes, console::NameShowing{host.file_system.name_encoding(), true}));
  host.terminal.flush();
  if (report.failure() != 0) {
    return report.failure();
  }
  return report.has_warnings() ? 1 : 0;
}

}  // namespace adagious::check
