#pragma once

#include <string>
#include <vector>

namespace adagious::importer {

// The file a run of the importer writes of `quotes`: CR LF lines.
inline std::string quote_file(const std::vector<std::string>& quotes) {
  std::string file;
  for (const std::string& quote : quotes) {
    file += quote + "\r\n";
  }
  return file;
}

}  // namespace adagious::importer
