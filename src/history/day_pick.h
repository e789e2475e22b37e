#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "calendar/calendar.h"
#include "history/history.h"
#include "platform/file_system.h"
#include "quote/generator.h"
#include "textfile/channels.h"

namespace adagious::history {

// What a run asks of the day's quote beyond the plain pick.
struct DayRequest {
  calendar::Date date{};  // The date the run acts on.
  // --no-repeat: a quote shown within this many days is drawn again.
  std::optional<std::uint32_t> no_repeat_days;
  bool once_a_day = false;    // --once-a-day: the date's recorded quote again.
  bool dated_quotes = false;  // ADAGIOUS.DAY is looked at.
};
// How long records are kept without --no-repeat, for --once-a-day.
constexpr std::uint32_t kDefaultDays = 365;

// The day's quote: where it came from, its line in that file and the
// file's count as the screen shows them, and its bytes.
struct DayQuote {
  Source source = Source::kQuotes;
  float line = 0;
  float count = 0;
  std::string quote;
};

// The quote recorded for `date` in the history, found again in its file:
// at its line, or, when lines were added or deleted in front of it, by its
// digest. None when the history has no record of the date or its quote is
// gone. `count` is the quote file's count. Raises the text-file errors.
std::optional<DayQuote> recorded_quote(textfile::Channels& files, const History& history,
                                       const calendar::Date& date, float count, int channel);

// Whether the history's quotes are of this quote file: true when it holds
// no record of ADAGIOUS.DAT, or when the quote of one of its newest records
// stands in the file. Raises the text-file errors.
bool history_fits(textfile::Channels& files, const History& history, float count, int channel);

// The lines (from 1, up to the count) of ADAGIOUS.DAT whose quotes have
// one of the digests, each with its digest: one pass over the file.
// Raises the text-file errors.
using ShownLines = std::unordered_map<std::uint64_t, std::uint64_t>;
ShownLines lines_shown(textfile::Channels& files, float count, const std::vector<Record>& records,
                       int channel);

// The pick with the history. The generator is seeded as for the plain
// pick, whose draw comes first. A draw whose line is one of `shown` (the
// lines of the records' quotes) is drawn again with the generator's next
// value. Before the search, the oldest records are forgotten until at least
// one line in eight is unshown, so that the search ends within a few times
// the count of draws; the generator comes round to every line within 2^24
// draws, so it always ends. Returns the pick and drops the forgotten
// records from the front of `recent`.
// REQUIRES: `recent` holds the records of ADAGIOUS.DAT within the days,
// oldest first; `shown` their lines; count >= 1.
float pick_unshown(quote::Generator& generator, float count, std::vector<Record>& recent,
                   const ShownLines& shown);

// The day's quote for the run: the date's recorded quote for
// --once-a-day, else a dated quote of the date, else the pick (without
// repeats for --no-repeat). `history` comes as read and leaves as it is
// to be written: the records older than the days dropped, forgotten ones
// too, and the new record added (none when the recorded quote is shown
// again). Raises the text-file errors.
DayQuote choose_day_quote(textfile::Channels& files, platform::FileSystem& file_system, float count,
                          quote::Generator generator, History& history, const DayRequest& request);

// What the day's run takes from the history and leaves for it.
struct DayRun {
  DayQuote quote;
  History history;                    // To be written, when it is kept.
  std::vector<std::string> warnings;  // What was wrong with the history file.
};
// Reads the history (when --no-repeat or --once-a-day keeps one: a file
// that is damaged, cut short, unreadable or kept for another quote file is
// told in `warnings` and started afresh), then chooses the day's quote.
// Raises the text-file errors.
DayRun day_run(textfile::Channels& files, platform::FileSystem& file_system, float count,
               const quote::Generator& generator, const DayRequest& request);
// Whether the request keeps a history.
bool keeps_history(const DayRequest& request);

}  // namespace adagious::history
