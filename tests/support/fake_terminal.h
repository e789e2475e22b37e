#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "platform/terminal.h"

namespace adagious::testkit {

// A terminal that records what reaches it: the redirected bytes, the last
// screen image drawn, bells, and where the cursor was shown at the end.
class FakeTerminal final : public platform::Terminal {
 public:
  explicit FakeTerminal(bool console, bool input_console = false)
      : console_(console), input_console_(input_console) {}

  bool output_is_console() const override { return console_; }
  bool input_is_console() const override { return input_console_; }
  int rows() const override { return screen_rows; }
  void begin() override { began = true; }
  void write(std::string_view bytes) override {
    output += bytes;
    largest_write = std::max(largest_write, bytes.size());
  }
  void draw(const platform::ScreenImage& image) override {
    shown = image;
    ++draws;
  }
  void bell() override { ++bells; }
  void flush() override {}
  void end(int row, int column) override {
    end_row = row;
    end_column = column;
  }
  void report(std::string_view line) override {
    errors += line;
    errors += '\n';
  }

  // The characters of one screen row (1-25) as bytes.
  std::string row_text(int row) const {
    std::string text;
    for (const platform::Cell& cell : shown[static_cast<std::size_t>(row - 1)]) {
      text += static_cast<char>(cell.character);
    }
    return text;
  }

  std::string output;
  std::size_t largest_write = 0;  // The most bytes one write() took.
  std::string errors;             // What went to standard error, one line each.
  platform::ScreenImage shown{};
  int screen_rows = platform::kScreenRows;  // What rows() tells.
  int draws = 0;
  int bells = 0;
  bool began = false;
  int end_row = 0;
  int end_column = 0;

 private:
  bool console_;
  bool input_console_;
};

}  // namespace adagious::testkit
