/*
 * Turns the text of a date form into a rule, ranks rules by how narrowly they name a date, and
 * tests a date against one. The reader settles on a form from the outline of the text and then
 * checks its parts; once a form is chosen, no other is tried. Problems are returned as views of
 * constant text, and a rule counts only when its problem is empty, since a failed reading can
 * leave it partly filled. Months and days read without a year are held under the year 2000.
 */
#include "calendar/date_rule.h"

#include <array>

namespace adagious::calendar {

namespace {

constexpr std::string_view kNoForm =
    "is no date form (MM-DD, MM-DD..MM-DD, YYYY-MM-DD, easter, easter+N, easter-N, MM-WWW-N)";
constexpr std::string_view kNoSuchDay = "names a day no month has";
constexpr std::array<std::string_view, 7> kWeekdays = {"mon", "tue", "wed", "thu",
                                                       "fri", "sat", "sun"};

// The number `text` writes in `least` to `most` decimal digits, else -1.
int number_of(std::string_view text, std::size_t least, std::size_t most) {
  // The length cap also keeps decimal_value() from overflowing an int: no caller here allows more
  // than four digits.
  return text.size() < least || text.size() > most ? -1 : decimal_value(text);
}

// A month and day as MM-DD: a day that some year has (02-29 included).
// Returns the problem, empty for a day.
std::string_view read_month_day(std::string_view text, Date& date) {
  if (text.size() != 5 || text[2] != '-') {
    return kNoForm;
  }
  const int month = number_of(text.substr(0, 2), 2, 2);
  const int day = number_of(text.substr(3, 2), 2, 2);
  if (month < 0 || day < 0) {
    return kNoForm;
  }
  // 2000 is a leap year: its February has the 29th.
  date = {2000, month, day};
  return is_real_date(date) ? std::string_view() : kNoSuchDay;
}

// Orders days within a year, whatever the year: 01-06 gives 106 and 12-24 gives 1224.
int month_day(const Date& date) {
  return date.month * 100 + date.day;
}

}  // namespace

Specificity specificity(const DateRule& rule) {
  switch (rule.kind) {
    case DateRule::Kind::kRange:
      return Specificity::kRange;
    case DateRule::Kind::kFullDate:
      return Specificity::kFullDate;
    case DateRule::Kind::kDay:
    case DateRule::Kind::kEaster:
    case DateRule::Kind::kWeekday:
      break;
  }
  return Specificity::kSingleDay;
}

RuleReading read_date_rule(std::string_view text) {
  RuleReading reading;
  DateRule& rule = reading.rule;
  if (text.starts_with("easter")) {
    rule.kind = DateRule::Kind::kEaster;
    const std::string_view rest = text.substr(6);
    if (!rest.empty()) {
      // A lone sign leaves empty text here, which number_of() turns into -1 and so into a problem.
      const int days = number_of(rest.substr(1), 1, 3);
      if ((rest[0] != '+' && rest[0] != '-') || days < 0) {
        reading.problem = kNoForm;
      }
      rule.offset = rest[0] == '-' ? -days : days;
    }
    return reading;
  }
  if (const std::size_t dots = text.find(".."); dots != std::string_view::npos) {
    rule.kind = DateRule::Kind::kRange;
    reading.problem = read_month_day(text.substr(0, dots), rule.first);
    if (reading.problem.empty()) {
      reading.problem = read_month_day(text.substr(dots + 2), rule.last);
    }
    return reading;
  }
  if (text.size() == 10 && text[4] == '-') {
    rule.kind = DateRule::Kind::kFullDate;
    const int year = number_of(text.substr(0, 4), 4, 4);
    reading.problem = year < 1 ? kNoForm : read_month_day(text.substr(5), rule.first);
    // Set after read_month_day(), which overwrites the whole date with year 2000; the real year
    // then lets the next test refuse 2027-02-29.
    rule.first.year = year;
    if (reading.problem.empty() && !is_real_date(rule.first)) {
      reading.problem = kNoSuchDay;  // 02-29 of a year that is no leap year.
    }
    return reading;
  }
  if (text.size() >= 8 && text[2] == '-' && text[6] == '-') {
    rule.kind = DateRule::Kind::kWeekday;
    const int month = number_of(text.substr(0, 2), 2, 2);
    const std::string_view name = text.substr(3, 3);
    const std::string_view occurrence = text.substr(7);
    rule.first = {2000, month, 1};
    rule.weekday = -1;
    for (std::size_t i = 0; i < kWeekdays.size(); ++i) {
      if (name == kWeekdays[i]) {
        rule.weekday = static_cast<int>(i);
      }
    }
    const bool last = occurrence == "last";
    rule.occurrence = last ? kLastOccurrence : number_of(occurrence, 1, 1);
    // kLastOccurrence is 0, so a written 0 would pass for "last" if the range test did not refuse
    // it.
    if (month < 0 || rule.weekday < 0 || (!last && (rule.occurrence < 1 || rule.occurrence > 5))) {
      reading.problem = kNoForm;
    } else if (month < 1 || month > 12) {
      reading.problem = kNoSuchDay;
    }
    return reading;
  }
  rule.kind = DateRule::Kind::kDay;
  reading.problem = read_month_day(text, rule.first);
  return reading;
}

bool matches(const DateRule& rule, const Date& date) {
  switch (rule.kind) {
    case DateRule::Kind::kDay:
      return month_day(date) == month_day(rule.first);
    case DateRule::Kind::kFullDate:
      return date.year == rule.first.year && month_day(date) == month_day(rule.first);
    case DateRule::Kind::kRange: {
      const int day = month_day(date);
      const int from = month_day(rule.first);
      const int to = month_day(rule.last);
      // For 12-24..01-06, from is 1224 and to is 106: 01-03 (103) matches by the second
      // comparison, 07-01 (701) by neither.
      return from <= to ? from <= day && day <= to : day >= from || day <= to;
    }
    case DateRule::Kind::kEaster: {
      // An offset of up to 999 days reaches from the Easter of a year
      // three before or after.
      const std::int64_t today = day_number(date);
      for (int year = date.year - 3; year <= date.year + 3; ++year) {
        // The Easter that counts may be another year's: easter+300 matches 2026-02-14, counted
        // from 2025-04-20.
        if (year >= 1 && year <= 9999 && day_number(easter(year)) + rule.offset == today) {
          return true;
        }
      }
      return false;
    }
    case DateRule::Kind::kWeekday:
      if (date.month != rule.first.month || weekday(date) != rule.weekday) {
        return false;
      }
      if (rule.occurrence == kLastOccurrence) {
        // True when a week later falls outside the month: with 31 days, from the 25th on.
        return date.day + 7 > days_in_month(date.year, date.month);
      }
      // Days 1-7 hold the first occurrence, 8-14 the second: 2026-11-26 gives 25 / 7 + 1 = 4.
      return (date.day - 1) / 7 + 1 == rule.occurrence;
  }
  return false;
}

}  // namespace adagious::calendar
