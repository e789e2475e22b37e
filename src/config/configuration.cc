#include "config/configuration.h"

namespace adagious::config {

Configuration read_configuration(textfile::Channels& files) {
  constexpr int kChannel = 1;
  files.open_for_reading(kConfigurationFile, kChannel);
  Configuration configuration;
  configuration.header_1 = files.read_line(kChannel);
  configuration.header_2 = files.read_line(kChannel);
  configuration.header_3 = files.read_line(kChannel);
  configuration.bulletin_path = files.read_line(kChannel);
  configuration.line_feed_ends = files.line_ends(kChannel) == textfile::LineEnds::kLineFeed;
  files.close(kChannel);
  return configuration;
}

}  // namespace adagious::config
