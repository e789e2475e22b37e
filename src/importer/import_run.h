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
  std::optional<std::string> output;  // By the bulletin path's rules; none: standard output.
  ImportOptions options;
};

// Reads the texts, writes their quotes (CR LF lines of code page 437) to
// standard output or into the output file, written whole beside it and put
// in its place at the end, and tells on standard error what was read and
// done. Returns 0 when no quote was dropped, 1 when one was. Raises the
// open and read errors of an input (53, ...), kPathFileAccessError (75)
// when the output is an input or ADAGIOUS.CFG, kInputPastEndOfFile (62)
// when no quote is left to write, and the errors of the write.
int import_run(platform::Host& host, textfile::Channels& files, const ImportRequest& request);

}  // namespace adagious::importer
