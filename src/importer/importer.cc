#include "importer/importer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <unordered_set>

#include "display/display_facts.h"
#include "importer/code_page.h"
#include "rules/report.h"

namespace adagious::importer {

namespace {

// The lines of a text, each ended by CR LF, LF or CR (or by the end).
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\r' || text[at] == '\n') {
      lines.push_back(text.substr(start, at - start));
      if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
        ++at;
      }
      start = at + 1;
    }
  }
  if (start < text.size()) {
    lines.push_back(text.substr(start));
  }
  return lines;
}

bool is_fortune_separator(std::string_view line) {
  return line == "%";
}

// A quote as the text holds it, and the line of the text it starts on.
struct Record {
  std::uint64_t line;
  std::string text;
};

std::vector<Record> records_of(const std::vector<std::string_view>& lines, Layout layout) {
  std::vector<Record> records;
  if (layout == Layout::kLines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      records.push_back({i + 1, std::string(lines[i])});
    }
    return records;
  }
  // A fortune's lines are joined by blanks; an attribution line ("\t\t--
  // Author") joins as " -- Author" once blanks are squeezed.
  std::optional<Record> record;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (is_fortune_separator(lines[i])) {
      if (record) {
        records.push_back(std::move(*record));
        record.reset();
      }
      continue;
    }
    if (!record) {
      record = Record{i + 1, std::string(lines[i])};
    } else {
      record->text += ' ';
      record->text += lines[i];
    }
  }
  if (record) {
    records.push_back(std::move(*record));
  }
  return records;
}

// The bytes after an ESC that belong to its terminal control sequence:
// for ESC [, its parameters and its final byte; what a sequence makes a
// terminal do has no place in a quote, and leaving its text would show as
// litter.
std::size_t escape_sequence_rest(std::string_view after) {
  if (after.empty() || after[0] != '[') {
    return 0;
  }
  std::size_t length = 1;
  while (length < after.size() && after[length] >= 0x20 && after[length] <= 0x3F) {
    ++length;
  }
  if (length < after.size() && after[length] >= 0x40 && after[length] <= 0x7E) {
    ++length;
  }
  return length;
}

// A quote in code page 437, and what it took to make it.
struct Cleaned {
  std::string text;
  bool controls_dropped = false;
  std::optional<char32_t> lacking;  // A character with no byte or stand-in.
  bool malformed = false;           // Bytes that are no UTF-8.
};

Cleaned clean(std::string_view raw, Encoding encoding, bool squeeze) {
  Cleaned cleaned;
  const auto add = [&](char byte) {
    if (byte == ' ' && (cleaned.text.empty() || (squeeze && cleaned.text.back() == ' '))) {
      return;  // No blank first, nor two together in a fortune.
    }
    cleaned.text += byte;
  };
  for (std::size_t at = 0; at < raw.size();) {
    const auto byte = static_cast<std::uint8_t>(raw[at]);
    if (byte < 0x20 || byte == 0x7F) {
      if (byte == '\t') {
        add(' ');
      } else {
        cleaned.controls_dropped = true;
      }
      // A backspace strikes a byte over the one before it, as text made for
      // printers underlines ("_\bU") and accents ("'\be"): the later stays.
      if (byte == '\b' && !cleaned.text.empty()) {
        cleaned.text.pop_back();
      }
      ++at;
      if (byte == 0x1B) {
        at += escape_sequence_rest(raw.substr(at));
      }
      continue;
    }
    if (encoding == Encoding::kCodePage437 || byte < 0x80) {
      add(static_cast<char>(byte));
      ++at;
      continue;
    }
    const Decoded decoded = decode_utf8(raw.substr(at));
    at += decoded.length;
    if (!decoded.code_point) {
      cleaned.malformed = true;
      continue;
    }
    const std::optional<std::string> bytes = to_code_page_437(*decoded.code_point);
    if (!bytes) {
      cleaned.lacking = cleaned.lacking.value_or(*decoded.code_point);
      continue;
    }
    for (const char c : *bytes) {
      add(c);
    }
  }
  while (!cleaned.text.empty() && cleaned.text.back() == ' ') {
    cleaned.text.pop_back();
  }
  return cleaned;
}

std::string code_point_name(char32_t code_point) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code_point));
  return name;
}

}  // namespace

Imported import_quotes(const std::vector<Source>& sources, const ImportOptions& options) {
  Imported imported;
  rules::Report report(options.every_line ? SIZE_MAX : rules::Report::kLinesShown);
  std::string how;
  std::unordered_set<std::string> kept;
  std::uint64_t read = 0;
  const auto drop = [&](const std::string& file, const std::string& why, std::uint64_t line) {
    report.warn(file, "dropped: " + why, line);
    ++imported.dropped;
  };
  for (const Source& source : sources) {
    const std::vector<std::string_view> lines = split_lines(source.bytes);
    Layout layout = options.layout;
    if (layout == Layout::kRecognise) {
      bool separated = false;
      for (const std::string_view line : lines) {
        separated = separated || is_fortune_separator(line);
      }
      layout = separated ? Layout::kFortune : Layout::kLines;
    }
    Encoding encoding = options.encoding;
    if (encoding == Encoding::kRecognise) {
      encoding = looks_like_utf8(source.bytes) ? Encoding::kUtf8 : Encoding::kCodePage437;
    }
    const std::vector<Record> records = records_of(lines, layout);
    const bool ascii = std::none_of(source.bytes.begin(), source.bytes.end(),
                                    [](char c) { return static_cast<std::uint8_t>(c) >= 0x80; });
    how += source.name + ": read as " +
           (layout == Layout::kFortune ? "a fortune file" : "one quote a line") + " in " +
           (ascii                         ? "ASCII"
            : encoding == Encoding::kUtf8 ? "UTF-8"
                                          : "code page 437") +
           ", " + std::to_string(records.size()) + (records.size() == 1 ? " quote\n" : " quotes\n");
    read += records.size();
    for (const Record& record : records) {
      const Cleaned cleaned = clean(record.text, encoding, layout == Layout::kFortune);
      const std::string& file = source.name;
      if (cleaned.malformed) {
        drop(file, "holds bytes that are not UTF-8", record.line);
        continue;
      }
      if (cleaned.lacking) {
        drop(file,
             "holds " + code_point_name(*cleaned.lacking) + ", which code page 437 cannot show",
             record.line);
        continue;
      }
      if (cleaned.text.empty()) {
        drop(file, "is empty", record.line);
        continue;
      }
      if (cleaned.text.size() > display::kLongestQuote) {
        drop(file, "is longer than the 32,766 bytes a run takes", record.line);
        continue;
      }
      const std::size_t width = display::framed_width(cleaned.text);
      if (options.max_width && width > *options.max_width) {
        drop(file, "is wider than " + std::to_string(*options.max_width) + " columns once framed",
             record.line);
        continue;
      }
      if (!kept.insert(cleaned.text).second) {
        drop(file, "repeats an earlier quote", record.line);
        continue;
      }
      if (cleaned.controls_dropped) {
        report.warn(file, "held control bytes, which were left out", record.line);
      }
      if (width > display::kCallerColumns) {
        report.warn(file,
                    "is wider than 80 columns once framed: kept, but a caller's screen wraps it",
                    record.line);
      }
      imported.quotes.push_back(cleaned.text);
    }
  }
  imported.report = how + report.text(imported.quotes.size()) + "read " + std::to_string(read) +
                    (read == 1 ? " quote, wrote " : " quotes, wrote ") +
                    std::to_string(imported.quotes.size()) + ", dropped " +
                    std::to_string(imported.dropped) + "\n";
  return imported;
}

}  // namespace adagious::importer
