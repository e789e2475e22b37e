#include "exporter/export_run.h"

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

// The output written whole, never over the run's own files: it is put in
// its place when it is closed.
void write_output(textfile::Channels& files, const std::string& output, const std::string& out) {
  files.guard(config::kConfigurationFile);
  files.guard("ADAGIOUS.DAT");
  // Nor over the history of the quotes shown or the dated quotes.
  files.guard("ADAGIOUS.HIS");
  files.guard("ADAGIOUS.DAY");
  files.open_host_file_for_writing(output, kChannel);
  files.write(kChannel, out);
  files.close(kChannel);
}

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
  const config::DisplayFile display = config::read_display_file(files, request.file);
  ExportOptions options;
  options.ice = request.ice;
  options.last_line_ended = display.last_line_ended;
  if (request.format == Format::kHtml) {
    options.title = page_title(files, request, display.name);
  }
  if (request.sauce_title) {
    options.sauce =
        Sauce{*request.sauce_title, request.author, request.group, date_text(host.clock.today())};
  }
  const std::string out = export_lines(request.format, display.lines, options);
  if (!request.output) {
    host.terminal.write(out);
    host.terminal.flush();
    return;
  }
  // Never over the display file (read above) either.
  write_output(files, *request.output, out);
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
