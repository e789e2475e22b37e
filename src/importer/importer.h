#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace adagious::importer {

// How the quotes stand in a text: one a line, or as in a fortune file,
// records of any number of lines parted by lines holding only a '%'.
enum class Layout { kRecognise, kLines, kFortune };
// What the bytes of a text are.
enum class Encoding { kRecognise, kCodePage437, kUtf8 };

struct ImportOptions {
  Layout layout = Layout::kRecognise;
  Encoding encoding = Encoding::kRecognise;
  // Quotes wider than this once framed are dropped; wider than 80 they are
  // only told.
  std::optional<std::size_t> max_width;
  bool every_line = false;  // Tell every line of a kind, not the first few.
};

// One text to take quotes from, and the name it is told by.
struct Source {
  std::string name;
  std::string bytes;
};

struct Imported {
  std::vector<std::string> quotes;  // Code page 437, one quote each.
  std::string report;               // What was read and done, line by line.
  std::size_t dropped = 0;
};

// Turns texts into quotes a run takes: each line (or fortune record) one
// quote of code page 437 with no control byte, blanks for tabs, no empty
// quote and no exact repeat (the first is kept), none longer than the
// 32,766 bytes a run takes, and none with a character the code page has no
// stand-in for.
Imported import_quotes(const std::vector<Source>& sources, const ImportOptions& options);

}  // namespace adagious::importer
