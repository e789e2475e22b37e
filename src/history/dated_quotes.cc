/*
 * Reads the dated quotes' file for two needs: the quotes that suit one date, and every quote line
 * for a later search by digest. Both readers pass the file through one line loop and one line
 * parser, so line numbers and the notion of a quote line agree between them. The parser's views
 * point into the loop's buffer, so quotes are copied before the next line is read.
 */
#include "history/dated_quotes.h"

#include "history/history.h"

namespace adagious::history {

namespace {

constexpr std::string_view kNoQuote = "has no quote after its date";

// Every line of the file through `visit(line number, line)`.
template <typename Visit>
void each_line(textfile::Channels& files, int channel, Visit visit) {
  files.open_for_reading(kDatedQuotesFile, channel);
  std::string line;
  for (std::uint64_t number = 1; !files.end_of_file(channel); ++number) {
    files.read_line(channel, line);
    visit(number, line);
  }
  files.close(channel);
}

}  // namespace

DatedLine read_dated_line(std::string_view line) {
  DatedLine read;
  if (line.empty() || line.front() == ';') {
    return read;
  }
  const std::size_t blank = line.find(' ');
  // A blank at position 0 leaves no date form, and no blank leaves no quote. A blank that ends the
  // line passes, with an empty quote.
  if (blank == 0 || blank == std::string_view::npos) {
    read.kind = DatedLine::Kind::kProblem;
    read.problem = kNoQuote;
    return read;
  }
  const calendar::RuleReading rule = calendar::read_date_rule(line.substr(0, blank));
  if (!rule.problem.empty()) {
    read.kind = DatedLine::Kind::kProblem;
    read.problem = rule.problem;
    return read;
  }
  read.kind = DatedLine::Kind::kQuote;
  read.rule = rule.rule;
  read.quote = line.substr(blank + 1);
  return read;
}

bool dated_quotes_exist(platform::FileSystem& file_system) {
  return file_beside_quotes(file_system, kDatedQuotesFile).kind == Beside::Kind::kFile;
}

DatedQuotes read_dated_quotes(textfile::Channels& files, platform::FileSystem& file_system,
                              const calendar::Date& date, int channel) {
  DatedQuotes quotes;
  if (!dated_quotes_exist(file_system)) {
    return quotes;
  }
  // Starts at the lowest rank, so the first matching range is kept; a higher rank then empties the
  // list and raises the bar.
  calendar::Specificity best = calendar::Specificity::kRange;
  each_line(files, channel, [&](std::uint64_t number, const std::string& text) {
    // Set before any return, so comments and problem lines count too.
    quotes.lines = number;
    const DatedLine line = read_dated_line(text);
    if (line.kind != DatedLine::Kind::kQuote || !calendar::matches(line.rule, date)) {
      return;
    }
    const calendar::Specificity rank = calendar::specificity(line.rule);
    if (rank < best) {
      return;
    }
    if (rank > best) {
      quotes.for_date.clear();
      best = rank;
    }
    quotes.for_date.push_back({number, std::string(line.quote)});
  });
  return quotes;
}

std::vector<DatedQuote> read_all_dated_quotes(textfile::Channels& files, int channel) {
  std::vector<DatedQuote> quotes;
  each_line(files, channel, [&](std::uint64_t number, const std::string& text) {
    const DatedLine line = read_dated_line(text);
    if (line.kind == DatedLine::Kind::kQuote) {
      quotes.push_back({number, std::string(line.quote)});
    }
  });
  return quotes;
}

}  // namespace adagious::history
