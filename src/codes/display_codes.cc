/*
 * Cuts a display line into runs of text, clears and pauses. read_runs() walks the line and asks
 * code_at() at each byte whether a code starts there. Bytes where none does gather until the next
 * code, or the end of the line, sends them out as one text run.
 */
#include "codes/display_codes.h"

#include <array>

namespace adagious::codes {

namespace {

struct Named {
  std::string_view text;
  CodeKind kind;
};

// Matched by exact capitals. No entry is the start of another, so their order does not matter.
constexpr std::array<Named, 6> kNamed = {{
    {"@CLS@", CodeKind::kClearScreen},
    {"@PAUSE@", CodeKind::kPause},
    {"@MOREOFF@", CodeKind::kSilent},
    {"@MOREON@", CodeKind::kSilent},
    {"@BREAKOFF@", CodeKind::kSilent},
    {"@BREAKON@", CodeKind::kSilent},
}};

int hex_digit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

}  // namespace

Code code_at(std::string_view text) {
  if (text.empty() || text[0] != '@') {
    return {};
  }
  // The size test comes first, so the digits are read only when four bytes are there. The X must
  // be a capital, the digits may be either case: "@X1f" gives background 1, foreground 15.
  if (text.size() >= 4 && text[1] == 'X' && hex_digit(text[2]) >= 0 && hex_digit(text[3]) >= 0) {
    return {CodeKind::kColour, 4, hex_digit(text[2]), hex_digit(text[3])};
  }
  for (const Named& named : kNamed) {
    if (text.starts_with(named.text)) {
      return {named.kind, named.text.size(), 0, 0};
    }
  }
  return {};
}

std::vector<Run> read_runs(std::string_view line, std::uint8_t& attribute) {
  std::vector<Run> runs;
  std::size_t text_start = 0;
  for (std::size_t at = 0; at < line.size();) {
    const Code code = code_at(line.substr(at));
    if (code.kind == CodeKind::kNone) {
      ++at;
      continue;
    }
    // Goes out before the switch, while `attribute` still holds the colour this text was written
    // under.
    if (at > text_start) {
      runs.push_back({RunKind::kText, line.substr(text_start, at - text_start), attribute});
    }
    switch (code.kind) {
      case CodeKind::kColour:
        attribute = static_cast<std::uint8_t>(code.background << 4 | code.foreground);
        break;
      case CodeKind::kClearScreen:
        runs.push_back({RunKind::kClearScreen, {}, attribute});
        break;
      case CodeKind::kPause:
        runs.push_back({RunKind::kPause, {}, attribute});
        break;
      case CodeKind::kSilent:
      case CodeKind::kNone:
        break;
    }
    // At least 4 here, since kNone went round the loop above, so the walk moves on.
    at += code.length;
    text_start = at;
  }
  if (line.size() > text_start) {
    runs.push_back({RunKind::kText, line.substr(text_start), attribute});
  }
  return runs;
}

}  // namespace adagious::codes
