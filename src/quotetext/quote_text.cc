#include "quotetext/quote_text.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "codes/display_codes.h"
#include "platform/glyphs.h"

namespace adagious::quotetext {

namespace {

constexpr char kBlank = ' ';
constexpr std::string_view kCutMark = "...";

std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find(kBlank, start), text.size());
    if (end > start) {
      words.push_back(text.substr(start, end - start));
    }
    start = end + 1;
  }
  return words;
}

std::string joined(const std::vector<std::string_view>& words, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += i == 0 ? "" : " ";
    text += words[i];
  }
  return text;
}

// The lines, each ended by CR LF; one empty line for none, so that a
// quote that shows nothing is still a reply.
std::string with_line_ends(const std::vector<std::string>& lines) {
  if (lines.empty()) {
    return "\r\n";
  }
  std::string reply;
  for (const std::string& line : lines) {
    reply += line;
    reply += "\r\n";
  }
  return reply;
}

}  // namespace

std::string shown_text(std::string_view line) {
  std::string text;
  std::uint8_t attribute = codes::kStartAttribute;
  for (const codes::Run& run : codes::read_runs(line, attribute)) {
    if (run.kind != codes::RunKind::kText) {
      continue;  // A clear screen or a pause shows nothing of the quote.
    }
    for (const char c : run.text) {
      const bool blank = c == kBlank || c == '\0' || c == '\xFF';
      if (!blank) {
        text += c;
      } else if (!text.empty() && text.back() != kBlank) {
        text += kBlank;
      }
    }
  }
  if (!text.empty() && text.back() == kBlank) {
    text.pop_back();
  }
  return text;
}

std::vector<std::string> wrap_words(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  for (std::string_view word : words_of(text)) {
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(std::move(line));
      line.clear();
    }
    if (!line.empty()) {
      line += kBlank;
    }
    while (line.size() + word.size() > width) {
      // A word longer than a line: as much as fills this one.
      const std::size_t room = width - line.size();
      lines.push_back(line + std::string(word.substr(0, room)));
      line.clear();
      word.remove_prefix(room);
    }
    line += word;
  }
  if (!line.empty()) {
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string in_character_set(std::string_view text, CharacterSet set) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (set == CharacterSet::kUtf8) {
      out += platform::glyph_utf8(byte);
    } else {
      out += platform::glyph_ascii(byte);
    }
  }
  return out;
}

std::string service_reply(std::string_view line) {
  const std::string text = in_character_set(shown_text(line), CharacterSet::kAscii);
  std::string reply = with_line_ends(wrap_words(text, kServiceWidth));
  if (reply.size() <= kServiceLimit) {
    return reply;
  }
  // The words as the lines hold them, a long word in its pieces; only those
  // that start within the limit can be part of the reply.
  std::vector<std::string> lines = wrap_words(text, kServiceWidth);
  std::vector<std::string_view> words;
  std::size_t length = 0;
  for (const std::string& piece : lines) {
    for (const std::string_view word : words_of(piece)) {
      if (length > kServiceLimit) {
        break;
      }
      words.push_back(word);
      length += word.size() + 1;
    }
  }
  // The most words that fit with the cut mark after them; a mark alone
  // when not even the first does.
  for (std::size_t count = words.size(); count > 0; --count) {
    reply = with_line_ends(wrap_words(joined(words, count) + std::string(kCutMark), kServiceWidth));
    if (reply.size() <= kServiceLimit) {
      return reply;
    }
  }
  return with_line_ends({std::string(kCutMark)});
}

}  // namespace adagious::quotetext
