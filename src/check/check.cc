#include "check/check.h"

#include <algorithm>
#include <cstring>

#include "codes/display_codes.h"
#include "config/configuration.h"
#include "error/error.h"
#include "quote/quote_pick.h"
#include "textfile/ascii.h"
#include "textfile/file_name.h"

namespace adagious::check {

namespace {

constexpr int kChannel = 1;
constexpr std::size_t kScreenWidth = 80;
// The bulletin frames a quote as " @X03'@X0F" quote "@X03'": three columns.
constexpr std::size_t kQuoteFrame = 3;
constexpr std::size_t kLineLimit = 32766;
constexpr std::uint64_t kCountLimit = 16'777'216;
constexpr std::string_view kTooWide =
    "is wider than 80 columns once the codes are left out: a caller's screen wraps it";

bool code_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool continuation(std::uint8_t byte) {
  return byte >= 0x80 && byte <= 0xBF;
}

// The length of a UTF-8 sequence above ASCII starting at `at`, or 0.
std::size_t utf8_sequence(std::string_view text, std::size_t at) {
  const auto lead = static_cast<std::uint8_t>(text[at]);
  const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
  if (length == 0 || at + length > text.size()) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (!continuation(static_cast<std::uint8_t>(text[at + i]))) {
      return 0;
    }
  }
  return length;
}

// A 64-bit hash taken eight bytes at a time: fast enough for a hash per
// line of a quote file of millions of lines.
std::uint64_t hash_bytes(std::string_view text) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15U;
  std::uint64_t hash = text.size() * kMultiplier;
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + at, sizeof word);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, text.data() + at, text.size() - at);
  hash = (hash ^ tail) * kMultiplier;
  return hash ^ (hash >> 32);
}

// A quote with case and runs of blanks left out of account: upper-cased,
// each run of blanks one blank, none at either end.
void loosen(std::string_view text, std::string& out) {
  out.resize(text.size());
  char* const begin = out.data();
  char* at = begin;
  bool after_blank = true;  // Blanks in front are dropped.
  // Selects, not branches: where the words break is data.
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\t';
    *at = blank ? ' ' : textfile::upper_ascii(c);
    at += blank ? (after_blank ? 0 : 1) : 1;
    after_blank = blank;
  }
  if (at != begin && at[-1] == ' ') {
    --at;
  }
  out.resize(static_cast<std::size_t>(at - begin));
}

// Sorts in six passes of 11 bits (a radix sort): a fraction of the time of
// a comparison sort for ten million hashes.
void sort_hashes(std::vector<std::uint64_t>& hashes) {
  constexpr unsigned kDigitBits = 11;
  constexpr std::uint64_t kDigitMask = (std::uint64_t{1} << kDigitBits) - 1;
  std::vector<std::uint64_t> other(hashes.size());
  std::vector<std::size_t> counts(std::size_t{1} << kDigitBits);
  for (unsigned shift = 0; shift < 64; shift += kDigitBits) {
    std::fill(counts.begin(), counts.end(), 0);
    for (const std::uint64_t hash : hashes) {
      ++counts[(hash >> shift) & kDigitMask];
    }
    std::size_t total = 0;
    for (std::size_t& count : counts) {
      total += count;
      count = total - count;
    }
    for (const std::uint64_t hash : hashes) {
      other[counts[(hash >> shift) & kDigitMask]++] = hash;
    }
    hashes.swap(other);
  }
}

// The lines (from 1) whose hash an earlier line has, in line order.
std::vector<std::uint64_t> repeated_lines(const std::vector<std::uint64_t>& by_line) {
  std::vector<std::uint64_t> sorted = by_line;
  sort_hashes(sorted);
  std::vector<std::uint64_t> repeated;  // Each hash that occurs twice or more, once.
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    if (sorted[i] == sorted[i - 1] && (repeated.empty() || repeated.back() != sorted[i])) {
      repeated.push_back(sorted[i]);
    }
  }
  sorted = {};
  std::vector<bool> seen(repeated.size());
  std::vector<std::uint64_t> lines;
  for (std::size_t i = 0; i < by_line.size() && !repeated.empty(); ++i) {
    const auto found = std::lower_bound(repeated.begin(), repeated.end(), by_line[i]);
    if (found != repeated.end() && *found == by_line[i]) {
      const auto index = static_cast<std::size_t>(found - repeated.begin());
      if (seen[index]) {
        lines.push_back(i + 1);
      }
      seen[index] = true;
    }
  }
  return lines;
}

void check_quotes(Report& report, textfile::Channels& files, std::uint64_t& quotes) {
  const std::string_view file = quote::kQuoteFile;
  files.open_for_reading(file, kChannel);
  // A hash a line for each kind of repeat: 16 bytes a quote, and as much
  // again while one kind is sorted. Lines past the count limit are never
  // picked, so they are not looked at for repeats.
  std::vector<std::uint64_t> exact;
  std::vector<std::uint64_t> loose;
  std::string line;
  std::string loosened;
  std::uint64_t with_line_feeds = 0;
  while (!files.end_of_file(kChannel)) {
    const std::uint64_t number = quotes + 1;
    std::size_t nuls = 0;
    try {
      nuls = files.read_line(kChannel, line);
    } catch (const error::RunError& failure) {
      if (failure.number != error::ErrorNumber::kIllegalFunctionCall) {
        throw;
      }
      report.fail(file, "32,767 bytes or more: a run fails with error 5", number, 5);
      files.close(kChannel);
      return;
    }
    ++quotes;
    if (line.find("\n\r") != std::string::npos) {
      report.warn(file, "holds LF CR inside the line", number);
    } else if (line.find('\n') != std::string::npos) {
      report.warn(file, "holds an LF inside the line (a line end saved as LF?)", number);
    }
    with_line_feeds += line.find('\n') != std::string::npos ? 1U : 0U;
    if (nuls != 0) {
      report.warn(file, "holds NUL bytes, which the run leaves out", number);
    }
    if (line.empty()) {
      report.warn(file, "is empty: an empty quote can be picked", number);
    }
    if (line.size() + nuls >= kLineLimit) {
      report.warn(file, "is at the 32,766-byte limit", number);
    }
    check_text(report, file, number, line, kQuoteFrame);
    if (number <= kCountLimit) {
      exact.push_back(hash_bytes(line));
      loosen(line, loosened);
      loose.push_back(hash_bytes(loosened));
    }
  }
  if (files.ended_by_ctrl_z(kChannel)) {
    report.warn(file, "a Ctrl-Z ends the file here: nothing after it is ever read", quotes + 1);
  }
  files.close(kChannel);
  if (quotes != 0 && with_line_feeds == quotes) {
    report.warn(file, "looks saved with LF line ends: convert it with unix2dos", 0);
  }
  if (quotes == 0) {
    report.fail(file, "holds no quote: a run fails with error 62", 0, 62);
  }
  if (quotes > kCountLimit) {
    report.warn(file, "has more than 16,777,216 quotes: the lines after that are never picked",
                kCountLimit + 1);
  }
  const std::vector<std::uint64_t> exact_repeats = repeated_lines(exact);
  for (const std::uint64_t number : exact_repeats) {
    report.warn(file, "repeats an earlier quote", number);
  }
  for (const std::uint64_t number : repeated_lines(loose)) {
    if (!std::binary_search(exact_repeats.begin(), exact_repeats.end(), number)) {
      report.warn(file, "repeats an earlier quote but for case and blanks", number);
    }
  }
}

// The bulletin path as a run would write it, without writing.
void check_bulletin_path(Report& report, platform::FileSystem& file_system,
                         const std::string& path) {
  const std::string file = "bulletin path " + path;
  std::string host_path;
  try {
    const textfile::DosName name = textfile::parse_file_name(path, file_system);
    host_path = textfile::find_host_path(name, textfile::Purpose::kWriting, file_system);
  } catch (const error::RunError& failure) {
    const int number = static_cast<int>(failure.number);
    report.fail(file,
                "a run fails with error " + std::to_string(number) + " (" +
                    std::string(error::error_message(failure.number)) + ")",
                0, number);
    return;
  }
  // Parts the eight-plus-three rule shortens without a word.
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\' || path[i] == '/') {
      const std::string_view part = std::string_view(path).substr(start, i - start);
      const std::optional<std::string> shaped = textfile::short_form(part);
      if (!part.empty() && part != "." && part != ".." && part.find(':') == std::string::npos &&
          shaped && *shaped != part) {
        report.warn(file, std::string(part) + " is written as " + *shaped, 0);
      }
      start = i + 1;
    }
  }
  const platform::FileId target = file_system.identify_path(host_path);
  for (const std::string_view input : {config::kConfigurationFile, quote::kQuoteFile}) {
    try {
      const textfile::DosName name = textfile::parse_file_name(input, file_system);
      const platform::FileId id = file_system.identify_path(
          textfile::find_host_path(name, textfile::Purpose::kReading, file_system));
      if (target.same_file(id)) {
        report.fail(file, "names " + std::string(input) + ": a run fails with error 75", 0, 75);
        return;
      }
    } catch (const error::RunError&) {
      // An input that is not there cannot be overwritten.
    }
  }
  const platform::Located located = file_system.locate(host_path);
  if (located.link && located.kind == platform::EntryKind::kMissing) {
    report.fail(file, "is a link to nothing: a run fails with error 75", 0, 75);
    return;
  }
  if (!file_system.writable(host_path)) {
    report.fail(file, "is not writable by this user: a run fails with error 75", 0, 75);
  }
}

}  // namespace

void Report::add(std::string_view file, std::string_view kind, std::uint64_t line, bool failure) {
  auto found = std::find_if(kinds_.begin(), kinds_.end(),
                            [&](const Kind& k) { return k.file == file && k.kind == kind; });
  if (found == kinds_.end()) {
    kinds_.push_back({std::string(file), std::string(kind), {}, 0, failure});
    found = kinds_.end() - 1;
  }
  if (found->lines.size() < kLinesShown) {
    found->lines.push_back(line);
  }
  ++found->count;
}

void Report::warn(std::string_view file, std::string_view kind, std::uint64_t line) {
  add(file, kind, line, false);
  ++warnings_;
}

void Report::fail(std::string_view file, std::string_view kind, std::uint64_t line, int number) {
  add(file, kind, line, true);
  ++failures_;
  if (failure_ == 0) {
    failure_ = number;
  }
}

std::string Report::text(std::uint64_t quotes) const {
  std::string text;
  for (const Kind& kind : kinds_) {
    text += kind.file;
    if (kind.lines.front() != 0) {
      text += kind.count == 1 ? ": line " : ": lines ";
      for (std::size_t i = 0; i < kind.lines.size(); ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(kind.lines[i]);
      }
      if (kind.count > kind.lines.size()) {
        text += " and " + std::to_string(kind.count - kind.lines.size()) + " more";
      }
    }
    text += kind.failure ? ": error: " : ": warning: ";
    text += kind.kind;
    text += '\n';
  }
  text += std::to_string(quotes) + (quotes == 1 ? " quote; " : " quotes; ");
  text += failures_ == 0 && warnings_ == 0
              ? "nothing found"
              : std::to_string(failures_) + (failures_ == 1 ? " error, " : " errors, ") +
                    std::to_string(warnings_) + (warnings_ == 1 ? " warning" : " warnings");
  text += '\n';
  return text;
}

void check_text(Report& report, std::string_view file, std::uint64_t line, std::string_view text,
                std::size_t frame) {
  // Most lines are plain ASCII text with no code: only the width to tell.
  unsigned special = 0;  // Bitwise, so that the loop needs no branch.
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    special |= static_cast<unsigned>(byte < 0x20) | static_cast<unsigned>(byte >= 0x80) |
               static_cast<unsigned>(byte == '@');
  }
  if (special == 0) {
    if (text.size() + frame > kScreenWidth) {
      report.warn(file, kTooWide, line);
    }
    return;
  }
  std::size_t width = frame;
  bool malformed = false;
  bool unknown = false;
  bool utf8 = false;
  bool controls = false;
  for (std::size_t at = 0; at < text.size();) {
    const std::string_view rest = text.substr(at);
    // The codes the bulletin uses take no column; any other @...@ may show
    // as text on a caller's screen.
    const codes::Code code = codes::code_at(rest);
    if (code.kind != codes::CodeKind::kNone) {
      at += code.length;
      continue;
    }
    if (rest.starts_with("@X")) {
      malformed = true;
    } else if (rest[0] == '@') {
      std::size_t end = 1;
      while (end < rest.size() && code_letter(rest[end])) {
        ++end;
      }
      unknown = unknown || (end > 1 && end < rest.size() && rest[end] == '@');
    }
    const auto byte = static_cast<std::uint8_t>(rest[0]);
    controls = controls || byte == 0x1B || byte == 0x07 || byte == 0x08;
    const std::size_t sequence = utf8_sequence(text, at);
    utf8 = utf8 || sequence != 0;
    ++width;
    ++at;
  }
  if (width > kScreenWidth) {
    report.warn(file, kTooWide, line);
  }
  if (malformed) {
    report.warn(file, "holds a malformed @X code, which a caller sees as text", line);
  }
  if (unknown) {
    report.warn(file, "holds an @...@ code the bulletin does not use: a caller may see it as text",
                line);
  }
  if (utf8) {
    report.warn(file, "looks like UTF-8: a code page 437 screen shows other characters", line);
  }
  if (controls) {
    report.warn(file, "holds ESC, BEL or backspace bytes, which a caller's terminal acts on", line);
  }
}

int check_run(platform::Host& host, textfile::Channels& files) {
  Report report;
  const config::Configuration configuration = config::read_configuration(files);
  const std::string_view cfg = config::kConfigurationFile;
  const std::string* headers[] = {&configuration.header_1, &configuration.header_2,
                                  &configuration.header_3};
  for (std::uint64_t i = 0; i < 3; ++i) {
    check_text(report, cfg, i + 1, *headers[i], 0);
  }
  std::uint64_t quotes = 0;
  check_quotes(report, files, quotes);
  check_bulletin_path(report, host.file_system, configuration.bulletin_path);
  host.terminal.write(report.text(quotes));
  host.terminal.flush();
  if (report.failure() != 0) {
    return report.failure();
  }
  return report.has_warnings() ? 1 : 0;
}

}  // namespace adagious::check
