#pragma once

#include <optional>
#include <string>
#include <vector>

#include "importer/importer.h"
#include "platform/host.h"
#include "textfile/channels.h"

namespace adagious::importer {

struct ImportRequest {
  std::vector<std::string> files;     // Host paths; none: standard input.
  std::optional<std::string> output;  // A host path; none: standard output.
  ImportOptions options;
  bool append = false;  // The output's own quotes come first.
};

// Reads the texts a block at a time and writes their quotes (CR LF lines
// of code page 437) as they come, to standard output or into the output
// file, written whole beside it and put in its place at the end; with
// `append`, the output's own lines first, as they stand. Then tells on
// standard error what was read and done, and where it went. A directory or
// an input that is no text is passed over and told. Returns 0 when no quote
// was dropped and no input passed over, 1 otherwise. Raises the open and
// read errors of an input (53, ...), kPathFileAccessError (75) when the
// output is an input or ADAGIOUS.CFG, kInputPastEndOfFile (62) when no
// quote is left to write, and the errors of the write.
int import_run(platform::Host& host, textfile::Channels& files, const ImportRequest& request);

}  // namespace adagious::importer
