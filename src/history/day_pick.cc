/*
 * Chooses the quote for a run and brings the history up to date with it. A run first reads the
 * history and drops it when its quotes are not in the present quote file. The choice then tries
 * the date's recorded quote, a dated quote and a draw, in that order, as far as the request
 * allows. Quotes are matched by digest, so a record still holds after its line has moved. The
 * history is changed only in memory here, and the caller gets it back with the quote and the
 * warnings.
 */
#include "history/day_pick.h"

#include <algorithm>
#include <unordered_set>

#include "history/dated_quotes.h"
#include "quote/quote_pick.h"

namespace adagious::history {

namespace {

// The newest records whose quotes are looked for to tell the history's
// quote file.
constexpr std::size_t kRecordsLookedFor = 8;

bool same_date(const calendar::Date& a, const calendar::Date& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

// The line of ADAGIOUS.DAT whose quote has the digest, the recorded line
// first; 0 when none has.
std::uint64_t find_quote_line(textfile::Channels& files, const Record& record, float count,
                              int channel) {
  // The count is tested first, so a recorded line past the end of a shortened file is not read.
  if (static_cast<float>(record.line) <= count &&
      quote_digest(quote::read_quote(files, static_cast<float>(record.line))) == record.digest) {
    return record.line;
  }
  std::uint64_t found = 0;
  for (const auto& [line, digest] : lines_shown(files, count, {record}, channel)) {
    found = found == 0 ? line : std::min(found, line);
  }
  return found;
}

// The records of ADAGIOUS.DAT within `days` days of `date` (a record of a
// later date too: the clock was set back, or a run acted on another date).
std::vector<Record> recent_records(const History& history, const calendar::Date& date,
                                   std::uint32_t days) {
  std::vector<Record> recent;
  const std::int64_t today = calendar::day_number(date);
  // The difference is signed, so a record of a later date gives a negative number and stays. With
  // 7 days, today and the six days before it count; a record exactly seven days old does not.
  for (const Record& record : history.records) {
    if (record.source == Source::kQuotes &&
        today - calendar::day_number(record.date) < static_cast<std::int64_t>(days)) {
      recent.push_back(record);
    }
  }
  return recent;
}

std::unordered_set<std::uint64_t> digests_of(const std::vector<Record>& records, std::size_t from) {
  std::unordered_set<std::uint64_t> digests;
  for (std::size_t i = from; i < records.size(); ++i) {
    digests.insert(records[i].digest);
  }
  return digests;
}

// The history to write: the records within the days, less the forgotten
// ones, then the new one.
void keep_recent(History& history, const calendar::Date& date, std::uint32_t days,
                 const std::vector<Record>& forgotten) {
  const std::int64_t today = calendar::day_number(date);
  std::vector<Record> kept;
  for (const Record& record : history.records) {
    // Date, line and digest together name a record. Records of the dated quotes go through the
    // same age test, so they too drop out after the days.
    const bool is_forgotten = std::any_of(forgotten.begin(), forgotten.end(), [&](const Record& f) {
      return same_date(f.date, record.date) && f.line == record.line && f.digest == record.digest;
    });
    if (!is_forgotten &&
        today - calendar::day_number(record.date) < static_cast<std::int64_t>(days)) {
      kept.push_back(record);
    }
  }
  history.records = std::move(kept);
}

}  // namespace

std::optional<DayQuote> recorded_quote(textfile::Channels& files, const History& history,
                                       const calendar::Date& date, float count, int channel) {
  const std::optional<Record> record = record_for(history, date);
  if (!record) {
    return std::nullopt;
  }
  if (record->source == Source::kQuotes) {
    const std::uint64_t line = find_quote_line(files, *record, count, channel);
    // The quote was deleted or edited since. No result lets the caller choose a new quote.
    if (line == 0) {
      return std::nullopt;
    }
    return DayQuote{Source::kQuotes, static_cast<float>(line), count,
                    quote::read_quote(files, static_cast<float>(line))};
  }
  const std::vector<DatedQuote> dated = read_all_dated_quotes(files, channel);
  const DatedQuote* found = nullptr;
  for (const DatedQuote& quote : dated) {
    if (quote_digest(quote.quote) == record->digest &&
        (found == nullptr || quote.line == record->line)) {
      found = &quote;
    }
  }
  if (found == nullptr) {
    return std::nullopt;
  }
  return DayQuote{Source::kDatedQuotes, static_cast<float>(found->line),
                  static_cast<float>(dated.size()), found->quote};
}

bool history_fits(textfile::Channels& files, const History& history, float count, int channel) {
  std::vector<Record> newest;
  // Goes from the newest record back. Records of dated quotes are passed over without using up one
  // of the places, since they say nothing about this file.
  for (auto record = history.records.rbegin();
       record != history.records.rend() && newest.size() < kRecordsLookedFor; ++record) {
    if (record->source == Source::kQuotes) {
      newest.push_back(*record);
    }
  }
  if (newest.empty()) {
    return true;
  }
  // Most often the quotes stand at their lines; else one pass over the
  // file looks for any of them.
  for (const Record& record : newest) {
    if (static_cast<float>(record.line) <= count &&
        quote_digest(quote::read_quote(files, static_cast<float>(record.line))) == record.digest) {
      return true;
    }
  }
  return !lines_shown(files, count, newest, channel).empty();
}

ShownLines lines_shown(textfile::Channels& files, float count, const std::vector<Record>& records,
                       int channel) {
  ShownLines shown;
  if (records.empty()) {
    return shown;
  }
  // Each line is looked at where the reader holds it, without a copy.
  class Finder final : public textfile::LineReader::LineVisitor {
   public:
    Finder(const std::unordered_set<std::uint64_t>& digests, std::uint64_t lines, ShownLines& shown)
        : digests_(digests), lines_(lines), shown_(shown) {}
    void visit(const textfile::LineReader::LineView& line) override {
      // The number goes up for each line visited, before the test, so it counts from 1; lines past
      // the count are seen but not added.
      if (++number_ <= lines_) {
        if (const std::uint64_t digest = quote_digest(line.text); digests_.contains(digest)) {
          shown_.emplace(number_, digest);
        }
      }
    }

   private:
    const std::unordered_set<std::uint64_t>& digests_;
    std::uint64_t lines_;
    ShownLines& shown_;
    std::uint64_t number_ = 0;
  };
  // The finder keeps a reference to this set and to the result, so both must live until the visit
  // is over.
  const std::unordered_set<std::uint64_t> digests = digests_of(records, 0);
  Finder finder(digests, static_cast<std::uint64_t>(count), shown);
  files.open_for_reading(quote::kQuoteFile, channel);
  files.visit_stretch(channel, 0, finder);  // A file not cut is one stretch.
  files.close(channel);
  return shown;
}

float pick_unshown(quote::Generator& generator, float count, std::vector<Record>& recent,
                   const ShownLines& shown) {
  // The lines each digest stands on, and the newest record of each.
  std::unordered_map<std::uint64_t, std::uint64_t> lines_of;
  // Equal quotes on several lines share a digest, and all of these lines become free or stay shown
  // together.
  for (const auto& [line, digest] : shown) {
    ++lines_of[digest];
  }
  std::unordered_map<std::uint64_t, std::size_t> newest;
  for (std::size_t i = 0; i < recent.size(); ++i) {
    // Later records overwrite earlier ones, which leaves the index of the newest, as the records
    // come oldest first.
    newest[recent[i].digest] = i;
  }
  // Forgets the oldest records until one line in eight is unshown: the
  // lines of a digest come free with the last record of it. With 200
  // lines, 175 may be shown.
  const auto lines = static_cast<std::uint64_t>(count);
  // For 200 lines this is 25. For fewer than 16 lines it is 1, so even a file of one line keeps a
  // line to draw.
  const std::uint64_t least_unshown = lines / 8 > 0 ? lines / 8 : 1;
  std::uint64_t shown_lines = shown.size();
  std::size_t forgotten = 0;
  // The subtraction is unsigned and cannot wrap: the shown lines are distinct and lie within the
  // count.
  while (lines - shown_lines < least_unshown && forgotten < recent.size()) {
    const std::uint64_t digest = recent[forgotten].digest;
    // An older record of a quote that was shown again later frees nothing. A digest that is no
    // longer in the file has no lines, so forgetting it subtracts zero.
    if (newest[digest] == forgotten) {
      shown_lines -= lines_of[digest];
      newest.erase(digest);
    }
    ++forgotten;
  }
  float pick = 0;
  for (;;) {
    pick = quote::pick_from_draw(generator.draw(), count);
    const auto line = shown.find(static_cast<std::uint64_t>(pick));
    // A line in the shown map is still free when its digest was forgotten above, so both lookups
    // are needed. Testing the map alone could leave no line to pick and the loop would not end.
    if (line == shown.end() || !newest.contains(line->second)) {
      break;
    }
  }
  // Only the front goes, so the caller can tell the forgotten records from the change in size.
  recent.erase(recent.begin(), recent.begin() + static_cast<std::ptrdiff_t>(forgotten));
  return pick;
}

// The generator comes by value, so the draws made here do not move the caller's.
DayQuote choose_day_quote(textfile::Channels& files, platform::FileSystem& file_system, float count,
                          quote::Generator generator, History& history, const DayRequest& request) {
  constexpr int kChannel = 1;
  if (request.once_a_day) {
    if (std::optional<DayQuote> again =
            recorded_quote(files, history, request.date, count, kChannel)) {
      // Returns before the history is touched: showing the same quote again adds no record. When
      // the recorded quote is not found, the code goes on to a new choice, whose record then
      // stands behind the old one and is the one found next time.
      return *again;
    }
  }
  const std::uint32_t days = request.no_repeat_days.value_or(kDefaultDays);
  std::vector<Record> forgotten;
  DayQuote chosen;
  const DatedQuotes dated = request.dated_quotes
                                ? read_dated_quotes(files, file_system, request.date, kChannel)
                                : DatedQuotes{};
  if (!dated.for_date.empty()) {
    const auto among = static_cast<float>(dated.for_date.size());
    // The pick counts from 1, the vector from 0.
    const DatedQuote& quote =
        dated
            .for_date[static_cast<std::size_t>(quote::pick_from_draw(generator.draw(), among)) - 1];
    chosen = {Source::kDatedQuotes, static_cast<float>(quote.line), static_cast<float>(dated.lines),
              quote.quote};
  } else if (request.no_repeat_days && count >= 1) {
    // Reached only with a count of at least 1, which the search for an unshown line requires; an
    // empty file takes the plain pick below.
    std::vector<Record> recent = recent_records(history, request.date, days);
    std::vector<Record> kept = recent;
    const float pick =
        pick_unshown(generator, count, kept, lines_shown(files, count, recent, kChannel));
    // The pick shortened its copy from the front. With 30 recent records and 27 kept, the first
    // three are the forgotten ones.
    forgotten.assign(recent.begin(),
                     recent.begin() + static_cast<std::ptrdiff_t>(recent.size() - kept.size()));
    chosen = {Source::kQuotes, pick, count, quote::read_quote(files, pick)};
  } else {
    const float pick = quote::pick_from_draw(generator.draw(), count);
    chosen = {Source::kQuotes, pick, count, quote::read_quote(files, pick)};
  }
  // Must come before the new record is added: with 0 days the age test drops today's records, and
  // the new one would go with them.
  keep_recent(history, request.date, days, forgotten);
  history.records.push_back({request.date, chosen.source, static_cast<std::uint64_t>(chosen.line),
                             quote_digest(chosen.quote)});
  return chosen;
}

// Either option is enough: one needs the earlier quotes, the other the date's own record.
bool keeps_history(const DayRequest& request) {
  return request.no_repeat_days.has_value() || request.once_a_day;
}

DayRun day_run(textfile::Channels& files, platform::FileSystem& file_system, float count,
               const quote::Generator& generator, const DayRequest& request) {
  constexpr int kChannel = 1;
  DayRun day;
  if (keeps_history(request)) {
    Reading reading = read_history(file_system);
    // A history that could not be read holds no records to compare, so the quote file is searched
    // only when reading went well.
    if (reading.problem.empty() && !history_fits(files, reading.history, count, kChannel)) {
      reading = {{}, "was kept for another quote file"};
    }
    if (!reading.problem.empty()) {
      // Reads, for example, "ADAGIOUS.HIS is cut short; the history starts afresh". A problem does
      // not stop the run.
      day.warnings.push_back(std::string(kHistoryFile) + " " + reading.problem +
                             "; the history starts afresh");
    }
    day.history = std::move(reading.history);
  }
  // Without a kept history this starts from an empty one, and the new record is added to it all
  // the same.
  day.quote = choose_day_quote(files, file_system, count, generator, day.history, request);
  return day;
}

}  // namespace adagious::history
