#pragma once

#include <string>

#include "platform/terminal.h"

namespace adagious::platform {

// Draws the screen image with the console's own cells, in the top-left 80x25
// of its visible window, or hands plain bytes to standard output, byte for
// byte, when that is not a console. The PC attributes go to the console as
// they are; a Windows console has no blinking, so bit 7 shows as a bright
// background there.
class Win32Terminal final : public Terminal {
 public:
  // Looks at the standard handles once.
  Win32Terminal();
  ~Win32Terminal() override;

  bool output_is_console() const override { return output_is_console_; }
  bool input_is_console() const override { return input_is_console_; }
  bool shows_utf8() const override;
  bool reports_utf8() const override { return true; }

  void begin() override;
  void write(std::string_view bytes) override;
  void write_text(std::string_view text) override;
  void draw(const ScreenImage& image) override;
  void bell() override;
  void flush() override;
  void end(int row, int column) override;
  void report(std::string_view line) override;

 private:
  void* output_;
  bool output_is_console_;
  bool input_is_console_;
  bool cursor_hidden_ = false;
  std::string pending_;
};

}  // namespace adagious::platform
