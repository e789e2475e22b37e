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
// as kSubstitute, which no switch or name of ours holds.
std::string command_text(const wchar_t* wide) {
  std::string text;
  for (; *wide != L'\0'; ++wide) {
    text += cp437_byte(static_cast<char16_t>(*wide)).value_or(kSubstitute);
  }
  return text;
}

}  // namespace

// The arguments as Windows splits them. The command interpreter also starts
// a program typed with a switch right after its name (adagious.exe/DOC), a
// name Windows does not split: what follows ".exe" there is the first
// argument.
CommandLine command_line(int, char**) {
  CommandLine line;
  int count = 0;
  if (wchar_t** const arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
    if (count > 0) {
      const std::wstring name = arguments[0];
      std::wstring folded = name;
      for (wchar_t& c : folded) {
        c = c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
      }
      const std::size_t exe = folded.rfind(L".exe/");
      if (exe != std::wstring::npos && folded.find(L'\\', exe) == std::wstring::npos) {
        line.arguments.push_back(command_text(name.substr(exe + 4).c_str()));
      }
    }
    for (int i = 1; i < count; ++i) {
      line.arguments.push_back(command_text(arguments[i]));
    }
    ::LocalFree(arguments);
  }
  return line;
}

struct NativeHost::Parts
    : HostParts<Win32FileSystem, Win32Terminal, Win32Clock, Win32Keyboard, Win32BreakSwitch> {};

NativeHost::NativeHost() : parts_(std::make_unique<Parts>()), host_(parts_->host()) {}

NativeHost::~NativeHost() = default;

}  // namespace adagious::platform
