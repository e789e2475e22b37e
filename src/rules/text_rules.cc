#include "rules/text_rules.h"

#include <bit>
#include <cstdint>
#include <string>

#include "codes/display_codes.h"
#include "display/display_facts.h"
#include "scan/words.h"

namespace adagious::rules {

namespace {

bool code_name_byte(char c) {
  const auto byte = static_cast<std::uint8_t>(c);
  return c != '@' && c != ' ' && byte >= 0x20 && byte != 0x7F;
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

// Whether a byte may start something check_text() tells: a code or an
// '@' that looks like one, a control byte a terminal acts on, or a byte of
// a UTF-8 sequence.
bool telling_byte(std::uint8_t byte) {
  return byte == '@' || byte >= 0x80 || byte == 0x1B || byte == 0x07 || byte == 0x08;
}

// The first byte from `at` on that telling_byte() takes, or the text's
// end: eight bytes a step, since most text runs long between them.
std::size_t next_telling(std::string_view text, std::size_t at) {
  namespace words = scan::words;
  const auto* const bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  for (; at + 8 <= text.size(); at += 8) {
    const std::uint64_t word = words::load_word(bytes + at);
    const std::uint64_t telling = (word & words::kHighBits) | words::lanes_equal(word, '@') |
                                  words::lanes_equal(word, 0x1B) | words::lanes_equal(word, 0x07) |
                                  words::lanes_equal(word, 0x08);
    if (telling != 0) {
      return at + static_cast<std::size_t>(std::countr_zero(telling)) / 8;
    }
  }
  while (at < text.size() && !telling_byte(bytes[at])) {
    ++at;
  }
  return at;
}

}  // namespace

void check_width(Report& report, std::string_view file, std::uint64_t line, std::size_t columns,
                 std::size_t frame) {
  if (columns <= display::kCallerColumns) {
    return;
  }
  // Each width is a kind of its own, so the sysop sees by how much.
  std::string kind = "is " + std::to_string(columns) + " columns";
  if (frame != 0) {
    kind += " framed (" + std::to_string(columns - frame) + " + " + std::to_string(frame) + ")";
  }
  kind += " once the codes are left out: a caller's screen has " +
          std::to_string(display::kCallerColumns) + " and wraps it";
  report.warn(file, kind, line);
}

void check_text(Report& report, std::string_view file, std::uint64_t line, std::string_view text,
                std::size_t frame) {
  bool malformed = false;
  bool unknown = false;
  bool utf8 = false;
  bool controls = false;
  // The byte-order mark an editor saving UTF-8 puts in front of a file:
  // callers see its three bytes as code page 437 glyphs.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  const bool marked = line == 1 && text.starts_with(kByteOrderMark);
  for (std::size_t at = marked ? kByteOrderMark.size() : 0; at < text.size();) {
    // Most bytes are none of those the rules look at: passed over at once.
    at = next_telling(text, at);
    if (at == text.size()) {
      break;
    }
    const std::string_view rest = text.substr(at);
    // The codes the bulletin uses take no column; any other @...@ may show
    // as text on a caller's screen. Every code begins with an '@'.
    const codes::Code code = rest[0] == '@' ? codes::code_at(rest) : codes::Code{};
    if (code.kind != codes::CodeKind::kNone) {
      at += code.length;
      continue;
    }
    if (rest.starts_with("@X")) {
      malformed = true;
    } else if (rest[0] == '@') {
      // As the packages that expand @ codes read them: any name without
      // a blank or a control byte up to the next '@'.
      std::size_t end = 1;
      while (end < rest.size() && code_name_byte(rest[end])) {
        ++end;
      }
      unknown = unknown || (end > 1 && end < rest.size() && rest[end] == '@');
    }
    const auto byte = static_cast<std::uint8_t>(rest[0]);
    controls = controls || byte == 0x1B || byte == 0x07 || byte == 0x08;
    utf8 = utf8 || (byte >= 0x80 && utf8_sequence(text, at) != 0);
    ++at;
  }
  check_width(report, file, line, frame + display::display_width(text), frame);
  if (malformed) {
    report.warn(file, "holds a malformed @X code, which a caller sees as text", line);
  }
  if (unknown) {
    report.warn(file,
                "holds an @...@ code the bulletin does not use: a caller may see it as text, "
                "and a package that expands @ codes (Synchronet, PCBoard) showing the bulletin "
                "acts on it",
                line);
  }
  if (marked) {
    report.warn(file,
                "begins with a UTF-8 byte-order mark, which a caller sees as " +
                    std::string(kByteOrderMark) +
                    " in front of the line: save the file without it, as code page 437",
                line);
  }
  if (utf8) {
    report.warn(file, "looks like UTF-8: a code page 437 screen shows other characters", line);
  }
  if (controls) {
    report.warn(file, "holds ESC, BEL or backspace bytes, which a caller's terminal acts on", line);
  }
}

void check_quote(Report& report, std::string_view file, std::uint64_t line, std::string_view text,
                 std::size_t dropped_nuls, bool plain) {
  if (text.size() + dropped_nuls >= display::kLongestQuote) {
    report.warn(file, "is at the 32,766-byte limit", line);
  }
  if (plain) {
    check_width(report, file, line, text.size() + display::kQuoteFrameColumns,
                display::kQuoteFrameColumns);
  } else {
    check_text(report, file, line, text, display::kQuoteFrameColumns);
  }
}

}  // namespace adagious::rules
