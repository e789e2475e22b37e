#include "importer/quote_queue.h"

#include <utility>

#include "rules/text_rules.h"

namespace adagious::importer {

namespace {

// The quotes handed to the repeat finder at a time, and the most bytes of
// them held meanwhile (two batches are held: one asked, one filling).
constexpr std::size_t kBatchQuotes = 4096;
constexpr std::size_t kBatchBytes = std::size_t{1} << 20;

}  // namespace

QuoteQueue::Entry& QuoteQueue::Batch::add(Kind kind, std::uint64_t line, std::string_view text) {
  texts += text;
  Entry& entry = entries.emplace_back();
  entry.kind = kind;
  entry.line = line;
  entry.text_end = texts.size();
  return entry;
}

std::string_view QuoteQueue::Batch::text(std::size_t entry) const {
  const std::size_t start = entry == 0 ? 0 : entries[entry - 1].text_end;
  return std::string_view(texts).substr(start, entries[entry].text_end - start);
}

void QuoteQueue::Batch::clear() {
  entries.clear();
  texts.clear();
  keys.clear();
}

void QuoteQueue::add_quote(std::uint64_t line, std::string_view text, const rules::Digest& digest,
                           bool controls_dropped, bool codes_dropped) {
  add_keyed(Kind::kQuote, line, text, digest, controls_dropped, codes_dropped);
}

void QuoteQueue::add_as_it_stands(std::uint64_t line, std::string_view text,
                                  const rules::Digest& digest) {
  add_keyed(Kind::kAsItStands, line, text, digest, false, false);
}

void QuoteQueue::add_drop(std::uint64_t line, std::string_view why) {
  if (filling_.entries.empty() && asked_.entries.empty()) {
    findings_.warn(input_, "dropped: " + std::string(why), line);
    ++dropped_;
    return;
  }
  // The findings of the quotes in front of it come first.
  filling_.add(Kind::kDropped, line, why);
}

// A batch full goes to the finder, once the one before is told.
void QuoteQueue::add_keyed(Kind kind, std::uint64_t line, std::string_view text,
                           const rules::Digest& digest, bool controls_dropped, bool codes_dropped) {
  Entry& entry = filling_.add(kind, line, text);
  entry.controls_dropped = controls_dropped;
  entry.codes_dropped = codes_dropped;
  entry.plain = digest.plain;
  filling_.keys.push_back({digest.loose, digest.exact});
  if (filling_.keys.size() >= kBatchQuotes || filling_.texts.size() >= kBatchBytes) {
    hand_over();
  }
}

void QuoteQueue::hand_over() {
  if (!asked_.entries.empty()) {
    tell(asked_, finder_.answers());
  }
  finder_.hand_over(filling_.keys, std::exchange(expected_, 0));
  std::swap(filling_, asked_);
  filling_.clear();
}

void QuoteQueue::finish() {
  if (!filling_.keys.empty()) {
    hand_over();
  }
  if (!asked_.entries.empty()) {
    tell(asked_, finder_.answers());
    asked_.clear();
  }
  tell(filling_, {});  // Drops alone, with no quote to wait for.
  filling_.clear();
}

// Each quote of the batch dropped as a repeat, or told and kept, and each
// drop told, in their order.
void QuoteQueue::tell(const Batch& batch, const std::vector<RepeatTable::Found>& answers) {
  std::size_t answered = 0;
  for (std::size_t i = 0; i < batch.entries.size(); ++i) {
    const Entry& entry = batch.entries[i];
    const std::string_view text = batch.text(i);
    if (entry.kind == Kind::kDropped) {
      findings_.warn(input_, "dropped: " + std::string(text), entry.line);
      ++dropped_;
      continue;
    }
    const RepeatTable::Found found = answers[answered++];
    if (entry.kind == Kind::kAsItStands) {
      sink_.take(text);
      ++written_;
      continue;
    }
    tell_quote(entry, text, found);
  }
}

// The rest of a quote made: dropped as a repeat, or told and kept.
void QuoteQueue::tell_quote(const Entry& quote, std::string_view text, RepeatTable::Found found) {
  const std::uint64_t at_line = quote.line;
  if (found == RepeatTable::Found::kExact) {
    findings_.warn(input_, "dropped: repeats an earlier quote", at_line);
    ++dropped_;
    return;
  }
  if (quote.controls_dropped) {
    findings_.warn(input_, "held control bytes, which were left out", at_line);
  }
  if (quote.codes_dropped) {
    findings_.warn(input_, "held display codes, which were left out (--keep-codes keeps them)",
                   at_line);
  }
  if (found == RepeatTable::Found::kLoose) {
    findings_.warn(input_, "repeats an earlier quote but for case and blanks: kept", at_line);
  }
  // What the check would tell of the quote in the file written.
  rules::check_quote(findings_, input_, at_line, text, 0, quote.plain);
  sink_.take(text);
  ++written_;
}

}  // namespace adagious::importer
