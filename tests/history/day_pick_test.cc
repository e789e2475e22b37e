/*
 * Makes run after run of the daily pick on one fake host and checks which quote comes out, which
 * warnings are given and what the history file holds. One helper does each run: it counts the
 * quotes, seeds the generator from the time of day, asks for the day's quote and, if the request
 * keeps a history, writes that back. Between runs only the files of the fake host last, so a later
 * day knows an earlier one solely through the history file. Tests that need separate cases make a
 * new host or use a request that keeps no history.
 */
#include "history/day_pick.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "fake_host.h"
#include "history/dated_quotes.h"
#include "quote/quote_pick.h"

namespace adagious::history {
namespace {

using testkit::FakeHost;

std::string numbered_quotes(int count, const std::string& word = "quote") {
  std::string data;
  for (int i = 1; i <= count; ++i) {
    data += word + " " + std::to_string(i) + "\r\n";
  }
  return data;
}

// One day's run as the driver makes it, at 00:05:00.25: the quote, with the
// history written when the request keeps one.
DayRun run_day(FakeHost& fake, const calendar::Date& date, DayRequest request,
               platform::TimeOfDay time = {0, 5, 0, 25}) {
  // Channels and generator are made anew in each call, so nothing of an earlier run can leak in
  // through them.
  textfile::Channels files(fake.file_system);
  const float count = quote::count_quotes(files);
  quote::Generator generator;
  generator.seed(static_cast<double>(quote::time_of_day_value(time)));
  // The date is set over the caller's, which is why the requests below are built with an empty one
  // and can serve for many days.
  request.date = date;
  DayRun day = day_run(files, fake.file_system, count, generator, request);
  // The write comes after the pick because `day.history` then holds this run's record too. Without
  // it, the next run would find no trace of this one.
  if (keeps_history(request)) {
    open_and_write_history(files, day.history, 2);
    files.close(2);
  }
  return day;
}

// The default window outlasts the longest stretch of days here, a hundred, so no record ages out
// unless a test passes a shorter one.
DayRequest no_repeat(std::uint32_t days = 365) {
  return {{}, days, false, true};
}
// No window is given, so the history serves to show the date's quote again and does not bar it on
// later dates.
DayRequest once_a_day() {
  return {{}, std::nullopt, true, true};
}

// Going through the day number carries over month ends: 30 days after 2027-01-02 is 2027-02-01.
calendar::Date day_after(const calendar::Date& date, int days) {
  return calendar::date_of_day(calendar::day_number(date) + days);
}

// The histories written out by hand below end on 2027-01-01, so to a run on this date their
// records lie in the past.
constexpr calendar::Date kFirstDay{2027, 1, 2};

// Why --no-repeat exists: the pick is seeded from the time of day alone, so
// a run at the same time every day shows the same quote every day.
TEST(DayPick, NoRepeatShowsADifferentQuoteOnEachOfAHundredDays) {
  // With 200 quotes up to seven eighths, 175, may be remembered. The hundredth day has 99 behind
  // it, so none has to be forgotten early.
  for (const bool keeping : {false, true}) {
    SCOPED_TRACE(keeping);
    FakeHost fake(false);
    fake.file_system.add_file("/work/ADAGIOUS.DAT", numbered_quotes(200));
    std::set<std::string> shown;
    for (int day = 0; day < 100; ++day) {
      const DayRequest request = keeping ? no_repeat() : DayRequest{{}, std::nullopt, false, true};
      const DayRun run = run_day(fake, day_after(kFirstDay, day), request);
      EXPECT_TRUE(run.warnings.empty());
      shown.insert(run.quote.quote);
    }
    EXPECT_EQ(shown.size(), keeping ? 100U : 1U);
    // A request that keeps no history must not leave a file behind either.
    EXPECT_EQ(fake.file_system.exists("/work/ADAGIOUS.HIS"), keeping);
  }
}

// Seven of the eight quotes are remembered, so from the eighth day on one is left to pick, the one
// shown eight days before. The first eight days' order therefore comes round again on the next
// eight.
TEST(DayPick, ASmallFileShowsEveryQuoteBeforeAnyAgain) {
  FakeHost fake(false);
  fake.file_system.add_file("/work/ADAGIOUS.DAT", numbered_quotes(8));
  std::vector<std::string> shown;
  shown.reserve(24);
  for (int day = 0; day < 24; ++day) {
    shown.push_back(run_day(fake, day_after(kFirstDay, day), no_repeat()).quote.quote);
  }
  // Seven eighths of eight may be remembered: any eight days in a row show
  // all eight quotes.
  for (std::size_t first = 0; first + 8 <= shown.size(); ++first) {
    SCOPED_TRACE(first);
    // The 24 days give 17 stretches of eight, starting at 0 to 16. Testing each start also finds a
    // repeat where one round meets the next.
    EXPECT_EQ(std::set<std::string>(shown.begin() + static_cast<std::ptrdiff_t>(first),
                                    shown.begin() + static_cast<std::ptrdiff_t>(first + 8))
                  .size(),
              8U);
  }
}

TEST(DayPick, NoRepeatWindowLetsAQuoteBackAfterItsDays) {
  FakeHost fake(false);
  fake.file_system.add_file("/work/ADAGIOUS.DAT", numbered_quotes(200));
  const std::string first = run_day(fake, kFirstDay, no_repeat(3)).quote.quote;
  EXPECT_NE(run_day(fake, day_after(kFirstDay, 1), no_repeat(3)).quote.quote, first);
  EXPECT_NE(run_day(fake, day_after(kFirstDay, 2), no_repeat(3)).quote.quote, first);
  // Three days on, the first day's record is past the window: the plain
  // pick, which is the first day's, comes back.
  EXPECT_EQ(run_day(fake, day_after(kFirstDay, 3), no_repeat(3)).quote.quote, first);
  // The header and its line end take 20 characters and the date with its blank 11, which makes 31.
  // The first record is now that of 2027-01-03, so a record past the window is removed from the
  // file as well as passed over.
  EXPECT_EQ(fake.file_system.contents("/work/ADAGIOUS.HIS").substr(0, 31),
            "ADAGIOUS HISTORY 1\r\n2027-01-03 ");
}

// A quote on six lines is one quote: once shown, its six lines are.
TEST(DayPick, RepeatedLinesAreOneQuote) {
  FakeHost fake(false);
  std::string data;
  for (int i = 0; i < 6; ++i) {
    data += "the same\r\n";
  }
  // Sixteen lines, but eleven different texts. Were only line numbers remembered, "the same" could
  // come up again from another of its six lines.
  fake.file_system.add_file("/work/ADAGIOUS.DAT", data + numbered_quotes(10));
  std::set<std::string> shown;
  for (int day = 0; day < 10; ++day) {
    shown.insert(run_day(fake, day_after(kFirstDay, day), no_repeat()).quote.quote);
  }
  EXPECT_EQ(shown.size(), 10U);
}

TEST(DayPick, OnceADayShowsTheDatesQuoteAtAnyTime) {
  FakeHost fake(false);
  fake.file_system.add_file("/work/ADAGIOUS.DAT", numbered_quotes(200));
  // Both options are on together: the date's own record must win over the window, which would
  // otherwise bar that very quote in the evening.
  DayRequest request = no_repeat();
  request.once_a_day = true;
  const DayRun morning = run_day(fake, kFirstDay, request, {0, 5, 0, 25});
  const std::string history = fake.file_system.contents("/work/ADAGIOUS.HIS");
  const DayRun evening = run_day(fake, kFirstDay, request, {18, 31, 7, 90});
  EXPECT_EQ(evening.quote.quote, morning.quote.quote);
  EXPECT_EQ(evening.quote.line, morning.quote.line);
  EXPECT_EQ(fake.file_system.contents("/work/ADAGIOUS.HIS"), history);  // No second record.
  // Without --once-a-day the evening's time draws another quote.
  EXPECT_NE(run_day(fake, kFirstDay, no_repeat(), {18, 31, 7, 90}).quote.quote,
            morning.quote.quote);
  // The new date has no record yet, so a quote is picked afresh, and the window bars the one shown
  // the day before.
  EXPECT_NE(run_day(fake, day_after(kFirstDay, 1), request).quote.quote, morning.quote.quote);
}

TEST(DayPick, OnceADayFindsItsQuoteAfterLinesAreAddedInFront) {
  FakeHost fake(false);
  fake.file_system.add_file("/work/ADAGIOUS.DAT", numbered_quotes(50));
  const DayRun first = run_day(fake, kFirstDay, once_a_day());
  fake.file_system.add_file("/work/ADAGIOUS.DAT",
                            "a new first line\r\nand a second\r\n" + numbered_quotes(50));
  const DayRun again = run_day(fake, kFirstDay, once_a_day());
  EXPECT_TRUE(again.warnings.empty());
  EXPECT_EQ(again.quote.quote, first.quote.quote);
  // The recorded line number now belongs to another quote. The right one is found two lines
  // further down, and the number told is its present one.
  EXPECT_EQ(again.quote.line, first.quote.line + 2);
  EXPECT_EQ(again.quote.count, 52);
}

TEST(DayPick, ADamagedOrForeignHistoryIsToldAndStartedAfresh) {
  const std::string fresh = "; the history starts afresh";
  struct Case {
    std::string history;
    std::string warning;
  };
  // The second text is given its length, 12, because it starts with a NUL, at which a plain
  // literal would end.
  const Case cases[] = {
      {"ADAGIOUS HISTORY 1\r\n2027-01-01 DAT 3 ", "ADAGIOUS.HIS is cut short" + fresh},
      {std::string("\x00\x01garbage\xff\r\n", 12), "ADAGIOUS.HIS is no history file" + fresh},
      // Quotes of another file: none of its newest records' digests is here.
      {"ADAGIOUS HISTORY 1\r\n2027-01-01 DAT 3 0123456789abcdef\r\n"
       "2026-12-31 DAT 9 1123456789abcdef\r\nEND 2\r\n",
       "ADAGIOUS.HIS was kept for another quote file" + fresh},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    FakeHost fake(false);
    fake.file_system.add_file("/work/ADAGIOUS.DAT", numbered_quotes(20));
    fake.file_system.add_file("/work/ADAGIOUS.HIS", c.history);
    const DayRun run = run_day(fake, kFirstDay, no_repeat());
    EXPECT_EQ(run.warnings, std::vector<std::string>{c.warning});
    // Nothing of the bad history is carried over: the one record is that of the quote just picked.
    ASSERT_EQ(run.history.records.size(), 1U);
    // The next day reads it cleanly.
    EXPECT_TRUE(run_day(fake, day_after(kFirstDay, 1), no_repeat()).warnings.empty());
  }
}

TEST(DayPick, AHistoryOfAnEditedFileIsKept) {
  FakeHost fake(false);
  fake.file_system.add_file("/work/ADAGIOUS.DAT", numbered_quotes(20));
  std::set<std::string> shown;
  for (int day = 0; day < 5; ++day) {
    shown.insert(run_day(fake, day_after(kFirstDay, day), no_repeat()).quote.quote);
  }
  // New quotes in front, and two of the file's lines deleted: the quotes
  // shown are still known by their bytes.
  std::string edited = numbered_quotes(3, "new");
  // The lines shift unevenly: "quote 3" moves from 3 to 6, "quote 5" from 5 to 7 and "quote 12"
  // from 12 to 13. No fixed offset could match old records to new lines.
  for (int i = 1; i <= 20; ++i) {
    if (i != 4 && i != 11) {
      edited += "quote " + std::to_string(i) + "\r\n";
    }
  }
  fake.file_system.add_file("/work/ADAGIOUS.DAT", edited);
  for (int day = 5; day < 12; ++day) {
    const DayRun run = run_day(fake, day_after(kFirstDay, day), no_repeat());
    EXPECT_TRUE(run.warnings.empty());
    // `shown` still holds the five quotes from before the edit, so an insert that fails means one
    // of them, or one shown since, came back.
    EXPECT_TRUE(shown.insert(run.quote.quote).second) << run.quote.quote;
  }
}

TEST(DayPick, DatedQuotesOfTheMostSpecificFormWin) {
  FakeHost fake(false);
  fake.file_system.add_file("/work/ADAGIOUS.DAT", numbered_quotes(20));
  fake.file_system.add_file("/work/ADAGIOUS.DAY",
                            "; Holidays\n"
                            "\n"
                            "12-24..01-06 Season's greetings\n"
                            "12-25 Merry Christmas\n"
                            "2026-12-25 The board's tenth Christmas\n"
                            "easter-2 Good Friday\n"
                            "11-thu-4 Happy Thanksgiving\n"
                            "05-mon-last Memorial Day\n"
                            "02-30 never\n");
  struct Case {
    calendar::Date date;
    std::string quote;  // Empty: a quote of ADAGIOUS.DAT.
    float line;
  };
  // On 2026-12-25 three lines match and the one with the year wins; a year later the plain date
  // beats the range. The range runs over the year's end, so it holds on 01-01 and is over on
  // 01-07. Easter 2027 is March 28, which puts Good Friday on the 26th. May 24 is a Monday but not
  // the last of its month.
  const Case cases[] = {
      {{2026, 12, 25}, "The board's tenth Christmas", 5},
      {{2027, 12, 25}, "Merry Christmas", 4},
      {{2027, 1, 1}, "Season's greetings", 3},
      {{2027, 3, 26}, "Good Friday", 6},
      {{2027, 11, 25}, "Happy Thanksgiving", 7},
      {{2027, 5, 31}, "Memorial Day", 8},
      {{2027, 5, 24}, "", 0},
      {{2027, 1, 7}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(calendar::date_text(c.date));
    const DayRun run = run_day(fake, c.date, {{}, std::nullopt, false, true});
    if (c.quote.empty()) {
      EXPECT_EQ(run.quote.source, Source::kQuotes);
      EXPECT_EQ(run.quote.count, 20);
    } else {
      EXPECT_EQ(run.quote.source, Source::kDatedQuotes);
      EXPECT_EQ(run.quote.quote, c.quote);
      EXPECT_EQ(run.quote.line, c.line);
      // The count is of the file's lines, with the comment, the blank line and the date that never
      // comes.
      EXPECT_EQ(run.quote.count, 9);
    }
  }
  // Once a day, a dated quote is shown again from the history.
  const DayRun first = run_day(fake, {2027, 12, 25}, once_a_day());
  const DayRun again = run_day(fake, {2027, 12, 25}, once_a_day(), {23, 0, 0, 0});
  EXPECT_EQ(again.quote.source, Source::kDatedQuotes);
  EXPECT_EQ(again.quote.quote, first.quote.quote);
}

TEST(DayPick, PicksAmongTheDatesQuotesWithTheGenerator) {
  FakeHost fake(false);
  fake.file_system.add_file("/work/ADAGIOUS.DAT", numbered_quotes(20));
  fake.file_system.add_file("/work/ADAGIOUS.DAY", "01-01 one\r\n01-01 two\r\n01-01 three\r\n");
  std::set<std::string> shown;
  // Forty times a hundredth of a second apart give forty seeds. Each of the three quotes must turn
  // up, so the pick cannot simply take the first that matches.
  for (int hundredths = 0; hundredths < 40; ++hundredths) {
    shown.insert(run_day(fake, {2027, 1, 1}, {{}, std::nullopt, false, true}, {0, 5, 0, hundredths})
                     .quote.quote);
  }
  EXPECT_EQ(shown, (std::set<std::string>{"one", "two", "three"}));
}

}  // namespace
}  // namespace adagious::history
