#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace adagious::exporter {

// The dialects a TriBBS display file can be turned into.
enum class Format {
  kAnsi,          // Code page 437 with ANSI colours (.ans).
  kUtf8,          // The same with UTF-8 glyphs (.utf8ans).
  kCtrlA,         // Synchronet's Ctrl-A codes (.msg).
  kPipe,          // Pipe codes as Mystic, Renegade and ENiGMA all show them.
  kPipeRenegade,  // Pipe codes as Renegade reads them.
  kPipeEnigma,    // Pipe codes as ENiGMA reads them.
  kPlain,         // The text alone, code page 437 (.asc).
  kAscii,         // The text alone, 7-bit ASCII (.txt).
  kHtml,          // One self-contained web page.
  kPcboard,       // PCBoard-style @X codes (.bbs for Synchronet and others).
};

// The format of a name as the command line gives it (see format_names()),
// in any case.
std::optional<Format> format_named(std::string_view name);
// Every format's name, in the order the help lists them.
std::vector<std::string_view> format_names();

// A SAUCE record's texts: printable ASCII, at most kSauceTitleSize bytes
// for the title and kSauceNameSize for the author and the group.
constexpr std::size_t kSauceTitleSize = 35;
constexpr std::size_t kSauceNameSize = 20;
struct Sauce {
  std::string title;
  std::string author;
  std::string group;
  std::string date;  // CCYYMMDD.
};

struct ExportOptions {
  // A background of 8-F as a bright background, not as blink: the SAUCE
  // record's flag (ansi) and the page's colours (html).
  bool ice = false;
  // Whether the display file's last line had a line end, which the export
  // then has too.
  bool last_line_ended = true;
  std::optional<Sauce> sauce;  // ansi only: the record to end the file with.
  std::string title;           // html: the page's title.
  // html: how many clear screens the lines hold, counted beforehand. The
  // page's head names the background of the last one, so with the count the
  // page is written as the lines come; without it the rows since the last
  // clear screen are held to the end.
  std::optional<std::size_t> clear_screens;
};

class Writer;
class RowCount;

// The lines of a display file in a format, one at a time: each line's bytes
// are added to pending(), which the caller hands on and then marks taken(),
// so that what is held is a line's worth, whatever the file's size.
// finish() adds the end of the file (and the SAUCE record, which comes after
// every byte it counts).
class LineExport {
 public:
  LineExport(Format format, const ExportOptions& options);
  ~LineExport();
  LineExport(const LineExport&) = delete;
  LineExport& operator=(const LineExport&) = delete;

  // One line of the display file; `ended`: whether a line end followed it.
  void line(std::string_view text, bool ended);
  void finish();
  std::string_view pending() const;
  void taken();

 private:
  Format format_;
  ExportOptions options_;
  std::unique_ptr<Writer> writer_;
  std::unique_ptr<RowCount> rows_;
  std::uint8_t attribute_;
  std::uint64_t taken_ = 0;  // The bytes handed on so far.
};

// How many clear screens a line holds, read as the export reads it from
// `attribute` (which it leaves as the line does).
std::size_t clear_screens_in(std::string_view line, std::uint8_t& attribute);

// The lines of a TriBBS display file in `format`, whole, as LineExport
// writes them. Every line ends as
// it did, CR LF (a row of its own in html), the last only if it had one. No byte of the text
// reaches the output as a control: in the code page 437 formats a control byte (below 0x20, and
// DEL) is written as '?', in utf8 and html as its glyph.
std::string export_lines(Format format, const std::vector<std::string>& lines,
                         const ExportOptions& options);

}  // namespace adagious::exporter
