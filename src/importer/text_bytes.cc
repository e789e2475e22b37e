#include "importer/text_bytes.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "scan/byte_scan.h"

namespace adagious::importer {

bool holds_separator(std::string_view text) {
  for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at + 1)) {
    const bool starts = at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r';
    const bool ends = at + 1 == text.size() || text[at + 1] == '\n' || text[at + 1] == '\r';
    if (starts && ends) {
      return true;
    }
  }
  return false;
}

std::size_t line_end(std::string_view bytes, std::size_t at) {
  const auto* const begin = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto* const end = begin + bytes.size();
  // The scan stops at NUL and Ctrl-Z too, which are bytes of a line here.
  for (const std::uint8_t* found = begin + at;; ++found) {
    found = scan::find_line_byte(found, end);
    if (found == end || *found == '\r' || *found == '\n') {
      return static_cast<std::size_t>(found - begin);
    }
  }
}

std::size_t first_high_byte(std::string_view bytes) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080U;
  std::size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + at, 8);
    if ((word & kHighBits) != 0) {
      break;  // The byte is in this word: the bytes one by one find it.
    }
  }
  for (; at < bytes.size(); ++at) {
    if (static_cast<std::uint8_t>(bytes[at]) >= 0x80) {
      return at;
    }
  }
  return bytes.size();
}

}  // namespace adagious::importer
