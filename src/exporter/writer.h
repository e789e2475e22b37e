#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "display/display_facts.h"

namespace adagious::exporter {

constexpr int kColumns = static_cast<int>(display::kCallerColumns);
constexpr char kStandIn = '?';      // A control byte of the text, in code page 437 output.
constexpr int kUnknownColour = -1;  // No colour sent yet: the caller's terminal may show any.

inline int foreground(int attribute) {
  return attribute & 0x0F;
}
inline int background(int attribute) {
  return attribute >> 4;
}

// Below 0x20, and DEL: a byte a terminal may act on.
bool control_byte(char byte);
// The bytes of a text in code page 437, control bytes as kStandIn.
void append_code_page(std::string& out, std::string_view text);
// The UTF-8 glyphs of code page 437 bytes.
void append_glyphs(std::string& out, std::string_view text);

// One dialect: how it writes the runs of a display file. The colour sent
// last is `sent`; each writer sends a colour only where a run's differs.
class Writer {
 public:
  virtual ~Writer() = default;
  virtual void start() {}
  virtual void colour(int attribute) = 0;
  virtual void text(std::string_view bytes) = 0;
  virtual void clear_screen() = 0;
  virtual void pause() = 0;
  virtual void line_end() { out += "\r\n"; }
  virtual void finish() {}

  void to_colour(int attribute) {
    if (attribute != sent) {
      colour(attribute);
      sent = attribute;
    }
  }

  std::string out;
  int sent = kUnknownColour;
};

// ESC [ ... m colours: bold for a bright foreground, blink for a background
// of 8-F, which a reader of iCE colours shows as a bright background; the
// text in code page 437, or in UTF-8 glyphs.
enum class Glyphs { kCodePage437, kUtf8 };
std::unique_ptr<Writer> ansi_writer(Glyphs glyphs);
// The text alone: code page 437 as it stands, or 7-bit ASCII stand-ins.
enum class TextBytes { kCodePage437, kAscii };
std::unique_ptr<Writer> text_writer(TextBytes bytes);

}  // namespace adagious::exporter
