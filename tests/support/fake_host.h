#pragma once

#include <functional>

#include "fake_terminal.h"
#include "memory_file_system.h"
#include "platform/host.h"

namespace adagious::testkit {

class FixedClock final : public platform::Clock {
 public:
  platform::TimeOfDay time_of_day() override { return time; }
  platform::Date today() override { return date; }
  platform::TimeOfDay time{12, 0, 0, 0};
  platform::Date date{2026, 12, 24};
};

class CountingKeyboard final : public platform::Keyboard {
 public:
  void wait_for_key() override {
    ++waits;
    if (on_wait) {
      on_wait();
    }
  }
  int waits = 0;
  std::function<void()> on_wait;  // Called at each wait, to look at the host.
};

class RecordingBreakSwitch final : public platform::BreakSwitch {
 public:
  void switch_off() override { off = true; }
  void restore() override {
    off = false;
    ++restores;
  }
  bool off = false;
  int restores = 0;
};

// A whole host in memory: files, a terminal that records, a frozen clock.
struct FakeHost {
  explicit FakeHost(bool console, bool input_console = false) : terminal(console, input_console) {}

  MemoryFileSystem file_system;
  FakeTerminal terminal;
  FixedClock clock;
  CountingKeyboard keyboard;
  RecordingBreakSwitch break_switch;
  platform::Host host{file_system, terminal, clock, keyboard, break_switch};
};

}  // namespace adagious::testkit
