#include "platform/clock_posix.h"

#include <time.h>

namespace adagious::platform {

TimeOfDay PosixClock::time_of_day() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  if (::localtime_r(&now.tv_sec, &local) == nullptr) {
    return {};
  }
  // A leap second reads as the last second of its minute.
  const int seconds = local.tm_sec > 59 ? 59 : local.tm_sec;
  return {local.tm_hour, local.tm_min, seconds, static_cast<int>(now.tv_nsec / 10'000'000)};
}

Date PosixClock::today() {
  const time_t now = ::time(nullptr);
  tm local{};
  if (::localtime_r(&now, &local) == nullptr) {
    return {};
  }
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace adagious::platform
