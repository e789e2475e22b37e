/*
 * Finds the display file's name, opens it and, in read_display_file(), gathers its lines up to the
 * end of the file.
 */
#include "config/display_file.h"

#include "config/configuration.h"

namespace adagious::config {

namespace {

constexpr int kChannel = 1;

}  // namespace

DisplayFile read_display_file(textfile::Channels& files, const std::optional<std::string>& file) {
  DisplayFile display{open_display_file(files, file, kChannel), {}};
  while (!files.end_of_file(kChannel)) {
    display.lines.push_back(files.read_line(kChannel));
    // Asked after every line, so the last answer stays; an empty file leaves it false.
    display.last_line_ended = files.last_line_ended(kChannel);
  }
  files.close(kChannel);
  return display;
}

std::string open_display_file(textfile::Channels& files, const std::optional<std::string>& file,
                              int channel) {
  // read_configuration() closes channel 1 before it returns, so `channel` may be 1 too.
  std::string name = file ? *file : read_configuration(files).bulletin_path;
  files.open_for_reading(name, channel);
  return name;
}

}  // namespace adagious::config
