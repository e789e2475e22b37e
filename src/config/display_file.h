#pragma once

#include <optional>
#include <string>
#include <vector>

#include "textfile/channels.h"

namespace adagious::config {

// A display file's lines: `file`, or the bulletin path of ADAGIOUS.CFG when
// there is none (found as the daily job finds it), read on channel 1 and
// closed again. `name` is the name it was read by; `last_line_ended` tells
// whether a line end followed the last line. The preview shows them and the
// exporter writes them.
struct DisplayFile {
  std::string name;
  std::vector<std::string> lines;
  bool last_line_ended = false;
};
DisplayFile read_display_file(textfile::Channels& files, const std::optional<std::string>& file);

// Opens the display file, `file` or the bulletin, on `channel` for reading
// its lines one at a time, as read_display_file() reads them; returns the
// name it was opened by.
std::string open_display_file(textfile::Channels& files, const std::optional<std::string>& file,
                              int channel);

}  // namespace adagious::config
