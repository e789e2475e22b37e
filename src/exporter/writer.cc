/*
 * Writes the ANSI and the plain text formats, and holds the byte conversions they are built on.
 * Both writers append to the `out` they inherit and differ in what they keep: the ANSI one turns
 * colours and clear screens into escape sequences, the text one drops them. Neither has a code for
 * a pause.
 */
#include "exporter/writer.h"

#include <cstdint>

#include "platform/glyphs.h"

namespace adagious::exporter {

bool control_byte(char byte) {
  // Where char is signed, bytes from 0x80 up are negative and would pass for control bytes without
  // the cast.
  const auto value = static_cast<std::uint8_t>(byte);
  return value < 0x20 || value == 0x7F;
}

void append_code_page(std::string& out, std::string_view text) {
  for (const char byte : text) {
    out += control_byte(byte) ? kStandIn : byte;
  }
}

void append_glyphs(std::string& out, std::string_view text) {
  for (const char byte : text) {
    out += platform::glyph_utf8(static_cast<std::uint8_t>(byte));
  }
}

namespace {

class AnsiWriter final : public Writer {
 public:
  explicit AnsiWriter(Glyphs glyphs) : glyphs_(glyphs) {}

  void colour(int attribute) override {
    // Starts from a reset, because bold and blink left on by the colour before would otherwise
    // stay. Foreground 14 on background 1 gives ESC[0;1;33;44m.
    out += "\x1b[0;";
    if (foreground(attribute) >= 8) {
      out += "1;";
    }
    if (background(attribute) >= 8) {
      out += "5;";
    }
    out += std::to_string(30 + platform::kAnsiColourOfPc[foreground(attribute) & 7]);
    out += ';';
    out += std::to_string(40 + platform::kAnsiColourOfPc[background(attribute) & 7]);
    out += 'm';
  }
  void text(std::string_view bytes) override {
    if (glyphs_ == Glyphs::kUtf8) {
      append_glyphs(out, bytes);
    } else {
      append_code_page(out, bytes);
    }
  }
  // Erasing need not move the cursor, so it is sent home as well.
  void clear_screen() override { out += "\x1b[2J\x1b[H"; }
  void pause() override {}  // ANSI has none: the package pauses as it pauses.
  void finish() override { out += "\x1b[0m"; }

 private:
  Glyphs glyphs_;
};

class TextWriter final : public Writer {
 public:
  explicit TextWriter(TextBytes bytes) : bytes_(bytes) {}

  void colour(int) override {}
  void text(std::string_view bytes) override {
    if (bytes_ == TextBytes::kCodePage437) {
      append_code_page(out, bytes);
      return;
    }
    for (const char byte : bytes) {
      // Control bytes are sorted out first, so glyph_ascii is asked only about the others.
      out += control_byte(byte) ? kStandIn : platform::glyph_ascii(static_cast<std::uint8_t>(byte));
    }
  }
  void clear_screen() override {}
  void pause() override {}

 private:
  TextBytes bytes_;
};

}  // namespace

std::unique_ptr<Writer> ansi_writer(Glyphs glyphs) {
  return std::make_unique<AnsiWriter>(glyphs);
}

std::unique_ptr<Writer> text_writer(TextBytes bytes) {
  return std::make_unique<TextWriter>(bytes);
}

}  // namespace adagious::exporter
