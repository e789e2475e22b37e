#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace adagious::testkit {

// Reads lines out of `data` one byte at a time, the plain way, as a yardstick
// for the real reader: every line up to the end of the file, and the error
// number (5) met on the way, or 0. A file whose bytes in front of its first
// Ctrl-Z hold an LF and no CR reads as the same file with each LF a CR.
struct ReferenceLines {
  std::vector<std::string> lines;
  int error = 0;
};

inline ReferenceLines reference_lines(std::string_view given) {
  const std::string_view before_ctrl_z = given.substr(0, given.find('\x1A'));
  std::string translated(given);
  if (before_ctrl_z.find('\n') != std::string_view::npos &&
      before_ctrl_z.find('\r') == std::string_view::npos) {
    for (char& byte : translated) {
      byte = byte == '\n' ? '\r' : byte;
    }
  }
  const std::string_view data = translated;
  ReferenceLines result;
  std::size_t at = 0;
  const auto at_end = [&] { return at >= data.size() || data[at] == '\x1A'; };
  while (!at_end()) {
    std::string line;
    std::size_t taken = 0;  // Bytes of the line, dropped NULs counted.
    bool after_line_feed = false;
    while (!at_end()) {
      const char byte = data[at++];
      if (byte == '\r' && !after_line_feed) {
        if (!at_end() && data[at] == '\n') {
          ++at;
        }
        break;
      }
      if (++taken >= 32767) {
        result.error = 5;
        return result;
      }
      if (byte == '\0') {
        after_line_feed = false;
        continue;
      }
      line += byte;
      after_line_feed = byte == '\n';
    }
    result.lines.push_back(std::move(line));
  }
  return result;
}

}  // namespace adagious::testkit
