// clang-format off
#include <windows.h>
#include <shellapi.h>  // After <windows.h>, whose types it takes.
// clang-format on

#include "platform/break_switch_win32.h"
#include "platform/clock_win32.h"
#include "platform/file_system_win32.h"
#include "platform/host_parts.h"
#include "platform/keyboard_win32.h"
#include "platform/native_host.h"
#include "platform/terminal_win32.h"

namespace adagious::platform {

namespace {

// A text of the command line in code page 437; a character it lacks shows
// as '?', which no switch or name of ours holds.
std::string command_text(const wchar_t* wide) {
  std::string text;
  for (; *wide != L'\0'; ++wide) {
    text += cp437_byte(static_cast<char16_t>(*wide)).value_or('?');
  }
  return text;
}

}  // namespace

// The arguments as Windows splits them (quotes and all), and the command
// tail as typed: what follows the program's name, which DOS handed over.
CommandLine command_line(int, char**) {
  CommandLine line;
  const wchar_t* const whole = ::GetCommandLineW();
  int count = 0;
  if (wchar_t** const arguments = ::CommandLineToArgvW(whole, &count)) {
    for (int i = 1; i < count; ++i) {
      line.arguments.push_back(command_text(arguments[i]));
    }
    ::LocalFree(arguments);
  }
  const wchar_t* tail = whole;
  if (*tail == L'"') {
    for (++tail; *tail != L'\0' && *tail != L'"'; ++tail) {
    }
    if (*tail == L'"') {
      ++tail;
    }
  } else {
    for (; *tail != L'\0' && *tail != L' ' && *tail != L'\t'; ++tail) {
    }
  }
  line.tail = command_text(tail);
  return line;
}

struct NativeHost::Parts
    : HostParts<Win32FileSystem, Win32Terminal, Win32Clock, Win32Keyboard, Win32BreakSwitch> {};

NativeHost::NativeHost() : parts_(std::make_unique<Parts>()), host_(parts_->host()) {}

NativeHost::~NativeHost() = default;

}  // namespace adagious::platform
