#pragma once

#include <optional>
#include <string>

#include "platform/terminal.h"

namespace adagious::platform {

// Writes the screen image to a VT/ANSI terminal in its top-left 80x25 cells,
// or plain bytes when standard output is not a terminal. Every cell is sent as
// its glyph, so no byte of a text ever reaches the terminal as a control
// sequence.
class PosixTerminal final : public Terminal {
 public:
  // Looks at file descriptors 0 and 1 once.
  PosixTerminal();
  ~PosixTerminal() override;

  bool output_is_console() const override { return output_is_console_; }
  bool input_is_console() const override { return input_is_console_; }
  void begin() override;
  void write(std::string_view bytes) override;
  void draw(const ScreenImage& image) override;
  void bell() override;
  void flush() override;
  void end(int row, int column) override;
  void report(std::string_view line) override;

 private:
  bool output_is_console_;
  bool input_is_console_;
  std::string pending_;
  std::optional<ScreenImage> shown_;  // What the terminal shows now, once drawn.
};

// The escape sequences that bring a terminal showing `shown` (or anything,
// when null) to `image`. Exposed for tests.
std::string render_changes(const ScreenImage* shown, const ScreenImage& image);

}  // namespace adagious::platform
