#include "platform/keyboard_win32.h"

#include <windows.h>

namespace adagious::platform {

void Win32Keyboard::wait_for_key() {
  // A short pause lets a key still held from before settle, so it is
  // discarded rather than taken as the answer.
  ::Sleep(250);
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (::FlushConsoleInputBuffer(input) == 0) {
    return;  // Not a console.
  }
  // Key releases, the mouse and window changes come as events too.
  INPUT_RECORD event{};
  DWORD count = 0;
  while (::ReadConsoleInputW(input, &event, 1, &count) != 0) {
    if (count == 1 && event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown != 0) {
      return;
    }
  }
}

}  // namespace adagious::platform
