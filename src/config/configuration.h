#pragma once

#include <string>

#include "textfile/channels.h"

namespace adagious::config {

constexpr std::string_view kConfigurationFile = "ADAGIOUS.CFG";

// The first four lines of the configuration file, as read.
struct Configuration {
  std::string header_1;
  std::string header_2;
  std::string header_3;
  std::string bulletin_path;
  // Read with LF line ends (see textfile::LineEnds).
  bool line_feed_ends = false;
};

// Reads ADAGIOUS.CFG from the current directory on channel 1 and closes it.
// Lines after the fourth are never read. Raises kFileNotFound (53) when the
// file is missing, kInputPastEndOfFile (62) when it has fewer than four
// lines, and the other text-file errors.
Configuration read_configuration(textfile::Channels& files);

}  // namespace adagious::config
