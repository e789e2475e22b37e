#include "exporter/formats.h"

#include <array>
#include <cstdint>
#include <memory>

#include "codes/display_codes.h"
#include "exporter/sauce.h"
#include "platform/glyphs.h"

namespace adagious::exporter {

namespace {

constexpr int kColumns = 80;
constexpr char kStandIn = '?';  // A control byte of the text, in code page 437 output.
constexpr int kUnknown = -1;    // No colour sent yet: the caller's terminal may show any.

int foreground(int attribute) {
  return attribute & 0x0F;
}
int background(int attribute) {
  return attribute >> 4;
}

bool control_byte(char byte) {
  const auto value = static_cast<std::uint8_t>(byte);
  return value < 0x20 || value == 0x7F;
}

// The bytes of a text in code page 437, control bytes as kStandIn.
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
  int sent = kUnknown;
};

// ESC [ ... m: bold for a bright foreground, blink (or with iCE colours a
// bright background, SGR 100-107) for a background of 8-F.
class AnsiWriter : public Writer {
 public:
  explicit AnsiWriter(bool ice) : ice_(ice) {}

  void colour(int attribute) override {
    const int back = background(attribute);
    out += "\x1b[0;";
    if (foreground(attribute) >= 8) {
      out += "1;";
    }
    if (back >= 8 && !ice_) {
      out += "5;";
    }
    out += std::to_string(30 + platform::kAnsiColourOfPc[foreground(attribute) & 7]);
    out += ';';
    out += std::to_string((back >= 8 && ice_ ? 100 : 40) + platform::kAnsiColourOfPc[back & 7]);
    out += 'm';
  }
  void text(std::string_view bytes) override { append_code_page(out, bytes); }
  void clear_screen() override { out += "\x1b[2J\x1b[H"; }
  void pause() override {}  // ANSI has none: the package pauses as it pauses.
  void finish() override { out += "\x1b[0m"; }

 private:
  bool ice_;
};

class Utf8Writer final : public AnsiWriter {
 public:
  using AnsiWriter::AnsiWriter;
  void text(std::string_view bytes) override { append_glyphs(out, bytes); }
};

// Ctrl-A codes: a letter for the foreground's colour, a digit for the
// background's, H for bright, I for blink; N (normal, light grey on black)
// is the only way back from bright or blink.
class CtrlAWriter final : public Writer {
 public:
  void colour(int attribute) override {
    const std::string from_normal = "\x01N" + additions(codes::kStartAttribute, attribute);
    if (sent == kUnknown || (foreground(sent) >= 8 && foreground(attribute) < 8) ||
        (background(sent) >= 8 && background(attribute) < 8)) {
      out += from_normal;
      return;
    }
    const std::string from_sent = additions(sent, attribute);
    out += from_sent.size() <= from_normal.size() ? from_sent : from_normal;
  }
  void text(std::string_view bytes) override { append_code_page(out, bytes); }
  void clear_screen() override { out += "\x01L"; }
  void pause() override { out += "\x01p"; }

 private:
  static std::string additions(int from, int to) {
    static constexpr std::string_view kLetters = "KBGCRMYW";  // PC colours 0-7.
    std::string codes;
    if (foreground(to) >= 8 && foreground(from) < 8) {
      codes += "\x01H";
    }
    if (background(to) >= 8 && background(from) < 8) {
      codes += "\x01I";
    }
    if ((foreground(to) & 7) != (foreground(from) & 7)) {
      codes += '\x01';
      codes += kLetters[static_cast<std::size_t>(foreground(to) & 7)];
    }
    if ((background(to) & 7) != (background(from) & 7)) {
      codes += '\x01';
      codes += static_cast<char>('0' + (background(to) & 7));
    }
    return codes;
  }
};

// Pipe codes: |00-|15 the foreground, |16-|31 the background (|24-|31 the
// bright or blinking ones), |CL and |PA. A '|' of the text is followed by
// the foreground's own code, which changes nothing, so that no code can
// start at it.
class PipeWriter final : public Writer {
 public:
  void colour(int attribute) override {
    if (sent == kUnknown || foreground(sent) != foreground(attribute)) {
      append_code(foreground(attribute));
    }
    if (sent == kUnknown || background(sent) != background(attribute)) {
      append_code(16 + background(attribute));
    }
  }
  void text(std::string_view bytes) override {
    for (const char byte : bytes) {
      out += control_byte(byte) ? kStandIn : byte;
      if (byte == '|') {
        append_code(foreground(sent));
      }
    }
  }
  void clear_screen() override { out += "|CL"; }
  void pause() override { out += "|PA"; }

 private:
  void append_code(int number) {
    out += '|';
    out += static_cast<char>('0' + number / 10);
    out += static_cast<char>('0' + number % 10);
  }
};

class PlainWriter final : public Writer {
 public:
  void colour(int) override {}
  void text(std::string_view bytes) override { append_code_page(out, bytes); }
  void clear_screen() override {}
  void pause() override {}
};

// @X codes with upper-case digits, @CLS@ and @PAUSE@; @XON@ first, which
// Synchronet needs to read @X codes and the others pass over; the codes
// only TriBBS knows are left out.
class PcboardWriter final : public Writer {
 public:
  void start() override { out += "@XON@"; }
  void colour(int attribute) override {
    static constexpr std::string_view kDigits = "0123456789ABCDEF";
    out += "@X";
    out += kDigits[static_cast<std::size_t>(background(attribute))];
    out += kDigits[static_cast<std::size_t>(foreground(attribute))];
  }
  void text(std::string_view bytes) override { append_code_page(out, bytes); }
  void clear_screen() override { out += "@CLS@"; }
  void pause() override { out += "@PAUSE@"; }
};

// A byte of the text in a page: its glyph, the markup's own characters as
// character references.
void append_escaped(std::string& out, char byte) {
  switch (byte) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    default:
      out += platform::glyph_utf8(static_cast<std::uint8_t>(byte));
      break;
  }
}

// A page of its own: the 80-column rows in a <pre>, a <span> per run with a
// class for its foreground and its background, the 16 PC colours. A clear
// screen starts the rows again, as the caller's screen does.
class HtmlWriter final : public Writer {
 public:
  HtmlWriter(bool ice, std::string title) : ice_(ice), title_(std::move(title)) {}

  void colour(int) override {}  // Each run has its span.
  void text(std::string_view bytes) override {
    for (const char byte : bytes) {
      if (column_ == kColumns) {  // The caller's screen runs on to the next row.
        close_span();
        rows_ += '\n';
        column_ = 0;
      }
      if (open_ != sent) {
        close_span();
        rows_ += "<span class=\"f" + std::to_string(foreground(sent)) + " b" +
                 std::to_string(ice_ ? background(sent) : background(sent) & 7) +
                 (background(sent) >= 8 && !ice_ ? " k" : "") + "\">";
        open_ = sent;
      }
      ++column_;
      append_escaped(rows_, byte);
    }
  }
  void clear_screen() override {
    rows_.clear();
    open_ = kUnknown;
    column_ = 0;
  }
  void pause() override {}
  void line_end() override {
    close_span();
    rows_ += '\n';
    column_ = 0;
  }
  void finish() override {
    static constexpr std::array<std::string_view, 16> kPalette = {
        "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
        "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
    for (const char byte : title_) {
      append_escaped(out, byte);
    }
    out +=
        "</title>\n<style>\n"
        "body { margin: 0; background: #000000; }\n"
        "pre { margin: 0; font: 14px/16px monospace; color: #aaaaaa; }\n";
    for (std::size_t i = 0; i < kPalette.size(); ++i) {
      out += ".f" + std::to_string(i) + " { color: " + std::string(kPalette[i]) + "; }\n";
    }
    for (std::size_t i = 0; i < (ice_ ? 16U : 8U); ++i) {
      out += ".b" + std::to_string(i) + " { background: " + std::string(kPalette[i]) + "; }\n";
    }
    if (!ice_) {
      out +=
          ".k { animation: blink 1s step-end infinite; }\n"
          "@keyframes blink { 50% { color: transparent; } }\n";
    }
    // The line end right after <pre> is no part of it: a first empty row is
    // the next one.
    out += "</style>\n</head>\n<body>\n<pre>\n";
    close_span();
    out += rows_;
    out += "</pre>\n</body>\n</html>\n";
  }

 private:
  // One span holds a colour's text up to the end of its row.
  void close_span() {
    if (open_ != kUnknown) {
      rows_ += "</span>";
      open_ = kUnknown;
    }
  }

  bool ice_;
  std::string title_;
  std::string rows_;
  int open_ = kUnknown;  // The colour of the span open, if one is.
  int column_ = 0;
};

std::unique_ptr<Writer> writer_for(Format format, const Options& options) {
  switch (format) {
    case Format::kAnsi:
      return std::make_unique<AnsiWriter>(options.ice);
    case Format::kUtf8:
      return std::make_unique<Utf8Writer>(options.ice);
    case Format::kCtrlA:
      return std::make_unique<CtrlAWriter>();
    case Format::kPipe:
      return std::make_unique<PipeWriter>();
    case Format::kPlain:
      return std::make_unique<PlainWriter>();
    case Format::kHtml:
      return std::make_unique<HtmlWriter>(options.ice, options.title);
    case Format::kPcboard:
      return std::make_unique<PcboardWriter>();
  }
  return nullptr;
}

}  // namespace

namespace {

// Each format's name on the command line, in the order the help lists them.
constexpr std::array<std::pair<std::string_view, Format>, 7> kFormatNames = {{
    {"ansi", Format::kAnsi},
    {"utf8", Format::kUtf8},
    {"ctrl-a", Format::kCtrlA},
    {"pipe", Format::kPipe},
    {"plain", Format::kPlain},
    {"html", Format::kHtml},
    {"pcboard", Format::kPcboard},
}};

}  // namespace

std::optional<Format> format_named(std::string_view name) {
  for (const auto& [text, format] : kFormatNames) {
    if (name == text) {
      return format;
    }
  }
  return std::nullopt;
}

std::vector<std::string_view> format_names() {
  std::vector<std::string_view> names;
  for (const auto& [text, format] : kFormatNames) {
    names.push_back(text);
  }
  return names;
}

std::string export_lines(Format format, const std::vector<std::string>& lines,
                         const Options& options) {
  const std::unique_ptr<Writer> writer = writer_for(format, options);
  writer->start();
  std::uint8_t attribute = codes::kStartAttribute;
  for (const std::string& line : lines) {
    for (const codes::Run& run : codes::read_runs(line, attribute)) {
      switch (run.kind) {
        case codes::RunKind::kText:
          writer->to_colour(run.attribute);
          writer->text(run.text);
          break;
        case codes::RunKind::kClearScreen:
          // Blanked in the colour set before it.
          writer->to_colour(run.attribute);
          writer->clear_screen();
          break;
        case codes::RunKind::kPause:
          writer->pause();
          break;
      }
    }
    writer->line_end();
  }
  writer->finish();
  std::string out = std::move(writer->out);
  if (options.sauce && format == Format::kAnsi) {
    out += sauce_record(*options.sauce, out.size(), lines.size(), options.ice);
  }
  return out;
}

}  // namespace adagious::exporter
