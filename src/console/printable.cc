#include "console/printable.h"

#include <cstdint>
#include <cstdio>

#include "platform/glyphs.h"

namespace adagious::console {

namespace {

void escape(std::string_view bytes, std::string& out) {
  for (const char c : bytes) {
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<std::uint8_t>(c));
    out += escaped;
  }
}

bool is_control(std::uint8_t byte) {
  return byte < 0x20 || byte == 0x7F;
}

// The length of the UTF-8 character at the start of `bytes` and its code
// point, or 0 when the bytes there are no shortest, well-formed one.
std::size_t utf8_character(std::string_view bytes, char32_t& code_point) {
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  std::size_t length = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1FU;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0FU;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07U;
    least = 0x10000;
  } else {
    return 0;
  }
  if (bytes.size() < length) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(bytes[i]);
    if ((next & 0xC0U) != 0x80) {
      return 0;
    }
    code_point = (code_point << 6U) | (next & 0x3FU);
  }
  const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
  if (code_point < least || code_point > 0x10FFFF || surrogate) {
    return 0;
  }
  return length;
}

// Characters that act on a terminal or on how the line reads: the C1
// controls, and the marks that turn the direction of the text after them.
bool acts_on_terminal(char32_t code_point) {
  return code_point <= 0x9F || (code_point >= 0x202A && code_point <= 0x202E) ||
         (code_point >= 0x2066 && code_point <= 0x2069);
}

}  // namespace

std::string printable(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (is_control(byte)) {
      escape(std::string_view(&c, 1), out);
    } else if (byte >= 0x80) {
      out += platform::glyph_utf8(byte);
    } else {
      out += c;
    }
  }
  return out;
}

NameShowing name_showing(platform::FileSystem& file_system, platform::Terminal& terminal) {
  return {file_system.name_encoding(), terminal.reports_utf8()};
}

std::string printable_name(std::string_view name, NameShowing showing) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const auto byte = static_cast<std::uint8_t>(name[at]);
    if (byte < 0x80 || showing.encoding == platform::NameEncoding::kCodePage437) {
      const std::string_view one = name.substr(at, 1);
      if (is_control(byte) || (byte >= 0x80 && !showing.utf8)) {
        escape(one, out);
      } else {
        out += printable(one);
      }
      ++at;
      continue;
    }
    char32_t code_point = 0;
    const std::size_t length = utf8_character(name.substr(at), code_point);
    if (length == 0) {
      // No UTF-8: a byte of a code page 437 name.
      if (showing.utf8) {
        out += platform::glyph_utf8(byte);
      } else {
        escape(name.substr(at, 1), out);
      }
      ++at;
      continue;
    }
    const std::string_view character = name.substr(at, length);
    if (showing.utf8 && !acts_on_terminal(code_point)) {
      out += character;
    } else {
      escape(character, out);
    }
    at += length;
  }
  return out;
}

}  // namespace adagious::console
