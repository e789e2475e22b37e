/*
 * Installs a console handler that reports the break keys as handled, and removes it only if the
 * install succeeded.
 */
#include "platform/break_switch_win32.h"

#include <windows.h>

namespace adagious::platform {

namespace {

BOOL WINAPI take_break_keys(DWORD event) {
  // FALSE hands other events, such as the console closing, to the next handler.
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

}  // namespace

void Win32BreakSwitch::switch_off() {
  installed_ = ::SetConsoleCtrlHandler(take_break_keys, TRUE) != 0;
}

void Win32BreakSwitch::restore() {
  if (installed_) {
    ::SetConsoleCtrlHandler(take_break_keys, FALSE);
    installed_ = false;
  }
}

}  // namespace adagious::platform
