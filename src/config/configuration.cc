/*
 * Fills the four text fields of a Configuration in file order through a table of pointers. The
 * count of lines read so far lets a file that ends early be reported with its length.
 */
#include "config/configuration.h"

#include "error/error.h"

namespace adagious::config {

Configuration read_configuration(textfile::Channels& files) {
  constexpr int kChannel = 1;
  files.open_for_reading(kConfigurationFile, kChannel);
  Configuration configuration;
  std::string* const lines[] = {&configuration.header_1, &configuration.header_2,
                                &configuration.header_3, &configuration.bulletin_path};
  int read = 0;
  try {
    for (std::string* line : lines) {
      *line = files.read_line(kChannel);
      ++read;
    }
  } catch (error::RunError& failure) {
    // A file that ends too soon: how far short it is, and what goes there.
    if (failure.number == error::ErrorNumber::kInputPastEndOfFile && failure.reason.empty()) {
      failure.reason = "has " + std::to_string(read) + (read == 1 ? " line" : " lines") +
                       ", not the 4 it needs: three header lines, then the bulletin path";
    }
    // Passes on the same error, caught by reference, with the reason added.
    throw;
  }
  configuration.line_feed_ends = files.line_ends(kChannel) == textfile::LineEnds::kLineFeed;
  files.close(kChannel);
  return configuration;
}

}  // namespace adagious::config
