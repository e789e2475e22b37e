/*
 * Answers each call from its own GetLocalTime snapshot.
 */
#include "platform/clock_win32.h"

#include <windows.h>

namespace adagious::platform {

TimeOfDay Win32Clock::time_of_day() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  // Milliseconds round down to hundredths: 987 gives 98.
  return {now.wHour, now.wMinute, now.wSecond, now.wMilliseconds / 10};
}

Date Win32Clock::today() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  // No offsets needed: SYSTEMTIME counts months from 1.
  return {now.wYear, now.wMonth, now.wDay};
}

}  // namespace adagious::platform
