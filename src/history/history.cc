/*
 * Turns the history into text lines and back, and finds, reads and writes its file. Reading looks
 * the name up in the directory, loads the file up to a size limit and parses it strictly: header,
 * records, then an end line whose count must agree. A fault in the file comes back as a problem
 * text with an empty history, so a partial history does not reach the caller. Records stay in file
 * order, oldest first, which the search for a date's newest record relies on.
 */
#include "history/history.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "textfile/ascii.h"
#include "textfile/file_name.h"

namespace adagious::history {

namespace {

// The reader compares these with the text byte for byte, so a change to one makes the files
// already written unreadable.
constexpr std::string_view kHeader = "ADAGIOUS HISTORY 1";
constexpr std::string_view kEnd = "END ";
constexpr std::string_view kQuotesTag = "DAT";
constexpr std::string_view kDatedQuotesTag = "DAY";
// A history of years of hourly runs is well under a megabyte; anything
// far larger is no history.
constexpr std::uint64_t kLargestFile = 16U << 20U;

// `text` split at LF, a CR in front of each LF dropped. A last line
// without an LF is kept, so a file cut inside a line shows it.
std::vector<std::string_view> split_lines(std::string_view text, bool& ended) {
  std::vector<std::string_view> lines;
  // Tells a complete last line from a cut one: "A\r\nB" gives the lines A and B with `ended`
  // false. An empty text has no lines and counts as ended.
  ended = text.empty() || text.back() == '\n';
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    lines.push_back(line);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

template <typename Number>
bool read_number(std::string_view text, Number& value, int base = 10) {
  if (text.empty() || text.front() == '+' || text.front() == '-') {
    return false;
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // Digits must fill the whole field: "12x" stops early, and a number too large for the type sets
  // the error.
  return error == std::errc() && end == text.data() + text.size();
}

// A record line: DATE SOURCE LINE DIGEST, single blanks between.
std::optional<Record> read_record(std::string_view line) {
  std::array<std::string_view, 4> fields;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::size_t blank = line.find(' ');
    // A blank must follow each of the first three fields and none the fourth. Three fields fail,
    // and so does a doubled blank, which makes a fifth.
    if ((blank == std::string_view::npos) != (i + 1 == fields.size())) {
      return std::nullopt;
    }
    fields[i] = line.substr(0, blank);
    line = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
  }
  Record record;
  const std::optional<calendar::Date> date = calendar::parse_date(fields[0]);
  if (!date || (fields[1] != kQuotesTag && fields[1] != kDatedQuotesTag) ||
      !read_number(fields[2], record.line) || record.line == 0 || fields[3].size() != 16 ||
      !read_number(fields[3], record.digest, 16)) {
    return std::nullopt;
  }
  record.date = *date;
  record.source = fields[1] == kQuotesTag ? Source::kQuotes : Source::kDatedQuotes;
  return record;
}

Reading with_problem(std::string problem) {
  return {{}, std::move(problem)};
}

}  // namespace

std::uint64_t quote_digest(std::string_view quote) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : quote) {
    // The cast keeps a byte from 0x80 up from being sign-extended into the high bits where char is
    // signed. The multiplication wraps at 64 bits, as the hash requires. Digests are stored in the
    // file, so another result here would orphan the old records.
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

std::vector<std::string> history_lines(const History& history) {
  std::vector<std::string> lines{std::string(kHeader)};
  for (const Record& record : history.records) {
    // Sixteen hex digits and the closing NUL.
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016llx",
                  static_cast<unsigned long long>(record.digest));  // NOLINT(google-runtime-int)
    lines.push_back(calendar::date_text(record.date) + ' ' +
                    std::string(record.source == Source::kQuotes ? kQuotesTag : kDatedQuotesTag) +
                    ' ' + std::to_string(record.line) + ' ' + digest);
  }
  lines.push_back(std::string(kEnd) + std::to_string(history.records.size()));
  return lines;
}

Reading parse_history(std::string_view text) {
  bool ended = false;
  const std::vector<std::string_view> lines = split_lines(text, ended);
  if (lines.empty() || lines.front() != kHeader) {
    return with_problem("is no history file");
  }
  Reading reading;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    // No record can be mistaken for this line, as a record begins with its date. The end line
    // counts only as the last one, with its line end and the right count; otherwise the text is
    // taken as cut short.
    if (line.starts_with(kEnd)) {
      std::size_t count = 0;
      if (i + 1 != lines.size() || !ended || !read_number(line.substr(kEnd.size()), count) ||
          count != reading.history.records.size()) {
        break;
      }
      return reading;
    }
    const std::optional<Record> record = read_record(line);
    if (!record) {
      // An end line cut to "EN" comes here too. The same bad line with its LF, or with lines
      // behind it, is damage instead.
      if (i + 1 == lines.size() && !ended) {
        break;  // A last record cut inside its line.
      }
      return with_problem("is damaged at line " + std::to_string(i + 1));
    }
    reading.history.records.push_back(*record);
  }
  // The records read so far are dropped, though each was well formed.
  return with_problem("is cut short");
}

Beside file_beside_quotes(platform::FileSystem& file_system, std::string_view name) {
  // What the name rules would find is looked at first, as they raise an
  // error for a directory: an entry of the name in any case, else one whose
  // eight-plus-three form it is.
  const textfile::DosName dos_name = textfile::parse_file_name(name, file_system);
  const std::string folded = textfile::upper_cased(name);
  const std::vector<std::string> entries = file_system.list_directory(dos_name.host_base);
  // Gives no value when no entry has the name, else whether the first such entry is a directory.
  const auto directory_named = [&](bool by_short_form) {
    for (const std::string& entry : entries) {
      const std::optional<std::string> short_name = textfile::short_form(entry);
      const bool named = by_short_form ? short_name && textfile::upper_cased(*short_name) == folded
                                       : textfile::upper_cased(entry) == folded;
      if (named) {
        return std::optional<bool>(file_system.locate(dos_name.host_base + "/" + entry).kind ==
                                   platform::EntryKind::kDirectory);
      }
    }
    return std::optional<bool>();
  };
  // The full name goes before the short form, so an entry that merely shortens to the name is
  // looked at only when none bears it.
  std::optional<bool> directory = directory_named(false);
  if (!directory) {
    directory = directory_named(true);
  }
  if (!directory && !entries.empty()) {
    return {};  // No entry of the directory has the name in any form.
  }
  if (directory.value_or(false)) {
    return {Beside::Kind::kDirectory, {}};
  }
  std::string path = textfile::find_host_path(dos_name, textfile::Purpose::kReading, file_system);
  // The lookup can return a path where nothing stands, so the path itself is tested.
  if (file_system.locate(path).kind == platform::EntryKind::kMissing) {
    return {};
  }
  return {Beside::Kind::kFile, std::move(path)};
}

Reading read_history(platform::FileSystem& file_system) {
  const Beside found = file_beside_quotes(file_system, kHistoryFile);
  if (found.kind == Beside::Kind::kDirectory) {
    return with_problem("is a directory");
  }
  if (found.kind == Beside::Kind::kNothing) {
    return {};
  }
  const std::string& path = found.path;
  const platform::Opened file = file_system.open_read(path);
  // The file can vanish between the lookup and the opening; that is the same as having no history.
  if (file.fault == platform::Fault::kNotFound) {
    return {};
  }
  if (file.fault != platform::Fault::kNone) {
    return with_problem("cannot be read");
  }
  std::string text;
  std::array<std::uint8_t, 65536> block{};
  platform::Transferred got;
  // The size is tested after each block, so a huge file is given up at most one block past the
  // limit. A count of 0 without a fault is the end of the file.
  do {
    got = file_system.read(file.handle, block.data(), block.size());
    text.append(reinterpret_cast<const char*>(block.data()), got.count);
  } while (got.fault == platform::Fault::kNone && got.count != 0 && text.size() <= kLargestFile);
  // Closed before the results are judged, so the returns below leave no handle open.
  file_system.close(file.handle);
  if (got.fault != platform::Fault::kNone) {
    return with_problem("cannot be read");
  }
  if (text.size() > kLargestFile) {
    return with_problem("is no history file");
  }
  return parse_history(text);
}

void open_and_write_history(textfile::Channels& files, const History& history, int channel) {
  files.open_for_writing(kHistoryFile, channel);
  for (const std::string& line : history_lines(history)) {
    files.write_line(channel, line);
  }
}

std::optional<Record> record_for(const History& history, const calendar::Date& date) {
  // A date can have several records, one for each run; going from the back finds the newest.
  for (auto record = history.records.rbegin(); record != history.records.rend(); ++record) {
    if (record->date.year == date.year && record->date.month == date.month &&
        record->date.day == date.day) {
      return *record;
    }
  }
  return std::nullopt;
}

}  // namespace adagious::history
