/*
 * Turns the lines of a display file into one output format. Each line is split into runs of text,
 * clear screens and pauses, and these drive a Writer picked once by format, whose `out` buffer
 * collects the bytes. The current attribute and the row count carry over from line to line, so
 * lines must go in file order, with finish() once after the last. A caller may drain the buffer
 * between lines; export_lines() lets it fill and returns it whole.
 */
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
      return html_writer(options.ice, options.title, options.clear_screens);
    case Format::kPcboard:
      return pcboard_writer();
  }
  // Every enumerator returns above, so only a value outside the enum gets here.
  return nullptr;
}

// Folds A-Z alone, whatever the locale.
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
    // Rounds up to whole rows: 80 columns take 1 row, 81 take 2. An empty line still takes one.
    rows_ += columns_ == 0 ? 1 : (columns_ + kColumns - 1) / kColumns;
    columns_ = 0;
  }
  std::size_t rows() const { return rows_; }

 private:
  std::size_t rows_ = 0;
  std::size_t columns_ = 0;
};

std::optional<Format> format_named(std::string_view name) {
  for (const auto& [text, format] : kFormatNames) {
    // Only the given name is folded, so the names in the table must stay in lower case. The size
    // check comes first because std::equal reads as many bytes of `text` as `name` has.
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

LineExport::LineExport(Format format, const ExportOptions& options)
    : format_(format),
      options_(options),
      writer_(writer_for(format, options)),
      rows_(std::make_unique<RowCount>()),
      attribute_(codes::kStartAttribute) {
  writer_->start();
}

// Defined here, where RowCount and Writer are complete types: the header only declares them, and
// unique_ptr needs the whole type to delete it.
LineExport::~LineExport() = default;

void LineExport::line(std::string_view text, bool ended) {
  // read_runs moves attribute_ on, so a colour set on one line still holds on the next.
  for (const codes::Run& run : codes::read_runs(text, attribute_)) {
    switch (run.kind) {
      case codes::RunKind::kText:
        writer_->to_colour(run.attribute);
        writer_->text(run.text);
        rows_->text(run.text.size());
        break;
      case codes::RunKind::kClearScreen:
        // Blanked in the colour set before it.
        writer_->to_colour(run.attribute);
        writer_->clear_screen();
        rows_->clear();
        break;
      case codes::RunKind::kPause:
        writer_->pause();
        break;
    }
  }
  // Counted even when the line has no line end, since its text takes up a row all the same.
  rows_->line_end();
  // A last line without a line end gets none: a file that fills the
  // caller's screen must not scroll it.
  if (ended) {
    writer_->line_end();
  }
}

void LineExport::finish() {
  writer_->finish();
  if (options_.sauce && format_ == Format::kAnsi) {
    // Comes after the writer's own finish(), so that the size covers its closing bytes too. With
    // 1000 bytes taken and 24 pending, the record says 1024.
    writer_->out +=
        sauce_record(*options_.sauce, taken_ + writer_->out.size(), rows_->rows(), options_.ice);
  }
}

std::string_view LineExport::pending() const {
  return writer_->out;
}

void LineExport::taken() {
  // Added up before the buffer is emptied, as the SAUCE size needs the total. Views got from
  // pending() are no longer valid after this.
  taken_ += writer_->out.size();
  writer_->out.clear();
}

std::size_t clear_screens_in(std::string_view line, std::uint8_t& attribute) {
  std::size_t count = 0;
  for (const codes::Run& run : codes::read_runs(line, attribute)) {
    count += run.kind == codes::RunKind::kClearScreen ? 1 : 0;
  }
  return count;
}

std::string export_lines(Format format, const std::vector<std::string>& lines,
                         const ExportOptions& options) {
  LineExport exported(format, options);
  for (std::size_t line = 0; line < lines.size(); ++line) {
    exported.line(lines[line], line + 1 < lines.size() || options.last_line_ended);
  }
  exported.finish();
  // Copied, because pending() views a buffer that goes away with `exported`.
  return std::string(exported.pending());
}

}  // namespace adagious::exporter
