#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "importer/importer.h"
#include "importer/repeat_finder.h"
#include "rules/digest.h"
#include "rules/report.h"

namespace adagious::importer {

// The quotes made and the drops met, in their order, while the repeat
// finder has yet to answer for the quotes: each is told and written only
// once it has, so the report and the file keep the order of the input. A
// batch is out with the finder while the next fills.
class QuoteQueue {
 public:
  // Findings are told to `findings` under the name `input` has when they
  // are told: the queue is finished before an input ends.
  QuoteQueue(rules::Report& findings, QuoteSink& sink, const std::string& input)
      : findings_(findings), sink_(sink), input_(input) {}

  // A quote made, kept unless the table holds it already; the flags say
  // what its cleaning left out.
  void add_quote(std::uint64_t line, std::string_view text, const rules::Digest& digest,
                 bool controls_dropped, bool codes_dropped);
  // A line of a quote file, kept whatever the table says.
  void add_as_it_stands(std::uint64_t line, std::string_view text, const rules::Digest& digest);
  // A drop, told with its reason.
  void add_drop(std::uint64_t line, std::string_view why);
  // What the next batch tells the table to expect (RepeatTable::expect).
  void expect(std::uint64_t more) { expected_ = more; }
  // Tells and writes every quote and drop waiting.
  void finish();

  std::uint64_t written() const { return written_; }
  std::uint64_t dropped() const { return dropped_; }

 private:
  enum class Kind : std::uint8_t { kQuote, kAsItStands, kDropped };
  struct Entry {
    Kind kind = Kind::kQuote;
    std::uint64_t line = 0;
    std::size_t text_end = 0;  // Where its text (a drop: its reason) ends in `texts`.
    bool controls_dropped = false;
    bool codes_dropped = false;
    bool plain = false;  // As rules::Digest tells it.
  };
  struct Batch {
    std::vector<Entry> entries;
    std::string texts;                    // The entries' texts, one after another.
    std::vector<RepeatFinder::Key> keys;  // Of the quotes and lines, in their order.

    Entry& add(Kind kind, std::uint64_t line, std::string_view text);
    std::string_view text(std::size_t entry) const;
    void clear();
  };

  void add_keyed(Kind kind, std::uint64_t line, std::string_view text, const rules::Digest& digest,
                 bool controls_dropped, bool codes_dropped);
  void hand_over();
  void tell(const Batch& batch, const std::vector<RepeatTable::Found>& answers);
  void tell_quote(const Entry& quote, std::string_view text, RepeatTable::Found found);

  rules::Report& findings_;
  QuoteSink& sink_;
  const std::string& input_;
  RepeatFinder finder_;
  Batch filling_;  // Since the last batch went to the finder.
  Batch asked_;    // With the finder, waiting for its answers.
  std::uint64_t expected_ = 0;
  std::uint64_t written_ = 0;
  std::uint64_t dropped_ = 0;
};

}  // namespace adagious::importer
