#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar.h"
#include "platform/file_system.h"
#include "textfile/channels.h"

namespace adagious::history {

// The history of the quotes shown, beside ADAGIOUS.DAT. A DOS name of its
// own, which the bulletin may never take.
constexpr std::string_view kHistoryFile = "ADAGIOUS.HIS";

// The file a shown quote came from: a line of ADAGIOUS.DAT, or of the dated
// quotes' file.
enum class Source : std::uint8_t { kQuotes, kDatedQuotes };

// One run's quote: the date it was shown for, its file and line (from 1),
// and the digest of its bytes, which finds it again after lines were added
// or deleted in front of it.
struct Record {
  calendar::Date date{};
  Source source = Source::kQuotes;
  std::uint64_t line = 0;
  std::uint64_t digest = 0;
};

// The records, oldest first, as the file keeps them.
struct History {
  std::vector<Record> records;
};

// The 64-bit FNV-1a hash of the quote's bytes: 0xcbf29ce484222325 for no
// bytes, 0xaf63dc4c8601ec8c for "a".
std::uint64_t quote_digest(std::string_view quote);

// The lines of the file, without their line ends: a first line that names
// the format and its version, a line per record, and a last line with the
// count of records, which tells a file cut short:
//   ADAGIOUS HISTORY 1
//   2026-12-22 DAT 6 5c0a1e25d3c2b9f1
//   END 1
std::vector<std::string> history_lines(const History& history);

// What reading the file found: the history, and what was wrong with the
// file (empty when nothing was), in which case the history is empty.
struct Reading {
  History history;
  std::string problem;
};
// Reads the text of the file (CR LF or LF line ends). A text whose first
// line is no header "is no history file"; one that lacks the last line, or
// whose count is not that of its records, "is cut short"; a record that
// does not read is "damaged at line N".
Reading parse_history(std::string_view text);

// What stands at `name` in the current directory, found as a run's reads
// find files (any case, or its eight-plus-three form): nothing, a file (and
// its host path), or a directory, which the name rules would refuse to read
// with an error.
struct Beside {
  enum class Kind { kNothing, kFile, kDirectory };
  Kind kind = Kind::kNothing;
  std::string path;  // kFile.
};
Beside file_beside_quotes(platform::FileSystem& file_system, std::string_view name);

// Reads ADAGIOUS.HIS from the current directory. A missing file is an
// empty history; a directory of that name "is a directory", and a file
// that cannot be read "cannot be read". Raises kDeviceUnavailable (68) only, for a current
// directory the host cannot tell.
Reading read_history(platform::FileSystem& file_system);

// Writes the history whole to ADAGIOUS.HIS on `channel` and leaves it open:
// the file takes the old one's place when the channel is closed. Raises
// what opening and writing a file raises.
void open_and_write_history(textfile::Channels& files, const History& history, int channel);

// The newest record of the date, if there is one.
std::optional<Record> record_for(const History& history, const calendar::Date& date);

}  // namespace adagious::history
