/*
 * Builds the lines of a bulletin from a configuration and one quote, and writes them to a file.
 * The fixed 16-line form is the base: the overload that takes a layout starts from it and swaps
 * only the quote's line for wrapped ones, so headers, signature and codes are the same in both
 * layouts. Writing opens the channel first, then builds the lines, and closes the channel after
 * the last one.
 */
#include "bulletin/bulletin.h"

#include "build_settings.h"
#include "bulletin/wrapped_quote.h"
#include "display/display_facts.h"

namespace adagious::bulletin {

namespace {

constexpr std::string_view kTop = "@CLS@@MOREOFF@@BREAKOFF@";
// "@X06" and 37 x 0xC4 (a horizontal box line).
constexpr std::string_view kRule =
    "@X06\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4";
constexpr std::string_view kBottom = "@X0F@MOREON@@BREAKON@@PAUSE@";
constexpr std::string_view kBlock = "\xFE";  // The small square that frames the signature.

// A miscounted box character in the split literal stops the build: 4 bytes of colour code and 37
// of line make 41.
static_assert(kRule.size() == 41);

std::string signature_line() {
  std::string line = "@X0D";
  line += kBlock;
  line += " @X09";
  line += settings::kProgramName;
  line += ' ';
  line += settings::kCopyright;
  line += " @X0D";
  line += kBlock;
  return line;
}

}  // namespace

std::array<std::string, kBulletinLines> bulletin_lines(const config::Configuration& configuration,
                                                       std::string_view quote_line) {
  std::string framed(display::kQuoteOpen);
  framed += quote_line;
  framed += display::kQuoteClose;
  return {std::string(kTop),
          "",
          "",
          "",
          "",
          "",
          configuration.header_1,
          configuration.header_2,
          configuration.header_3,
          "",
          std::move(framed),
          "",
          signature_line(),
          std::string(kRule),
          std::string(kBottom),
          ""};
}

std::vector<std::string> bulletin_lines(const config::Configuration& configuration,
                                        std::string_view quote_line, QuoteLayout layout) {
  const auto one_line = bulletin_lines(configuration, quote_line);
  std::vector<std::string> lines(one_line.begin(), one_line.end());
  if (layout == QuoteLayout::kWrapped) {
    constexpr std::size_t kQuoteLine = 10;
    const std::vector<std::string> quote = wrapped_quote_lines(quote_line);
    // One line of codes, five empty lines, three headers and another empty line put the quote at
    // index 10. A quote that wraps to three lines makes 18 in all; one that fits comes back as a
    // single line, leaving 16.
    lines.erase(lines.begin() + kQuoteLine);
    lines.insert(lines.begin() + kQuoteLine, quote.begin(), quote.end());
  }
  return lines;
}

void write_bulletin(textfile::Channels& files, const config::Configuration& configuration,
                    std::string_view quote_line, QuoteLayout layout) {
  constexpr int kChannel = 1;
  files.open_for_writing(configuration.bulletin_path, kChannel);
  for (const std::string& line : bulletin_lines(configuration, quote_line, layout)) {
    files.write_line(kChannel, line);
  }
  files.close(kChannel);
}

}  // namespace adagious::bulletin
