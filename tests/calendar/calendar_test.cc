/*
 * Holds the calendar arithmetic, and the date rules that go with it, to known answers. Dates are
 * turned into day numbers, weekdays and Easters, and the rule tests read a form with
 * read_date_rule, then ask matches about dates that parse_date made from text. The expected values
 * are written out in tables, because two functions that undo each other could share an error and
 * still agree; one long walk through the days adds that round trip.
 */
#include "calendar/calendar.h"

#include <string>

#include <gtest/gtest.h>

#include "calendar/date_rule.h"

namespace adagious::calendar {
namespace {

// Dates are compared as text, so a failed expectation prints both of them in readable form.
std::string text_of(const Date& date) {
  return date_text(date);
}

TEST(Calendar, DayNumbersCountFromTheStartOf1970) {
  struct Case {
    Date date;
    std::int64_t day;
  };
  // Day 0 is 1970-01-01 and earlier days are negative, so the older rows show how the arithmetic
  // rounds below zero. The rows for 2000-02-29 and 2000-03-01 are neighbours, 11016 and 11017, on
  // either side of a century year's leap day.
  constexpr Case kCases[] = {
      {{1970, 1, 1}, 0},      {{1969, 12, 31}, -1},    {{2000, 2, 29}, 11016},
      {{2000, 3, 1}, 11017},  {{2026, 12, 22}, 20809}, {{2027, 1, 1}, 20819},
      {{1900, 3, 1}, -25508}, {{1, 1, 1}, -719162},    {{9999, 12, 31}, 2932896},
      {{2028, 2, 29}, 21243},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(text_of(c.date));
    EXPECT_EQ(day_number(c.date), c.day);
    EXPECT_EQ(text_of(date_of_day(c.day)), text_of(c.date));
  }
  // Every day of four centuries goes there and back, one day at a time.
  Date previous = date_of_day(day_number({1899, 12, 31}));
  // The checks inside are ASSERTs, so the first bad day ends a walk of some 146,000 days instead
  // of each later one adding its own message.
  for (std::int64_t day = day_number({1900, 1, 1}); day <= day_number({2300, 12, 31}); ++day) {
    const Date date = date_of_day(day);
    ASSERT_TRUE(is_real_date(date)) << text_of(date);
    ASSERT_EQ(day_number(date), day) << text_of(date);
    // The day goes up by one or starts a month again at 1: after 1900-02-28 comes 1900-03-01, as
    // 1900 has no leap day.
    ASSERT_TRUE(date.day == previous.day + 1 || date.day == 1) << text_of(date);
    previous = date;
  }
}

// Weekdays count from Monday as 0 to Sunday as 6. The row for 1969-12-29 has the day number -3,
// where a plain remainder by 7 would come out negative.
TEST(Calendar, WeekdaysAndMonthLengths) {
  EXPECT_EQ(weekday({1970, 1, 1}), 3);    // Thursday.
  EXPECT_EQ(weekday({1969, 12, 29}), 0);  // Monday.
  EXPECT_EQ(weekday({2026, 12, 25}), 4);  // Friday.
  EXPECT_EQ(weekday({2027, 11, 25}), 3);  // Thursday.
  EXPECT_EQ(weekday({2000, 1, 1}), 5);    // Saturday.
  // The four Februaries cover the leap year rule: 2028 divides by 4, 2027 does not, 2000 divides
  // by 400, and 1900 divides by 100 but not by 400.
  EXPECT_EQ(days_in_month(2028, 2), 29);
  EXPECT_EQ(days_in_month(2027, 2), 28);
  EXPECT_EQ(days_in_month(2000, 2), 29);
  EXPECT_EQ(days_in_month(1900, 2), 28);
  EXPECT_EQ(days_in_month(2027, 4), 30);
  EXPECT_EQ(days_in_month(2027, 12), 31);
}

// The rows take in both ends of the span Easter can fall in, 22 March (1818 and 2285) and 25 April
// (2038).
TEST(Calendar, WesternEaster) {
  constexpr std::string_view kEasters[] = {
      "2008-03-23", "2011-04-24", "2019-04-21", "2024-03-31", "2025-04-20",
      "2026-04-05", "2027-03-28", "2038-04-25", "2285-03-22", "1818-03-22",
  };
  for (const std::string_view expected : kEasters) {
    SCOPED_TRACE(expected);
    const int year = std::stoi(std::string(expected.substr(0, 4)));
    EXPECT_EQ(text_of(easter(year)), expected);
    EXPECT_EQ(weekday(easter(year)), 6);
  }
}

TEST(Calendar, DatesReadOnlyWhenTheyExist) {
  struct Case {
    std::string_view text;
    std::string_view read;  // Empty: no date.
  };
  // The form is exact: four, two and two digits with dashes between. "+026-01-01" has the right
  // length, so a number reader that takes a sign would let it through, and "2026-1-01" is a
  // character short.
  constexpr Case kCases[] = {
      {"2027-01-02", "2027-01-02"},
      {"2028-02-29", "2028-02-29"},
      {"2027-02-29", ""},
      {"2026-04-31", ""},
      {"2026-13-01", ""},
      {"2026-00-10", ""},
      {"2026-01-00", ""},
      {"0000-01-01", ""},
      {"2026-1-01", ""},
      {"2026/01/01", ""},
      {"2026-01-011", ""},
      {"+026-01-01", ""},
      {"", ""},
      {"2026-01-0x", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    const std::optional<Date> date = parse_date(c.text);
    EXPECT_EQ(date ? text_of(*date) : "", c.read);
  }
}

// Each date form, the dates it must match and those it must not, over
// several years.
TEST(DateRule, MatchesItsDatesAndNoOthers) {
  struct Case {
    std::string_view form;
    Specificity specificity;
    std::vector<std::string_view> matched;
    std::vector<std::string_view> unmatched;
  };
  // The unmatched dates are near misses. A range whose end comes before its start runs over New
  // Year, so 12-24..01-06 takes both 2026-12-31 and 2027-01-01. The rule 02-29 does not move to a
  // neighbouring day in 2027. In October 2024 the Fridays are 4, 11, 18 and 25, so 10-fri-5 has no
  // day there, while easter+49 in 2026 is 5 April plus 49 days, 24 May.
  const Case cases[] = {
      {"12-25",
       Specificity::kSingleDay,
       {"2025-12-25", "2026-12-25", "2027-12-25"},
       {"2026-12-24", "2026-12-26", "2026-11-25", "2027-01-25"}},
      {"02-29",
       Specificity::kSingleDay,
       {"2028-02-29", "2000-02-29"},
       {"2027-02-28", "2027-03-01"}},
      {"2027-06-30", Specificity::kFullDate, {"2027-06-30"}, {"2026-06-30", "2028-06-30"}},
      {"12-24..01-06",
       Specificity::kRange,
       {"2026-12-24", "2026-12-31", "2027-01-01", "2027-01-06", "2025-12-28"},
       {"2026-12-23", "2027-01-07", "2027-06-15"}},
      {"07-01..08-31",
       Specificity::kRange,
       {"2027-07-01", "2027-08-31", "2026-07-20"},
       {"2027-06-30", "2027-09-01", "2027-12-25"}},
      {"easter",
       Specificity::kSingleDay,
       {"2025-04-20", "2026-04-05", "2027-03-28"},
       {"2025-04-05", "2026-04-20", "2027-04-05", "2026-04-04", "2026-04-06"}},
      {"easter-2",
       Specificity::kSingleDay,
       {"2025-04-18", "2026-04-03", "2027-03-26"},
       {"2025-04-20", "2026-04-05", "2027-03-24", "2026-04-07"}},
      {"easter+1", Specificity::kSingleDay, {"2026-04-06", "2027-03-29"}, {"2026-04-05"}},
      {"easter+49", Specificity::kSingleDay, {"2026-05-24", "2027-05-16"}, {"2026-05-17"}},
      {"11-thu-4",
       Specificity::kSingleDay,
       {"2025-11-27", "2026-11-26", "2027-11-25", "2029-11-22"},
       {"2025-11-20", "2026-11-19", "2027-11-18", "2026-11-27", "2029-11-29", "2026-10-22"}},
      {"05-mon-last",
       Specificity::kSingleDay,
       {"2025-05-26", "2026-05-25", "2027-05-31"},
       {"2025-05-19", "2026-05-18", "2027-05-24", "2026-05-26", "2026-06-01"}},
      {"09-mon-1", Specificity::kSingleDay, {"2026-09-07", "2027-09-06"}, {"2026-09-14"}},
      {"10-fri-5",
       Specificity::kSingleDay,
       {"2026-10-30", "2027-10-29"},
       {"2026-10-23", "2024-10-25"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    const RuleReading reading = read_date_rule(c.form);
    ASSERT_EQ(reading.problem, "");
    EXPECT_EQ(specificity(reading.rule), c.specificity);
    for (const std::string_view date : c.matched) {
      // The optional is dereferenced unchecked, so every date in the table must be a real one:
      // 2027-02-29 cannot be listed as unmatched.
      EXPECT_TRUE(matches(reading.rule, *parse_date(date))) << date;
    }
    for (const std::string_view date : c.unmatched) {
      EXPECT_FALSE(matches(reading.rule, *parse_date(date))) << date;
    }
  }
}

// A form of the right shape that names an impossible day is told apart from one that cannot be
// read at all. "13-thu-1" is readable but has no such month, while "11-thu-6" and "11-thu-0" count
// as no form. 2027-02-29 is refused because its year is known; 02-29 without a year is a good
// rule.
TEST(DateRule, TellsWhatIsWrongWithAForm) {
  constexpr std::string_view kNoForm =
      "is no date form (MM-DD, MM-DD..MM-DD, YYYY-MM-DD, easter, easter+N, easter-N, MM-WWW-N)";
  constexpr std::string_view kNoSuchDay = "names a day no month has";
  struct Case {
    std::string_view form;
    std::string_view problem;
  };
  constexpr Case kCases[] = {
      {"02-30", kNoSuchDay},        {"04-31", kNoSuchDay},      {"13-01", kNoSuchDay},
      {"00-10", kNoSuchDay},        {"12-00", kNoSuchDay},      {"2027-02-29", kNoSuchDay},
      {"12-24..02-30", kNoSuchDay}, {"13-thu-1", kNoSuchDay},   {"12-25..", kNoForm},
      {"christmas", kNoForm},       {"1-1", kNoForm},           {"easter+", kNoForm},
      {"easter*2", kNoForm},        {"easter+1000", kNoForm},   {"11-thu-6", kNoForm},
      {"11-thu-0", kNoForm},        {"11-thursday-4", kNoForm}, {"11-xyz-4", kNoForm},
      {"11-thu-first", kNoForm},    {"12-2x", kNoForm},         {"", kNoForm},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.form);
    EXPECT_EQ(read_date_rule(c.form).problem, c.problem);
  }
}

}  // namespace
}  // namespace adagious::calendar
