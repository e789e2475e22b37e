#include "importer/clean_quote.h"

#include <cstdint>
#include <cstring>

#include "codes/display_codes.h"
#include "importer/code_page.h"

namespace adagious::importer {

namespace {

constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kBell = 0x07;

// Where a sequence of bytes 0x20-`last_inner` from `at`, and one final byte
// `first_final`-0x7E, ends in `after`.
std::size_t sequence_end(std::string_view after, std::size_t at, char last_inner,
                         char first_final) {
  while (at < after.size() && after[at] >= 0x20 && after[at] <= last_inner) {
    ++at;
  }
  if (at < after.size() && after[at] >= first_final && after[at] <= 0x7E) {
    ++at;
  }
  return at;
}

// The bytes after an ESC that belong to its terminal sequence. A CSI
// (ESC [) runs to its final byte; an OSC (ESC ]) to a BEL or a string
// terminator (ESC \); a DCS, SOS, PM or APC (ESC P, X, ^, _) to a string
// terminator; any other escape takes its intermediate bytes and a final
// one. A sequence the quote ends inside goes to the end. What a sequence
// makes a terminal do has no place in a quote, and its text left behind
// would show as litter (a window title, a device's reply).
std::size_t escape_sequence_rest(std::string_view after) {
  if (after.empty()) {
    return 0;
  }
  const char kind = after[0];
  if (kind == '[') {
    return sequence_end(after, 1, 0x3F, 0x40);  // Parameters, then a final byte.
  }
  if (kind == ']' || kind == 'P' || kind == 'X' || kind == '^' || kind == '_') {
    for (std::size_t at = 1; at < after.size(); ++at) {
      const auto byte = static_cast<std::uint8_t>(after[at]);
      if (byte == kBell && kind == ']') {
        return at + 1;
      }
      if (byte == kEscape && at + 1 < after.size() && after[at + 1] == '\\') {
        return at + 2;
      }
    }
    return after.size();
  }
  return sequence_end(after, 0, 0x2F, 0x30);  // Intermediate bytes, then a final one.
}

// The character of one byte of 0x80 or more, or of the UTF-8 sequence it
// starts; `at` moves past it. Nothing for bytes that are no character.
std::optional<char32_t> character_at(std::string_view raw, std::size_t& at, Encoding encoding) {
  const auto byte = static_cast<std::uint8_t>(raw[at]);
  if (encoding == Encoding::kUtf8 || encoding == Encoding::kUtf16) {
    const Decoded decoded = decode_utf8(raw.substr(at));
    at += decoded.length;
    return decoded.code_point;
  }
  ++at;
  return eight_bit_character(encoding, byte);
}

// Appends a byte, with no blank first and, squeezing, none after a blank.
void add(std::string& text, char byte, bool squeeze) {
  if (byte == ' ' && (text.empty() || (squeeze && text.back() == ' '))) {
    return;
  }
  text += byte;
}

// Leaves the display codes out of `text`, again until none is left, since
// leaving one out can join the bytes around it into another.
bool drop_codes(std::string& text, bool squeeze, std::string& room) {
  bool dropped = false;
  for (bool again = true; again;) {
    again = false;
    if (text.find('@') == std::string::npos) {
      break;
    }
    room.clear();
    for (std::size_t at = 0; at < text.size();) {
      const codes::Code code = codes::code_at(std::string_view(text).substr(at));
      if (code.kind != codes::CodeKind::kNone) {
        at += code.length;
        again = true;
        continue;
      }
      add(room, text[at], squeeze);
      ++at;
    }
    text.swap(room);
    dropped = dropped || again;
  }
  return dropped;
}

// Whether every byte is printable ASCII (0x20-0x7E), a machine word at a
// time: such a quote needs no byte changed.
bool printable_ascii(std::string_view raw) {
  constexpr std::uint64_t kOnes = 0x0101010101010101U;
  constexpr std::uint64_t kHighBits = 0x8080808080808080U;
  std::size_t at = 0;
  for (; at + 8 <= raw.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, raw.data() + at, 8);
    // A high bit where a byte is under 0x20, at or above 0x7F (and maybe
    // beside one: that only sends the quote the slow way).
    const std::uint64_t below = word - kOnes * 0x20;
    const std::uint64_t from_delete = word + kOnes * (0x80 - 0x7F);
    if (((below | from_delete | word) & kHighBits) != 0) {
      return false;
    }
  }
  for (; at < raw.size(); ++at) {
    const auto byte = static_cast<std::uint8_t>(raw[at]);
    if (byte < 0x20 || byte >= 0x7F) {
      return false;
    }
  }
  return true;
}

// The cleaning of a quote a byte or a character at a time.
void clean_bytes(std::string_view raw, const Cleaning& cleaning, Cleaned& cleaned) {
  std::string& text = cleaned.text;
  const bool squeeze = cleaning.squeeze;
  for (std::size_t at = 0; at < raw.size();) {
    const auto byte = static_cast<std::uint8_t>(raw[at]);
    if (byte > 0x20 && byte < 0x7F) {
      // A run of printable bytes goes in at once: blanks too, but for those
      // a squeeze leaves out.
      const char lowest = squeeze ? '\x21' : ' ';
      std::size_t end = at + 1;
      while (end < raw.size() && raw[end] >= lowest && raw[end] < 0x7F) {
        ++end;
      }
      text.append(raw.substr(at, end - at));
      at = end;
      continue;
    }
    if (byte == ' ') {
      add(text, ' ', squeeze);
      ++at;
      continue;
    }
    if (byte < 0x20 || byte == 0x7F) {
      if (byte == '\t') {
        add(text, ' ', squeeze);
      } else {
        cleaned.controls_dropped = true;
      }
      // A backspace strikes a byte over the one before it, as text made for
      // printers underlines ("_\bU") and accents ("'\be"): the later stays.
      if (byte == '\b' && !text.empty()) {
        text.pop_back();
      }
      ++at;
      if (byte == kEscape) {
        at += escape_sequence_rest(raw.substr(at));
      }
      continue;
    }
    if (cleaning.encoding == Encoding::kCodePage437) {
      text += static_cast<char>(byte);
      ++at;
      continue;
    }
    const std::optional<char32_t> character = character_at(raw, at, cleaning.encoding);
    if (!character) {
      // Windows-1252 leaves five bytes undefined: control bytes to it.
      (cleaning.encoding == Encoding::kWindows1252 ? cleaned.controls_dropped : cleaned.malformed) =
          true;
      continue;
    }
    if (*character >= 0x80 && *character < 0xA0) {
      cleaned.controls_dropped = true;  // A C1 control code.
      continue;
    }
    const std::optional<std::string_view> bytes = code_page_437_bytes(*character);
    if (!bytes) {
      cleaned.lacking = cleaned.lacking.value_or(*character);
      continue;
    }
    for (const char c : *bytes) {
      add(text, c, squeeze);
    }
  }
}

}  // namespace

void clean_quote(std::string_view raw, const Cleaning& cleaning, Cleaned& cleaned) {
  std::string& text = cleaned.text;
  text.clear();
  cleaned.controls_dropped = false;
  cleaned.codes_dropped = false;
  cleaned.lacking.reset();
  cleaned.malformed = false;
  const bool squeeze = cleaning.squeeze;
  if (!squeeze && printable_ascii(raw)) {
    // Only the blanks at either end go.
    const std::size_t first = raw.find_first_not_of(' ');
    if (first != std::string_view::npos) {
      text.assign(raw.substr(first, raw.find_last_not_of(' ') + 1 - first));
    }
  } else {
    clean_bytes(raw, cleaning, cleaned);
  }
  while (!text.empty() && text.back() == ' ') {
    text.pop_back();
  }
  if (!cleaning.keep_codes) {
    cleaned.codes_dropped = drop_codes(text, squeeze, cleaned.room);
    while (!text.empty() && text.back() == ' ') {
      text.pop_back();
    }
  }
}

}  // namespace adagious::importer
