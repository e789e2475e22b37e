#include "exporter/formats.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "codes/display_codes.h"
#include "exporter/bbs_writers.h"
#include "exporter/html_writer.h"
#include "exporter/sauce.h"
#include "exporter/writer.h"

namespace adagious::exporter {

namespace {

std::unique_ptr<Writer> writer_for(Format format, const ExportOptions& options) {
  switch (format) {
    case Format::kAnsi:
      return ansi_writer(Glyphs::kCodePage437);
    case Format::kUtf8:
      return ansi_writer(Glyphs::kUtf8);
    case Format::kCtrlA:
      return ctrl_a_writer();
    case Format::kPipe:
      return pipe_writer(PipeDialect::kCommon);
    case Format::kPipeRenegade:
      return pipe_writer(PipeDialect::kRenegade);
    case Format::kPipeEnigma:
      return pipe_writer(PipeDialect::kEnigma);
    case Format::kPlain:
      return text_writer(TextBytes::kCodePage437);
    case Format::kAscii:
      return text_writer(TextBytes::kAscii);
    case Format::kHtml:
      return html_writer(options.ice, options.title);
    case Format::kPcboard:
      return pcboard_writer();
  }
  return nullptr;
}

// The rows a caller's screen takes for the lines since the last clear: a
// line of more than 80 columns runs on to the next row.
class RowCount {
 public:
  void clear() {
    rows_ = 0;
    columns_ = 0;
  }
  void text(std::size_t columns) { columns_ += columns; }
  void line_end() {
    rows_ += columns_ == 0 ? 1 : (columns_ + kColumns - 1) / kColumns;
    columns_ = 0;
  }
  std::size_t rows() const { return rows_; }

 private:
  std::size_t rows_ = 0;
  std::size_t columns_ = 0;
};

char lower_case(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

// Each format's name on the command line, in the order the help lists them.
constexpr std::array<std::pair<std::string_view, Format>, 10> kFormatNames = {{
    {"ansi", Format::kAnsi},
    {"utf8", Format::kUtf8},
    {"ctrl-a", Format::kCtrlA},
    {"pipe", Format::kPipe},
    {"pipe-renegade", Format::kPipeRenegade},
    {"pipe-enigma", Format::kPipeEnigma},
    {"plain", Format::kPlain},
    {"ascii", Format::kAscii},
    {"html", Format::kHtml},
    {"pcboard", Format::kPcboard},
}};

}  // namespace

std::optional<Format> format_named(std::string_view name) {
  for (const auto& [text, format] : kFormatNames) {
    if (name.size() == text.size() &&
        std::equal(name.begin(), name.end(), text.begin(),
                   [](char given, char known) { return lower_case(given) == known; })) {
      return format;
    }
  }
  return std::nullopt;
}

std::vector<std::string_view> format_names() {
  std::vector<std::string_view> names;
  names.reserve(kFormatNames.size());
  for (const auto& [text, format] : kFormatNames) {
    names.push_back(text);
  }
  return names;
}

std::string export_lines(Format format, const std::vector<std::string>& lines,
                         const ExportOptions& options) {
  const std::unique_ptr<Writer> writer = writer_for(format, options);
  RowCount rows;
  writer->start();
  std::uint8_t attribute = codes::kStartAttribute;
  for (std::size_t line = 0; line < lines.size(); ++line) {
    for (const codes::Run& run : codes::read_runs(lines[line], attribute)) {
      switch (run.kind) {
        case codes::RunKind::kText:
          writer->to_colour(run.attribute);
          writer->text(run.text);
          rows.text(run.text.size());
          break;
        case codes::RunKind::kClearScreen:
          // Blanked in the colour set before it.
          writer->to_colour(run.attribute);
          writer->clear_screen();
          rows.clear();
          break;
        case codes::RunKind::kPause:
          writer->pause();
          break;
      }
    }
    rows.line_end();
    // A last line without a line end gets none: a file that fills the
    // caller's screen must not scroll it.
    if (line + 1 < lines.size() || options.last_line_ended) {
      writer->line_end();
    }
  }
  writer->finish();
  std::string out = std::move(writer->out);
  if (options.sauce && format == Format::kAnsi) {
    out += sauce_record(*options.sauce, out.size(), rows.rows(), options.ice);
  }
  return out;
}

}  // namespace adagious::exporter
