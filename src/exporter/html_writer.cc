#include "exporter/html_writer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/glyphs.h"

namespace adagious::exporter {

namespace {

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

// The block glyphs, drawn as the part of the cell in the foreground's
// colour, so that no font's glyph leaves a seam between cells.
std::string_view block_class(char byte) {
  switch (static_cast<std::uint8_t>(byte)) {
    case 0xDB:
      return "w";  // Full block.
    case 0xDC:
      return "d";  // Lower half.
    case 0xDD:
      return "l";  // Left half.
    case 0xDE:
      return "t";  // Right half.
    case 0xDF:
      return "u";  // Upper half.
    default:
      return {};
  }
}

constexpr std::array<std::string_view, 16> kPalette = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

// The screen of 80 columns and at least 25 rows in the background of the
// last clear screen; its rows of 80 cells, a row a block one cell high, a
// span per run with a class for its foreground and its background. A clear screen starts the
// rows again, as the caller's screen does.
class HtmlWriter final : public Writer {
 public:
  HtmlWriter(bool ice, std::string title, std::optional<std::size_t> clear_screens)
      : ice_(ice), title_(std::move(title)), clears_left_(clear_screens) {}

  void start() override {
    if (clears_left_ == 0) {
      write_head();
    }
  }
  void colour(int) override {}  // Each run has its span.
  void text(std::string_view bytes) override {
    if (clears_left_ && !head_written_) {
      return;  // A clear screen yet to come blanks it.
    }
    std::string& rows = this->rows();
    for (const char byte : bytes) {
      if (column_ == kColumns) {  // The caller's screen runs on to the next row.
        end_row();
      }
      if (!row_open_) {
        rows += "<div class=\"r\">";
        row_open_ = true;
      }
      if (open_ != sent) {
        close_span();
        rows += "<span class=\"f" + std::to_string(foreground(sent)) + " b" +
                std::to_string(ice_ ? background(sent) : background(sent) & 7) +
                (background(sent) >= 8 && !ice_ ? " k" : "") + "\">";
        open_ = sent;
      }
      ++column_;
      const std::string_view block = block_class(byte);
      if (block.empty()) {
        append_escaped(rows, byte);
      } else {
        rows += "<i class=\"" + std::string(block) + "\"> </i>";
      }
    }
  }
  void clear_screen() override {
    // The whole screen takes the colour's background, as the caller's does.
    screen_ = ice_ ? background(sent) : background(sent) & 7;
    rows_.clear();
    open_ = kUnknownColour;
    row_open_ = false;
    column_ = 0;
    if (clears_left_ && !head_written_ && --*clears_left_ == 0) {
      write_head();
    }
  }
  void pause() override {}
  void line_end() override {
    if (!clears_left_ || head_written_) {
      end_row();
    }
  }
  void finish() override {
    if (row_open_) {
      end_row();
    }
    if (!head_written_) {
      write_head();
    }
    out += rows_;
    out += "</div>\n</body>\n</html>\n";
  }

 private:
  // Up to the screen's own block, which takes the background of the last
  // clear screen.
  void write_head() {
    head_written_ = true;
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    for (const char byte : title_) {
      append_escaped(out, byte);
    }
    // A cell is 16 pixels high and the font 13 (its ascent and descent fit
    // the row, in any usual monospaced font); on a narrow screen both shrink
    // so that 80 columns fit its width. Every run is a box of the row's
    // height, so each cell's background fills its cell.
    out +=
        "</title>\n<style>\n"
        "body { margin: 0; background: #000000; }\n"
        ".s { --font: min(13px, calc(100vw / 50)); --cell: calc(var(--font) * 16 / 13);"
        " font-family: monospace; font-size: var(--font); line-height: var(--cell);"
        " color: #aaaaaa; width: 80ch; min-height: calc(var(--cell) * 25); }\n"
        ".r { height: var(--cell); white-space: pre; }\n"
        ".r span, .r i { display: inline-block; height: var(--cell); vertical-align: top; }\n"
        ".r i { font-style: normal; }\n"
        ".w { background-image: linear-gradient(currentColor, currentColor); }\n"
        ".u { background-image: linear-gradient(currentColor 50%, transparent 50%); }\n"
        ".d { background-image: linear-gradient(transparent 50%, currentColor 50%); }\n"
        ".l { background-image: linear-gradient(to right, currentColor 50%, transparent 50%); }\n"
        ".t { background-image: linear-gradient(to right, transparent 50%, currentColor 50%); }\n";
    for (std::size_t i = 0; i < kPalette.size(); ++i) {
      out += ".f" + std::to_string(i) + " { color: " + std::string(kPalette[i]) + "; }\n";
    }
    for (std::size_t i = 0; i < (ice_ ? 16U : 8U); ++i) {
      out +=
          ".b" + std::to_string(i) + " { background-color: " + std::string(kPalette[i]) + "; }\n";
    }
    if (!ice_) {
      out +=
          ".k { animation: blink 1s step-end infinite; }\n"
          "@keyframes blink { 50% { color: transparent; } }\n"
          "@media (prefers-reduced-motion: reduce) { .k { animation: none; } }\n";
    }
    out += "</style>\n</head>\n<body>\n<div class=\"s";
    if (screen_ != 0) {
      out += " b" + std::to_string(screen_);
    }
    out += "\">\n";
  }
  // Where the rows go: straight out once the head is written, else held.
  std::string& rows() { return head_written_ ? out : rows_; }
  void close_span() {
    if (open_ != kUnknownColour) {
      rows() += "</span>";
      open_ = kUnknownColour;
    }
  }
  // An empty row is a row too: the box keeps its height.
  void end_row() {
    close_span();
    rows() += row_open_ ? "</div>\n" : "<div class=\"r\"></div>\n";
    row_open_ = false;
    column_ = 0;
  }

  bool ice_;
  std::string title_;
  std::string rows_;
  int open_ = kUnknownColour;  // The colour of the span open, if one is.
  bool row_open_ = false;
  int column_ = 0;
  int screen_ = 0;                          // The screen's background: black until a clear screen.
  std::optional<std::size_t> clears_left_;  // Up to the last clear screen, when counted.
  bool head_written_ = false;
};

}  // namespace

std::unique_ptr<Writer> html_writer(bool ice, std::string title,
                                    std::optional<std::size_t> clear_screens) {
  return std::make_unique<HtmlWriter>(ice, std::move(title), clear_screens);
}

}  // namespace adagious::exporter
