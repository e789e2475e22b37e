#include "console/printable.h"

#include <cstdint>
#include <cstdio>

#include "platform/glyphs.h"

namespace adagious::console {

std::string printable(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    } else if (byte >= 0x80) {
      out += platform::glyph_utf8(byte);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace adagious::console
