/*
 * Writes the two documentation files one after the other, each opened, filled and closed by
 * write_text_file(), between console messages. An error raised in the first leaves the second
 * unwritten.
 */
#include "docs/documentation.h"

#include "docs/documentation_text.h"

namespace adagious::docs {

namespace {

// A template because the two texts are arrays of different lengths, and so of different types.
template <typename Lines>
void write_text_file(textfile::Channels& files, std::string_view name, int channel,
                     const Lines& lines) {
  files.open_for_writing(name, channel);
  for (const auto& line : lines) {
    files.write_line(channel, line);
  }
  files.close(channel);
}

}  // namespace

void documentation_run(console::Console& console, textfile::Channels& files) {
  console.set_colour(15, 0, 0);
  console.print_line("Inflating ADAGIOUS.DOC & FILE_ID.DIZ.....");
  write_text_file(files, "ADAGIOUS.DOC", 1, documentation_lines());
  write_text_file(files, "FILE_ID.DIZ", 4, description_lines());
  console.print_line("");
  console.print_line("All Done!!!");
  console.print_line("");
}

}  // namespace adagious::docs
