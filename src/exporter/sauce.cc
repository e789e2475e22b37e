/*
 * Builds the SAUCE trailer by appending its fields in their fixed order. Every field has a set
 * width, so the part after the Ctrl-Z comes to 128 bytes whatever the texts hold.
 */
#include "exporter/sauce.h"

#include <algorithm>
#include <cstdint>

namespace adagious::exporter {

namespace {

void append_padded(std::string& out, std::string_view text, std::size_t size, char pad) {
  // Cuts a text that is too long, which also keeps the subtraction below from wrapping round.
  text = text.substr(0, size);
  out += text;
  out.append(size - text.size(), pad);
}

void append_little_endian(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    // Lowest byte first: 80 in two bytes is 0x50, 0x00.
    out += static_cast<char>(value >> (8 * i) & 0xFF);
  }
}

}  // namespace

std::string sauce_record(const Sauce& sauce, std::size_t file_size, std::size_t lines, bool ice) {
  constexpr std::uint8_t kCharacterData = 1;
  constexpr std::uint8_t kAnsiFile = 1;
  constexpr std::uint8_t kIceColours = 1;  // Flags bit 0: no blink.
  std::string record = "\x1aSAUCE00";
  append_padded(record, sauce.title, kSauceTitleSize, ' ');
  append_padded(record, sauce.author, kSauceNameSize, ' ');
  append_padded(record, sauce.group, kSauceNameSize, ' ');
  append_padded(record, sauce.date, 8, ' ');
  // A size too big for four bytes is held at the maximum instead of wrapping to a small number;
  // the line count below likewise.
  append_little_endian(record, std::min<std::size_t>(file_size, UINT32_MAX), 4);
  record += static_cast<char>(kCharacterData);
  record += static_cast<char>(kAnsiFile);
  append_little_endian(record, 80, 2);
  append_little_endian(record, std::min<std::size_t>(lines, UINT16_MAX), 2);
  append_little_endian(record, 0, 2);
  append_little_endian(record, 0, 2);
  record += '\0';  // No comment block.
  record += static_cast<char>(ice ? kIceColours : 0);
  append_padded(record, "IBM VGA", 22, '\0');
  return record;
}

}  // namespace adagious::exporter
