/*
 * Reads local time afresh from the POSIX clock, holding no state.
 */
#pragma once

#include "platform/clock.h"

namespace adagious::platform {

class PosixClock final : public Clock {
 public:
  TimeOfDay time_of_day() override;
  Date today() override;
};

}  // namespace adagious::platform
