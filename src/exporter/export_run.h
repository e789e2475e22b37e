#pragma once

#include <optional>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "exporter/formats.h"
#include "platform/host.h"
#include "textfile/channels.h"

namespace adagious::exporter {

struct ExportRequest {
  Format format = Format::kAnsi;
  std::optional<std::string> file;    // None: the bulletin ADAGIOUS.CFG names.
  std::optional<std::string> output;  // A host path; none: standard output.
  bool ice = false;
  std::optional<std::string> sauce_title;  // ansi: end with a SAUCE record.
  std::string author;
  std::string group;
};

// Reads the display file as the preview does and writes it in the format
// to standard output, or into the output file, written whole beside it and
// put in its place at the end. The SAUCE record is dated today. Raises the
// errors of the read, kPathFileAccessError (75) when the output is the
// display file, ADAGIOUS.CFG or ADAGIOUS.DAT (or a name of one of them but
// for case), and the errors of the write.
void export_run(platform::Host& host, textfile::Channels& files, const ExportRequest& request);

// One more form of the daily job's bulletin: --also FORMAT=FILE.
struct AlsoForm {
  Format format = Format::kAnsi;
  std::string output;  // A host path.
};

// Writes the bulletin's `lines` in each form, one after the other, each
// written whole beside its file and put in its place as it is closed, so
// that each file holds its old bytes or the new ones. Never over the
// bulletin, ADAGIOUS.CFG or ADAGIOUS.DAT (kPathFileAccessError, 75); raises
// the errors of the writes, the forms before the failing one written.
void export_forms(textfile::Channels& files, const config::Configuration& configuration,
                  const std::vector<std::string>& lines, const std::vector<AlsoForm>& forms);

}  // namespace adagious::exporter
