#include "exporter/export_run.h"

#include <cstdio>

#include "preview/preview.h"

namespace adagious::exporter {

namespace {

constexpr int kChannel = 2;

std::string date_text(const platform::Date& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", date.year % 10000, date.month, date.day);
  return text;
}

}  // namespace

void export_run(platform::Host& host, textfile::Channels& files, const ExportRequest& request) {
  const preview::DisplayFile display = preview::read_display_file(files, request.file);
  Options options;
  options.ice = request.ice;
  options.title = display.name;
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
  // Never over the display file (read above), nor over the run's own files.
  files.guard("ADAGIOUS.CFG");
  files.guard("ADAGIOUS.DAT");
  files.open_host_file_for_writing(*request.output, kChannel);
  files.write(kChannel, out);
  files.close(kChannel);
}

}  // namespace adagious::exporter
