#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/printable.h"
#include "importer/encodings.h"

namespace adagious::importer {

// How the quotes stand in a text: one a line, or as in a fortune file,
// records of any number of lines parted by lines holding only a '%'.
enum class Layout { kRecognise, kLines, kFortune };

struct ImportOptions {
  Layout layout = Layout::kRecognise;
  Encoding encoding = Encoding::kRecognise;
  // UTF-16 without a byte-order mark: whether its high byte comes first,
  // as --from utf-16be and utf-16le tell; else the code units tell.
  std::optional<bool> big_endian;
  // Quotes wider than this once framed are dropped; wider than 80 they are
  // only told.
  std::optional<std::size_t> max_width;
  bool every_line = false;     // Tell every line of a kind, not the first few.
  bool keep_codes = false;     // Leave the display codes of the text live.
  console::NameShowing names;  // How the report shows the names of the files.
};

// Where the quotes kept go, each as soon as it is made.
class QuoteSink {
 public:
  virtual ~QuoteSink() = default;
  virtual void take(std::string_view quote) = 0;
  // Waits until what was taken is stored, where that goes on beside the
  // import: before the host opens or closes a file.
  virtual void settle() {}
};

// Turns texts, each handed over in pieces of any size, into quotes a run
// takes: each line (or fortune record) one quote of code page 437 with no
// control byte, blanks for tabs, no display code (unless kept), no empty
// quote and no exact repeat (the first is kept), none longer than a run
// takes, and none with a character the code page has no stand-in for. An
// input whose first bytes show it is no text is passed over. Memory stays
// a small constant an input, the quotes waiting for the repeat table (two
// batches of at most 1 MiB) and the table, 5 to 8 bytes a quote kept.
class Importer {
 public:
  Importer(const ImportOptions& options, QuoteSink& sink);
  ~Importer();
  Importer(const Importer&) = delete;
  Importer& operator=(const Importer&) = delete;

  // How an input's lines are taken.
  enum class Taking : std::uint8_t {
    kAsText,       // By the options: recognised, cleaned and told.
    kAsQuoteFile,  // As a quote file holds them, each kept as it stands.
  };
  // Starts the next input, told by `name`.
  void begin(std::string_view name, Taking taking = Taking::kAsText);
  // The input's next bytes. False once the rest of the input is not
  // wanted: it was found to be no text.
  bool feed(std::string_view bytes);
  // Ends the input.
  void end();
  // How many more quotes the input will likely give, as what is left of it
  // foretells: the repeat table grows by that.
  void expect(std::uint64_t more);
  // An input passed over unread, and why ("is a directory").
  void skip(std::string_view name, std::string_view why);

  std::uint64_t written() const;
  // Quotes dropped and inputs passed over.
  std::uint64_t dropped() const;
  std::uint64_t skipped() const;
  // What was read and done, line by line: how each input was read, the
  // findings by kind, and a summary naming where the quotes went.
  std::string report(std::string_view where) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// One text to take quotes from, and the name it is told by.
struct Source {
  std::string name;
  std::string bytes;
};

struct Imported {
  std::vector<std::string> quotes;  // Code page 437, one quote each.
  std::string report;               // What was read and done, line by line.
  std::size_t dropped = 0;          // Quotes dropped and inputs passed over.
};

// The Importer over texts in memory, each handed over in pieces of `piece`
// bytes.
Imported import_quotes(const std::vector<Source>& sources, const ImportOptions& options,
                       std::size_t piece = SIZE_MAX);

}  // namespace adagious::importer
