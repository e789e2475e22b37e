#pragma once

#include <string_view>

#include "calendar/calendar.h"

namespace adagious::calendar {

// The date forms of a dated quote, and the dates each matches:
//   MM-DD          that day of every year (02-29 in leap years only)
//   MM-DD..MM-DD   the days from the first to the second, both in; across
//                  the year's end when the second comes first (12-24..01-06)
//   YYYY-MM-DD     that one date
//   easter         Western Easter Sunday; easter+N, easter-N the day N days
//                  after or before it (N of one to three digits)
//   MM-WWW-N       the Nth weekday WWW (mon..sun) of the month, N 1-5 or
//                  last: 11-thu-4, 05-mon-last
struct DateRule {
  enum class Kind { kDay, kRange, kFullDate, kEaster, kWeekday };
  Kind kind = Kind::kDay;
  Date first{};        // kDay, kRange (month and day), kFullDate.
  Date last{};         // kRange: the range's end (month and day).
  int offset = 0;      // kEaster: days after Easter Sunday, negative before.
  int weekday = 0;     // kWeekday: 0 Monday to 6 Sunday.
  int occurrence = 0;  // kWeekday: 1-5, or kLastOccurrence.
};
constexpr int kLastOccurrence = 0;

// How closely a rule names its dates: on a date that several rules match,
// only those of the highest rank count.
enum class Specificity { kRange = 0, kSingleDay = 1, kFullDate = 2 };
Specificity specificity(const DateRule& rule);

// What reading a date form found: the rule, or why the text is none.
struct RuleReading {
  DateRule rule{};
  std::string_view problem;  // Empty for a rule.
};
// Reads one date form (see DateRule). A problem says "is no date form ..."
// for text of no form and "names a day no month has" for 02-30 or 13-01.
RuleReading read_date_rule(std::string_view text);

// Whether the rule matches the date.
// REQUIRES: is_real_date(date).
bool matches(const DateRule& rule, const Date& date);

}  // namespace adagious::calendar
