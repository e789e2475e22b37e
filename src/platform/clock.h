#pragma once

#include <cstdint>

namespace adagious::platform {

struct TimeOfDay {
  int hours = 0;       // 0-23
  int minutes = 0;     // 0-59
  int seconds = 0;     // 0-59
  int hundredths = 0;  // 0-99
};

struct Date {
  int year = 1980;  // Four digits.
  int month = 1;    // 1-12
  int day = 1;      // 1-31
};

// The local time of day and date. Reading them cannot fail.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimeOfDay time_of_day() = 0;
  virtual Date today() = 0;
};

}  // namespace adagious::platform
