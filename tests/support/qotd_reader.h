#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace adagious::testkit {

// A Quote of the Day client, from the protocol's public rules: a reply is
// text of the ASCII printing characters and blanks, in lines ended by CR LF,
// less than 512 characters in all. `lines` is what the client shows, and
// `fault` the first rule the reply breaks (empty when it keeps them all).
struct QotdReading {
  std::vector<std::string> lines;
  std::string fault;
};

inline QotdReading read_qotd_reply(std::string_view reply) {
  QotdReading reading;
  if (reply.size() >= 512) {
    reading.fault = "512 characters or more";
    return reading;
  }
  std::string line;
  for (std::size_t at = 0; at < reply.size(); ++at) {
    const char c = reply[at];
    if (c == '\r') {
      if (at + 1 == reply.size() || reply[at + 1] != '\n') {
        reading.fault = "a CR not followed by LF";
        return reading;
      }
      reading.lines.push_back(line);
      line.clear();
      ++at;
    } else if (c == '\n') {
      reading.fault = "an LF not after a CR";
      return reading;
    } else if (c < ' ' || c > '~') {
      reading.fault = "a byte that is no printing character: " + std::to_string(c & 0xFF);
      return reading;
    } else {
      line += c;
    }
  }
  if (!line.empty()) {
    reading.fault = "a last line without its CR LF";
  }
  return reading;
}

}  // namespace adagious::testkit
