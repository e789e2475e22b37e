#include "exporter/export_run.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "codes/display_codes.h"
#include "config/configuration.h"
#include "config/display_file.h"
#include "error/error.h"

namespace adagious::exporter {

namespace {

constexpr int kChannel = 2;

std::string date_text(const platform::Date& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", date.year % 10000, date.month, date.day);
  return text;
}

// A line's text as a caller sees it, the codes left out and the blanks
// around it dropped.
std::string shown_text(std::string_view line) {
  std::uint8_t attribute = codes::kStartAttribute;
  std::string text;
  for (const codes::Run& run : codes::read_runs(line, attribute)) {
    text += run.text;
  }
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The board's first header line that shows text, if one does.
std::string header_title(const config::Configuration& configuration) {
  for (const std::string* header :
       {&configuration.header_1, &configuration.header_2, &configuration.header_3}) {
    std::string text = shown_text(*header);
    if (!text.empty()) {
      return text;
    }
  }
  return {};
}

std::string file_title(const std::string& name) {
  return name.substr(name.find_last_of("\\/:") + 1);
}

// What the page is called: the board's first header line that shows text,
// for the bulletin; else the file's name without its directory.
std::string page_title(textfile::Channels& files, const ExportRequest& request,
                       const std::string& name) {
  if (!request.file) {
    std::string title = header_title(config::read_configuration(files));
    if (!title.empty()) {
      return title;
    }
  }
  return file_title(name);
}

// The output's guards: never over the run's own files (nor over the display
// file, which is open for reading by then).
void guard_run_files(textfile::Channels& files) {
  files.guard(config::kConfigurationFile);
  files.guard("ADAGIOUS.DAT");
  // Nor over the history of the quotes shown or the dated quotes.
  files.guard("ADAGIOUS.HIS");
  files.guard("ADAGIOUS.DAY");
}

// The output written whole: it is put in its place when it is closed.
void write_output(textfile::Channels& files, const std::string& output, const std::string& out) {
  guard_run_files(files);
  files.open_host_file_for_writing(output, kChannel);
  files.write_block(kChannel, out);
  files.close(kChannel);
}

// The display file is read on a channel of its own, beside the
// configuration's, which the page's title may need while it is open.
constexpr int kDisplayChannel = 3;

// An export holds this much of its output before it hands it on, so that a
// display file whose export is smaller fails before a byte goes out.
constexpr std::size_t kHeldOutput = std::size_t{1} << 20;

// How many clear screens a regular display file holds, read through once;
// none for a file that cannot be read twice. `id` is the file as it was.
std::optional<std::size_t> count_clear_screens(textfile::Channels& files,
                                               const std::optional<std::string>& file,
                                               platform::FileId& id) {
  config::open_display_file(files, file, kDisplayChannel);
  id = files.identify(kDisplayChannel);
  std::optional<std::size_t> count;
  if (id.regular) {
    count = 0;
    std::uint8_t attribute = codes::kStartAttribute;
    std::string line;
    while (!files.end_of_file(kDisplayChannel)) {
      files.read_line(kDisplayChannel, line);
      *count += clear_screens_in(line, attribute);
    }
  }
  files.close(kDisplayChannel);
  return count;
}

// Where the export's bytes go as they come: the output file, or standard
// output.
class Destination {
 public:
  Destination(platform::Host& host, textfile::Channels& files, bool to_file)
      : host_(host), files_(files), to_file_(to_file) {}
  void take(LineExport& exported, std::size_t held_most) {
    if (exported.pending().size() < held_most) {
      return;
    }
    if (to_file_) {
      // Whole buffers go to the host in one call, not a buffer at a time.
      files_.write_block(kChannel, exported.pending());
    } else {
      host_.terminal.write(exported.pending());
    }
    exported.taken();
  }

 private:
  platform::Host& host_;
  textfile::Channels& files_;
  bool to_file_;
};

}  // namespace

void export_run(platform::Host& host, textfile::Channels& files, const ExportRequest& request) {
  if (!request.file) {
    // Before the first daily run there is no bulletin to export.
    const std::string bulletin = config::read_configuration(files).bulletin_path;
    const textfile::Channels::WritingOutlook outlook = files.foresee_writing(bulletin);
    if (outlook.refusal == textfile::Channels::Refusal::kNone &&
        outlook.kind == platform::EntryKind::kMissing) {
      error::raise_error_on_file(error::ErrorNumber::kFileNotFound, bulletin,
                                 "no bulletin yet: run the daily job, adagious, first");
    }
  }
  ExportOptions options;
  options.ice = request.ice;
  platform::FileId counted;
  if (request.format == Format::kHtml) {
    options.clear_screens = count_clear_screens(files, request.file, counted);
  }
  const std::string name = config::open_display_file(files, request.file, kDisplayChannel);
  if (options.clear_screens && !(files.identify(kDisplayChannel) == counted)) {
    options.clear_screens.reset();  // Changed since the count: the page is held to its end.
  }
  if (request.format == Format::kHtml) {
    options.title = page_title(files, request, name);
  }
  if (request.sauce_title) {
    options.sauce =
        Sauce{*request.sauce_title, request.author, request.group, date_text(host.clock.today())};
  }
  if (request.output) {
    guard_run_files(files);
    files.open_host_file_for_writing(*request.output, kChannel);
  }
  Destination destination(host, files, request.output.has_value());
  LineExport exported(request.format, options);
  std::string line;
  while (!files.end_of_file(kDisplayChannel)) {
    files.read_line(kDisplayChannel, line);
    // Only the last line can lack a line end.
    exported.line(line, files.last_line_ended(kDisplayChannel));
    destination.take(exported, kHeldOutput);
  }
  files.close(kDisplayChannel);
  exported.finish();
  destination.take(exported, 0);
  if (request.output) {
    files.close(kChannel);
  } else {
    host.terminal.flush();
  }
}

void export_forms(textfile::Channels& files, const config::Configuration& configuration,
                  const std::vector<std::string>& lines, const std::vector<AlsoForm>& forms) {
  if (forms.empty()) {
    return;
  }
  // Never over the bulletin just written.
  files.guard(configuration.bulletin_path);
  ExportOptions options;
  options.title = header_title(configuration);
  if (options.title.empty()) {
    options.title = file_title(configuration.bulletin_path);
  }
  for (const AlsoForm& form : forms) {
    write_output(files, form.output, export_lines(form.format, lines, options));
  }
}

}  // namespace adagious::exporter
