#include "importer/encodings.h"

#include <algorithm>
#include <array>

#include "importer/code_page.h"

namespace adagious::importer {

namespace {

// How much of an input's start the sniff looks at for its NULs and controls.
constexpr std::size_t kSniffed = 4096;

bool is_ascii_letter(std::uint8_t byte) {
  return (byte | 0x20) >= 'a' && (byte | 0x20) <= 'z';
}

// Control bytes that text holds: tab, the line ends, a form feed, a
// backspace (overstrikes), an escape (colours), a bell, a Ctrl-Z (the end
// of a DOS file).
bool is_text_control(std::uint8_t byte) {
  return byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f' || byte == '\b' ||
         byte == 0x1B || byte == 0x07 || byte == 0x1A;
}

// An index of strfile's: a version of 1 or 2 as a 32-bit big-endian number,
// then the counts, the flags and the delimiter with three bytes of padding.
bool is_fortune_index(std::string_view first) {
  const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(first[at]); };
  return first.size() >= 24 && byte(0) == 0 && byte(1) == 0 && byte(2) == 0 &&
         (byte(3) == 1 || byte(3) == 2) && byte(21) == 0 && byte(22) == 0 && byte(23) == 0;
}

// Code page 437's letters (0x80-0x9A, 0xA0-0xA5, and the sharp s at 0xE1),
// and its lines and blocks (0xB0-0xDF).
bool is_code_page_letter(std::uint8_t byte) {
  return (byte >= 0x80 && byte <= 0x9A) || (byte >= 0xA0 && byte <= 0xA5) || byte == 0xE1;
}
bool is_code_page_drawing(std::uint8_t byte) {
  return byte >= 0xB0 && byte <= 0xDF;
}

// Latin-1's letters (0xC0-0xFF but for the two signs), and those
// Windows-1252 adds among 0x80-0x9F.
bool is_latin_letter(std::uint8_t byte) {
  return (byte >= 0xC0 && byte != 0xD7 && byte != 0xF7) || byte == 0x8A || byte == 0x8C ||
         byte == 0x8E || byte == 0x9A || byte == 0x9C || byte == 0x9E || byte == 0x9F;
}

// Whether a punctuation mark of Windows-1252's stands where it makes sense:
// an opening quote before a word, a closing one (or the ellipsis, or the
// trade mark) after one, an apostrophe inside one too, any other mark
// outside words.
bool windows_punctuation_fits(std::uint8_t byte, bool letter_before, bool letter_after) {
  switch (byte) {
    case 0x82:  // Low quotes, single and double, single guillemet, opening quotes.
    case 0x84:
    case 0x8B:
    case 0x91:
    case 0x93:
      return letter_after && !letter_before;
    case 0x92:  // The right single quote, which is also the apostrophe.
      return letter_before;
    case 0x85:  // The ellipsis, closing quotes, the trade mark.
    case 0x94:
    case 0x99:
    case 0x9B:
      return letter_before && !letter_after;
    default:
      return !(letter_before && letter_after);
  }
}

char32_t code_unit(std::uint8_t high, std::uint8_t low) {
  return static_cast<char32_t>(high) << 8 | low;
}

// How many characters beyond ASCII show which byte of the pairs varies less.
constexpr std::size_t kUnitsThatTell = 256;

// What the code units of a sample say of one byte order.
struct UnitCounts {
  std::size_t invalid = 0;          // Units no text holds.
  std::size_t ascii = 0;            // ASCII characters, each with its NUL.
  std::size_t line_ends = 0;        // CR and LF among them.
  std::size_t stray_line_ends = 0;  // A CR's or LF's byte inside another character.
  std::size_t others = 0;           // Units of U+0100 and above.
  std::size_t high_bytes = 0;       // Distinct high bytes among them.
};

bool is_text_unit(char32_t unit) {
  return unit >= 0x20 ? unit < 0x7F : is_text_control(static_cast<std::uint8_t>(unit));
}

UnitCounts count_units(std::string_view sample, bool big_endian) {
  UnitCounts counts;
  std::array<bool, 256> high_seen{};
  bool high_surrogate = false;
  for (std::size_t at = 0; at + 1 < sample.size(); at += 2) {
    const auto first = static_cast<std::uint8_t>(sample[at]);
    const auto second = static_cast<std::uint8_t>(sample[at + 1]);
    const char32_t unit = big_endian ? code_unit(first, second) : code_unit(second, first);
    const bool low_surrogate = unit >= 0xDC00 && unit <= 0xDFFF;
    if (high_surrogate != low_surrogate) {
      ++counts.invalid;  // A surrogate out of its pair.
    }
    high_surrogate = unit >= 0xD800 && unit <= 0xDBFF;
    if (high_surrogate || low_surrogate) {
      continue;
    }
    if (is_text_unit(unit)) {
      ++counts.ascii;
      counts.line_ends += unit == '\n' || unit == '\r' ? 1U : 0U;
      continue;
    }
    if (unit < 0x100) {
      // The control codes a text does not hold, DEL and Latin-1's controls.
      counts.invalid += unit < 0xA0 ? 1U : 0U;
      continue;
    }
    if (unit == 0xFFFE || unit == 0xFFFF) {
      ++counts.invalid;
      continue;
    }
    const auto low = static_cast<std::uint8_t>(unit & 0xFF);
    counts.stray_line_ends += low == '\n' || low == '\r' ? 1U : 0U;
    high_seen[unit >> 8] = true;
    ++counts.others;
  }
  counts.high_bytes =
      static_cast<std::size_t>(std::count(high_seen.begin(), high_seen.end(), true));
  return counts;
}

// Whether the units read in one byte order could be a text's. 8-bit text
// read as UTF-16 has the bytes of its line ends inside other characters, a
// NUL beside one at most by chance: a sample that holds a CR or an LF has
// them as line ends, and not many more of them inside characters (as
// U+0E0A and U+4E0D, which a text holds now and then) than it has line ends
// and, a fourth of them, other ASCII characters.
bool could_be_text(const UnitCounts& counts, bool holds_line_end_bytes) {
  return counts.invalid == 0 && counts.ascii >= 2 &&
         (!holds_line_end_bytes || counts.line_ends != 0) &&
         counts.stray_line_ends <= 2 * (counts.line_ends + counts.ascii / 4);
}

// UTF-16 of any script without a mark, told by its code units (see sniff()).
void tell_utf16(std::string_view looked, Sniffed& sniffed) {
  const UnitCounts low_first = count_units(looked, false);
  const UnitCounts high_first = count_units(looked, true);
  const bool line_end_bytes = looked.find_first_of("\r\n") != std::string_view::npos;
  const bool low_first_fits = could_be_text(low_first, line_end_bytes);
  const bool high_first_fits = could_be_text(high_first, line_end_bytes);
  if (!low_first_fits && !high_first_fits) {
    return;
  }
  // The high byte is the one that varies less, clearly.
  const auto varies_less = [](const UnitCounts& one, const UnitCounts& other) {
    return one.high_bytes * 4 <= other.high_bytes * 3;
  };
  if (low_first_fits != high_first_fits) {
    const UnitCounts& fits = high_first_fits ? high_first : low_first;
    const UnitCounts& other = high_first_fits ? low_first : high_first;
    // Enough characters beyond ASCII to tell: 8-bit text with a few NULs
    // has letters on both sides of each pair alike.
    if (fits.others >= kUnitsThatTell && !varies_less(fits, other)) {
      return;
    }
    sniffed.encoding = Encoding::kUtf16;
    sniffed.big_endian = high_first_fits;
    return;
  }
  sniffed.encoding = Encoding::kUtf16;
  if (varies_less(high_first, low_first)) {
    sniffed.big_endian = true;
  } else if (!varies_less(low_first, high_first)) {
    sniffed.order_undecided = true;
  }
}

}  // namespace

std::string_view encoding_name(Encoding encoding) {
  switch (encoding) {
    case Encoding::kUtf8:
      return "UTF-8";
    case Encoding::kUtf16:
      return "UTF-16";
    case Encoding::kWindows1252:
      return "Windows-1252";
    case Encoding::kLatin1:
      return "Latin-1";
    case Encoding::kRecognise:
    case Encoding::kCodePage437:
      break;
  }
  return "code page 437";
}

Sniffed sniff(std::string_view first) {
  Sniffed sniffed;
  const auto starts = [&](std::string_view mark) { return first.substr(0, mark.size()) == mark; };
  if (starts("\xEF\xBB\xBF")) {
    sniffed.encoding = Encoding::kUtf8;
    sniffed.mark = 3;
    return sniffed;
  }
  if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
    sniffed.encoding = Encoding::kUtf16;
    sniffed.big_endian = first[0] == '\xFE';
    sniffed.mark = 2;
    return sniffed;
  }
  if (is_fortune_index(first)) {
    sniffed.kind = Sniffed::Kind::kFortuneIndex;
    return sniffed;
  }
  const std::string_view looked = first.substr(0, kSniffed);
  // UTF-16 of Latin text without a mark: a NUL in every other byte, on the
  // high half's side of each code unit.
  std::size_t even_nuls = 0;
  std::size_t odd_nuls = 0;
  for (std::size_t at = 0; at + 1 < looked.size(); at += 2) {
    even_nuls += looked[at] == '\0' ? 1U : 0U;
    odd_nuls += looked[at + 1] == '\0' ? 1U : 0U;
  }
  const std::size_t units = looked.size() / 2;
  if (units >= 2 && std::max(even_nuls, odd_nuls) * 2 >= units &&
      std::min(even_nuls, odd_nuls) * 16 <= units) {
    sniffed.encoding = Encoding::kUtf16;
    sniffed.big_endian = even_nuls > odd_nuls;
    return sniffed;
  }
  if (even_nuls + odd_nuls != 0) {
    tell_utf16(looked, sniffed);
    if (sniffed.encoding == Encoding::kUtf16) {
      return sniffed;
    }
  }
  // Binary: NULs in a row, which no text has, or more than one byte in
  // sixteen a control byte that text does not hold.
  std::size_t controls = 0;
  std::size_t nul_run = 0;
  for (const char c : looked) {
    const auto byte = static_cast<std::uint8_t>(c);
    nul_run = byte == 0 ? nul_run + 1 : 0;
    if (nul_run == 4) {
      sniffed.kind = Sniffed::Kind::kBinary;
      return sniffed;
    }
    controls += (byte < 0x20 || byte == 0x7F) && !is_text_control(byte) ? 1U : 0U;
  }
  if (controls * 16 > looked.size()) {
    sniffed.kind = Sniffed::Kind::kBinary;
  }
  return sniffed;
}

Told tell_encoding(std::string_view sample) {
  std::size_t sequences = 0;
  std::size_t malformed = 0;
  for (std::size_t at = 0; at < sample.size();) {
    if (static_cast<std::uint8_t>(sample[at]) < 0x80) {
      ++at;
      continue;
    }
    const Decoded decoded = decode_utf8(sample.substr(at));
    // A sequence cut off at the sample's end says nothing.
    const auto lead = static_cast<std::uint8_t>(sample[at]);
    const std::size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (!decoded.code_point && sample.size() - at < needed) {
      break;
    }
    ++(decoded.code_point ? sequences : malformed);
    at += decoded.length;
  }
  if (sequences != 0 && sequences >= malformed) {
    return {Encoding::kUtf8, true};
  }
  // Each byte above 0x7F counts for the 8-bit code it makes sense in: a
  // letter beside a letter, a line beside a line or a blank, punctuation of
  // Windows-1252's not inside a word.
  std::size_t code_page = 0;
  std::size_t latin = 0;
  bool windows = false;
  const auto byte_at = [&](std::size_t at) {
    return at < sample.size() ? static_cast<std::uint8_t>(sample[at]) : std::uint8_t{' '};
  };
  for (std::size_t at = 0; at < sample.size(); ++at) {
    const std::uint8_t byte = byte_at(at);
    if (byte < 0x80) {
      continue;
    }
    windows = windows || (byte < 0xA0 && windows_1252_character(byte) != 0);
    const std::uint8_t before = at == 0 ? ' ' : byte_at(at - 1);
    const std::uint8_t after = byte_at(at + 1);
    const auto letterish = [](std::uint8_t b) { return is_ascii_letter(b) || b >= 0x80; };
    const bool by_letter = letterish(before) || letterish(after);
    const bool drawing_fits = is_code_page_drawing(byte) &&
                              (is_code_page_drawing(before) || is_code_page_drawing(after) ||
                               (before == ' ' && !by_letter));
    if ((is_code_page_letter(byte) && by_letter) || drawing_fits) {
      ++code_page;
    }
    if (is_latin_letter(byte) && by_letter) {
      ++latin;
    } else if (byte < 0xA0 && windows_1252_character(byte) != 0) {
      latin += windows_punctuation_fits(byte, letterish(before), letterish(after)) ? 1U : 0U;
    }
  }
  if (latin > code_page) {
    return {windows ? Encoding::kWindows1252 : Encoding::kLatin1, true};
  }
  return {Encoding::kCodePage437, code_page > latin};
}

std::optional<char32_t> eight_bit_character(Encoding encoding, std::uint8_t byte) {
  if (encoding == Encoding::kLatin1) {
    return byte;
  }
  const char32_t character = windows_1252_character(byte);
  if (character == 0) {
    return std::nullopt;
  }
  return character;
}

void append_utf8(char32_t code_point, std::string& utf8) {
  if (code_point < 0x80) {
    utf8 += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    utf8 += static_cast<char>(0xC0 | (code_point >> 6));
    utf8 += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    utf8 += static_cast<char>(0xE0 | (code_point >> 12));
    utf8 += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    utf8 += static_cast<char>(0xF0 | (code_point >> 18));
    utf8 += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    utf8 += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

void Utf16Decoder::decode(std::string_view bytes, std::string& utf8) {
  std::size_t at = 0;
  if (odd_byte_ && !bytes.empty()) {
    const auto second = static_cast<std::uint8_t>(bytes[0]);
    unit(big_endian_ ? code_unit(*odd_byte_, second) : code_unit(second, *odd_byte_), utf8);
    odd_byte_.reset();
    at = 1;
  }
  for (; at + 1 < bytes.size(); at += 2) {
    const auto first = static_cast<std::uint8_t>(bytes[at]);
    const auto second = static_cast<std::uint8_t>(bytes[at + 1]);
    unit(big_endian_ ? code_unit(first, second) : code_unit(second, first), utf8);
  }
  if (at < bytes.size()) {
    odd_byte_ = static_cast<std::uint8_t>(bytes[at]);
  }
}

void Utf16Decoder::finish(std::string& utf8) {
  if (high_surrogate_ || odd_byte_) {
    utf8 += '\xFF';
  }
  high_surrogate_.reset();
  odd_byte_.reset();
}

void Utf16Decoder::unit(char32_t unit, std::string& utf8) {
  if (high_surrogate_) {
    const char32_t high = *high_surrogate_;
    high_surrogate_.reset();
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      append_utf8(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00), utf8);
      return;
    }
    utf8 += '\xFF';
  }
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    high_surrogate_ = unit;
  } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
    utf8 += '\xFF';
  } else {
    append_utf8(unit, utf8);
  }
}

}  // namespace adagious::importer
