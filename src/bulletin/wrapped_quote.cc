#include "bulletin/wrapped_quote.h"

#include "display/display_facts.h"

namespace adagious::bulletin {

namespace {

constexpr std::string_view kAttributionMark = " -- ";
constexpr std::string_view kContinuation = "  ";

// The longest front of `word` that takes at most `columns` columns, and at
// least one byte of it, so that a cut always moves on.
std::size_t fitting_bytes(std::string_view word, std::size_t columns) {
  std::size_t bytes = std::min(word.size(), columns);
  while (bytes < word.size() && display::display_width(word.substr(0, bytes + 1)) <= columns) {
    ++bytes;
  }
  return bytes == 0 ? 1 : bytes;
}

// `text` in lines of at most kWrappedColumns columns, broken at blanks.
std::vector<std::string> broken_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t width = 0;
  bool begun = false;  // The line holds a word, an empty one (a blank's) too.
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    std::string_view word = text.substr(0, blank);
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    std::size_t word_width = display::display_width(word);
    if (begun && width + 1 + word_width > kWrappedColumns) {
      lines.push_back(std::move(line));
      line.clear();
      width = 0;
      begun = false;
    }
    // A word wider than a line is cut; its last piece begins the next line.
    while (word_width > kWrappedColumns) {
      const std::size_t cut = fitting_bytes(word, kWrappedColumns);
      lines.emplace_back(word.substr(0, cut));
      word = word.substr(cut);
      word_width = display::display_width(word);
    }
    if (begun) {
      line += ' ';
      ++width;
    }
    line += word;
    width += word_width;
    begun = true;
  }
  if (begun || lines.empty()) {
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

std::vector<std::string> wrapped_quote_lines(std::string_view quote) {
  std::string_view text = quote;
  std::string_view attribution;
  if (display::framed_width(quote) <= display::kCallerColumns) {
    return {std::string(display::kQuoteOpen) + std::string(quote) +
            std::string(display::kQuoteClose)};
  }
  // " -- Author" ends a quote a fortune import made: the author goes on a
  // line of its own when it fits on one.
  if (const std::size_t mark = quote.rfind(kAttributionMark);
      mark != std::string_view::npos && mark != 0) {
    const std::string_view author = quote.substr(mark + 1);
    if (author.size() > kAttributionMark.size() - 1 &&
        display::display_width(author) <= kWrappedColumns) {
      text = quote.substr(0, mark);
      attribution = author;
    }
  }
  std::vector<std::string> lines = broken_lines(text);
  if (!attribution.empty()) {
    lines.push_back(std::string(kWrappedColumns - display::display_width(attribution), ' ') +
                    std::string(attribution));
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    lines[i].insert(0, i == 0 ? display::kQuoteOpen : kContinuation);
  }
  lines.back() += display::kQuoteClose;
  return lines;
}

}  // namespace adagious::bulletin
