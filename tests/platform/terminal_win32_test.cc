#include "platform/terminal_win32.h"

#include <string>
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/break_switch_win32.h"

namespace adagious::platform {
namespace {

// The bytes a terminal made with standard output and error on files sends
// to each.
struct Redirected {
  std::string output;
  std::string error;
};

template <typename Use>
Redirected redirected(Use use) {
  const HANDLE saved_output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE saved_error = ::GetStdHandle(STD_ERROR_HANDLE);
  const auto open = [](const wchar_t* name) {
    return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
  };
  const HANDLE output = open(L"terminal-test.out");
  const HANDLE error = open(L"terminal-test.err");
  ::SetStdHandle(STD_OUTPUT_HANDLE, output);
  ::SetStdHandle(STD_ERROR_HANDLE, error);
  {
    Win32Terminal terminal;
    use(terminal);
  }
  ::SetStdHandle(STD_OUTPUT_HANDLE, saved_output);
  ::SetStdHandle(STD_ERROR_HANDLE, saved_error);
  const auto contents = [](HANDLE file) {
    std::string bytes(4096, '\0');
    DWORD count = 0;
    ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr);
    ::CloseHandle(file);
    bytes.resize(count);
    return bytes;
  };
  Redirected got{contents(output), contents(error)};
  ::DeleteFileW(L"terminal-test.out");
  ::DeleteFileW(L"terminal-test.err");
  return got;
}

TEST(Win32Terminal, RedirectedOutputIsByteForByte) {
  const std::string bytes("\xDA\xC4\r\nline\n\x1A\0\xFE", 11);
  const Redirected got = redirected([&](Win32Terminal& terminal) {
    EXPECT_FALSE(terminal.output_is_console());
    terminal.begin();
    terminal.write(bytes);
    terminal.flush();
    terminal.report("adagious: error 53 (File not found) at 0: ADAGIOUS.CFG");
    terminal.end(1, 1);
  });
  EXPECT_EQ(got.output, bytes);
  EXPECT_EQ(got.error, "adagious: error 53 (File not found) at 0: ADAGIOUS.CFG\r\n");
}

TEST(Win32Terminal, RedirectedTextEndsLinesAsOnLinux) {
  const Redirected got = redirected([&](Win32Terminal& terminal) {
    terminal.begin();
    terminal.write_text("adagious 10.0\nline two\n");
    terminal.end(1, 1);
  });
  EXPECT_EQ(got.output, "adagious 10.0\nline two\n");
}

// Ctrl-C during a run is taken, not obeyed: the process goes on. Needs a
// console to send the key through; without one there is nothing to take.
TEST(Win32BreakSwitch, CtrlCDuringTheRunIsTaken) {
  if (::GetConsoleWindow() == nullptr && ::AllocConsole() == 0) {
    GTEST_SKIP() << "no console";
  }
  Win32BreakSwitch break_switch;
  break_switch.switch_off();
  ASSERT_NE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0), 0);
  ::Sleep(200);  // The event is handled on a thread of its own.
  break_switch.restore();
  SUCCEED() << "still running";
}

}  // namespace
}  // namespace adagious::platform
