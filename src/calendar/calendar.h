#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace adagious::calendar {

using Date = platform::Date;

// Whether the date exists in the Gregorian calendar (years 1-9999):
// 2028-02-29 does, 2027-02-29 and 2026-04-31 do not.
bool is_real_date(const Date& date);

// The days from 1970-01-01 to the date: 0 for 1970-01-01, 20809 for
// 2026-12-22, -1 for 1969-12-31.
// REQUIRES: is_real_date(date).
std::int64_t day_number(const Date& date);
// The date of a day number, the inverse of day_number().
Date date_of_day(std::int64_t day);

// The day of the week, 0 for Monday to 6 for Sunday: 2026-12-25 is a
// Friday, 4.
int weekday(const Date& date);
// The days in the month: 29 for February 2028, 28 for February 2027.
int days_in_month(int year, int month);
// Western (Gregorian) Easter Sunday of the year: 2025-04-20, 2026-04-05,
// 2027-03-28.
Date easter(int year);

// The number `text` writes in decimal digits; -1 when it is empty or holds
// anything else. "07" gives 7.
int decimal_value(std::string_view text);

// `text` as YYYY-MM-DD, four digits, two and two, if it is a real date.
std::optional<Date> parse_date(std::string_view text);
// The date as YYYY-MM-DD.
std::string date_text(const Date& date);

}  // namespace adagious::calendar
