#include "calendar/calendar.h"

#include <cstdio>

namespace adagious::calendar {

namespace {

bool is_leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

}  // namespace

int decimal_value(std::string_view text) {
  if (text.empty()) {
    return -1;
  }
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return -1;
    }
    value = value * 10 + (c - '0');
  }
  return value;
}

int days_in_month(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && is_leap_year(year)) {
    return 29;
  }
  return kDays[month - 1];
}

bool is_real_date(const Date& date) {
  return date.year >= 1 && date.year <= 9999 && date.month >= 1 && date.month <= 12 &&
         date.day >= 1 && date.day <= days_in_month(date.year, date.month);
}

// Days are counted in eras of 400 years (146,097 days), each starting on
// March 1st, so that a leap day ends its year. 2026-12-22 is in era 5,
// year of era 26, day of year 296 (from March 1st), day of era 9792:
// 5 * 146097 + 9792 - 719468 = 20809.
std::int64_t day_number(const Date& date) {
  const int year = date.month <= 2 ? date.year - 1 : date.year;
  const int era = year / 400;  // The year is at least 0: never negative.
  const int year_of_era = year - era * 400;
  const int month_from_march = date.month > 2 ? date.month - 3 : date.month + 9;
  const int day_of_year = (153 * month_from_march + 2) / 5 + date.day - 1;
  const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return static_cast<std::int64_t>(era) * 146097 + day_of_era - 719468;
}

Date date_of_day(std::int64_t day) {
  const std::int64_t shifted = day + 719468;
  const std::int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
  const auto day_of_era = static_cast<int>(shifted - era * 146097);
  const int year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int month_from_march = (5 * day_of_year + 2) / 153;
  const int day_of_month = day_of_year - (153 * month_from_march + 2) / 5 + 1;
  const int month = month_from_march < 10 ? month_from_march + 3 : month_from_march - 9;
  const int year = static_cast<int>(era * 400) + year_of_era + (month <= 2 ? 1 : 0);
  return {year, month, day_of_month};
}

int weekday(const Date& date) {
  // 1970-01-01 was a Thursday (3).
  const std::int64_t shifted = (day_number(date) + 3) % 7;
  return static_cast<int>(shifted < 0 ? shifted + 7 : shifted);
}

// The anonymous Gregorian algorithm. For 2026: a = 12, b = 20, c = 26,
// d = 5, e = 0, f = 1, g = 6, h = 252 mod 30 = 12, i = 6, k = 2,
// l = 30 mod 7 = 2, m = 188 / 451 = 0; then h + l - 7m + 114 = 128 gives
// the month 128 / 31 = 4 and the day 128 mod 31 + 1 = 5: 2026-04-05.
Date easter(int year) {
  const int a = year % 19;
  const int b = year / 100;
  const int c = year % 100;
  const int d = b / 4;
  const int e = b % 4;
  const int f = (b + 8) / 25;
  const int g = (b - f + 1) / 3;
  const int h = (19 * a + b - d - g + 15) % 30;
  const int i = c / 4;
  const int k = c % 4;
  const int l = (32 + 2 * e + 2 * i - h - k) % 7;
  const int m = (a + 11 * h + 22 * l) / 451;
  const int month = (h + l - 7 * m + 114) / 31;
  const int day = (h + l - 7 * m + 114) % 31 + 1;
  return {year, month, day};
}

std::optional<Date> parse_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
    return std::nullopt;
  }
  const Date date{decimal_value(text.substr(0, 4)), decimal_value(text.substr(5, 2)),
                  decimal_value(text.substr(8, 2))};
  if (!is_real_date(date)) {
    return std::nullopt;
  }
  return date;
}

std::string date_text(const Date& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

}  // namespace adagious::calendar
