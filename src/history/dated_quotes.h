#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/date_rule.h"
#include "platform/file_system.h"
#include "textfile/channels.h"

namespace adagious::history {

// The dated quotes beside ADAGIOUS.DAT: code page 437, CR LF or LF line
// ends, one line per quote, "WHEN QUOTE" with WHEN a date form (see
// calendar::DateRule) and one blank before the quote. Empty lines and
// lines that begin with ';' are comments.
constexpr std::string_view kDatedQuotesFile = "ADAGIOUS.DAY";

// What one line of the file is.
struct DatedLine {
  enum class Kind { kComment, kQuote, kProblem };
  Kind kind = Kind::kComment;
  calendar::DateRule rule{};
  std::string_view quote;    // kQuote: the bytes after the blank.
  std::string_view problem;  // kProblem: what is wrong with the date form.
};
// Reads one line. A line of no blank, or with nothing in front of it, is
// a problem: "has no quote after its date".
DatedLine read_dated_line(std::string_view line);

// A quote of the file for a date: its line (from 1) and its bytes.
struct DatedQuote {
  std::uint64_t line = 0;
  std::string quote;
};
// The lines of the file, read on `channel`.
struct DatedQuotes {
  std::uint64_t lines = 0;           // All lines of the file.
  std::vector<DatedQuote> for_date;  // The date's quotes, the most specific.
};

// Whether ADAGIOUS.DAY is there, as a file (see file_beside_quotes()).
bool dated_quotes_exist(platform::FileSystem& file_system);
// Reads ADAGIOUS.DAY, when it is there, for the quotes of `date`: of the
// lines that match it, those of the highest specificity (a full date over
// a single day over a range), in file order. Lines with a problem are
// passed over (the check tells them). Raises the text-file errors.
DatedQuotes read_dated_quotes(textfile::Channels& files, platform::FileSystem& file_system,
                              const calendar::Date& date, int channel);
// The bytes of every quote line of the file with its line number, for
// finding a quote again by its digest.
std::vector<DatedQuote> read_all_dated_quotes(textfile::Channels& files, int channel);

}  // namespace adagious::history
