#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "config/configuration.h"
#include "textfile/channels.h"

namespace adagious::bulletin {

constexpr std::size_t kBulletinLines = 16;

// The 16 lines of the bulletin: TriBBS codes to clear the screen and stop
// its prompts, five empty lines, the three header lines, the quote framed in
// colour codes, the signature, a rule, and the codes that restore the
// prompts and pause.
std::array<std::string, kBulletinLines> bulletin_lines(const config::Configuration& configuration,
                                                       std::string_view quote_line);

// How the quote is laid out: on its one line, or, when it is too wide for a
// caller's screen, on several (see wrapped_quote_lines()), the lines after
// it moved down.
enum class QuoteLayout { kOneLine, kWrapped };
std::vector<std::string> bulletin_lines(const config::Configuration& configuration,
                                        std::string_view quote_line, QuoteLayout layout);

// Opens the bulletin path on channel 1, writes the 16 lines and closes it.
// Raises the text-file errors: kBadFileNameOrNumber (52) for an empty path,
// kPathNotFound (76) for a missing directory, kPathFileAccessError (75) for a
// read-only file or a directory, or for the quote or configuration file
// itself, kDiskFull (61), ...
void write_bulletin(textfile::Channels& files, const config::Configuration& configuration,
                    std::string_view quote_line, QuoteLayout layout = QuoteLayout::kOneLine);

}  // namespace adagious::bulletin
