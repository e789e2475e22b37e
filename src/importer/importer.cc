#include "importer/importer.h"

#include <algorithm>
#include <utility>

#include "console/printable.h"
#include "display/display_facts.h"
#include "importer/clean_quote.h"
#include "importer/code_page.h"
#include "importer/quote_queue.h"
#include "importer/text_bytes.h"
#include "rules/digest.h"
#include "rules/report.h"

namespace adagious::importer {

namespace {

// How much of an input's start tells what it is (text or not, a fortune
// file or lines), and how much from its first byte above 0x7F tells its
// encoding.
constexpr std::size_t kLookedAt = 65536;
// The raw bytes kept of one line or record: far more than any quote a run
// takes can be made from, so that one endless line cannot fill the memory.
constexpr std::size_t kRawLimit = std::size_t{1} << 20;

bool is_fortune_separator(std::string_view line) {
  return line == "%";
}

std::string counted(std::uint64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

// What is known of the input being read.
struct InputState {
  enum class Stage : std::uint8_t {
    kLooking,     // Its first bytes are gathered to tell what it is.
    kHolding,     // Its bytes from the first above 0x7F are gathered to tell the encoding.
    kFlowing,     // Its lines are taken as they come.
    kPassedOver,  // It is no text.
  };
  std::string name;
  Importer::Taking taking = Importer::Taking::kAsText;
  Stage stage = Stage::kLooking;
  std::string held;
  std::size_t held_from = 0;  // Holding: the bytes of the line in front of those held.
  Encoding encoding = Encoding::kRecognise;  // Until a byte above 0x7F tells it.
  bool big_endian = false;
  std::optional<Utf16Decoder> utf16;
  std::uint8_t high_bits = 0;  // The bytes read or'ed together.
  Layout layout = Layout::kLines;
  // The line being read, and the record (a fortune's lines) being made.
  std::string line;
  bool line_too_long = false;
  bool after_carriage_return = false;
  std::uint64_t lines = 0;
  std::string record;
  bool record_open = false;
  bool record_too_long = false;
  std::uint64_t record_line = 0;
  std::uint64_t records = 0;
};

struct Importer::State : InputState {
  State(const ImportOptions& chosen, QuoteSink& to)
      : options(chosen),
        sink(to),
        findings(chosen.every_line ? SIZE_MAX : rules::Report::kLinesShown) {}

  ImportOptions options;
  QuoteSink& sink;
  rules::Report findings;
  std::string how;  // How each input was read, a line each.
  // The quotes waiting for the repeat table's answers, and the quotes
  // written and dropped.
  QuoteQueue waiting{findings, sink, name};
  std::uint64_t read = 0;
  std::uint64_t skipped = 0;
  std::string decoded;
  Cleaned cleaning;  // The quote being made.
  std::string loosened;

  void begin(std::string_view input, Taking how_taken);
  void look();
  void take(std::string_view bytes);
  void split(std::string_view bytes);
  void split_lines(std::string_view bytes);
  void release_held();
  void end();
  void pass_over(std::string_view why);
  void end_line(std::string_view text, bool too_long);
  void end_record(std::string_view raw, std::uint64_t at_line, bool too_long);
  void drop(std::string_view why, std::uint64_t at_line);
  void finish_waiting() { waiting.finish(); }
  std::string encoding_told() const;
};

void Importer::State::begin(std::string_view input, Taking how_taken) {
  static_cast<InputState&>(*this) = InputState{};
  name = std::string(input);
  taking = how_taken;
  encoding = options.encoding;
  layout = options.layout == Layout::kRecognise ? Layout::kLines : options.layout;
  if (taking == Taking::kAsQuoteFile) {
    encoding = Encoding::kCodePage437;
    layout = Layout::kLines;
  }
}

// Tells from the first bytes whether the input is text, its byte-order
// mark or UTF-16 NULs, and whether it is a fortune file; then takes them.
void Importer::State::look() {
  stage = Stage::kFlowing;
  std::string first = std::move(held);
  held.clear();
  std::string_view text = first;
  if (taking == Taking::kAsText) {
    const Sniffed sniffed = sniff(text);
    if (sniffed.kind == Sniffed::Kind::kBinary && options.encoding != Encoding::kUtf16) {
      pass_over("is binary");
      return;
    }
    if (sniffed.kind == Sniffed::Kind::kFortuneIndex) {
      pass_over("is a fortune index (made by strfile), not the fortunes");
      return;
    }
    if (encoding == Encoding::kRecognise || encoding == sniffed.encoding) {
      encoding = sniffed.encoding;
      text.remove_prefix(sniffed.mark);
    }
    big_endian = sniffed.big_endian;
    if (encoding == Encoding::kUtf16 && sniffed.mark == 0 && options.big_endian) {
      big_endian = *options.big_endian;
    } else if (encoding == Encoding::kUtf16 && sniffed.order_undecided) {
      findings.warn(name,
                    "reads as well as UTF-16 BE as UTF-16 LE: read as UTF-16 LE; "
                    "--from utf-16be reads it so",
                    0);
    }
    if (encoding == Encoding::kUtf16) {
      utf16.emplace(big_endian);
    }
  }
  if (options.layout == Layout::kRecognise && taking == Taking::kAsText) {
    const std::string_view looked = text.substr(0, kLookedAt);
    if (utf16) {
      std::string as_utf8;
      Utf16Decoder(big_endian).decode(looked, as_utf8);
      layout = holds_separator(as_utf8) ? Layout::kFortune : Layout::kLines;
    } else {
      layout = holds_separator(looked) ? Layout::kFortune : Layout::kLines;
    }
  }
  take(text);
}

void Importer::State::take(std::string_view bytes) {
  if (!utf16) {
    split(bytes);
    return;
  }
  decoded.clear();
  utf16->decode(bytes, decoded);
  split(decoded);
}

// Takes the lines of bytes; while the encoding is still to be told, only
// up to the first byte above 0x7F, from which the bytes are held until
// enough of them tell it.
void Importer::State::split(std::string_view bytes) {
  if (encoding == Encoding::kRecognise) {
    if (const std::size_t before = first_high_byte(bytes); before != bytes.size()) {
      // The bytes in front of it on its line tell too.
      std::string context = line.substr(line.size() - std::min<std::size_t>(line.size(), 8));
      context +=
          bytes.substr(before - std::min<std::size_t>(before, 8), std::min<std::size_t>(before, 8));
      if (const std::size_t end = context.find_last_of("\r\n"); end != std::string::npos) {
        context.erase(0, end + 1);
      }
      split_lines(bytes.substr(0, before));
      stage = Stage::kHolding;
      held_from = context.size();
      held = std::move(context);
      held.append(bytes.substr(before));
      if (held.size() - held_from >= kLookedAt) {
        release_held();
      }
      return;
    }
  }
  split_lines(bytes);
}

void Importer::State::release_held() {
  finish_waiting();  // Its findings come before those of what is held.
  const Told told = tell_encoding(held);
  encoding = told.encoding;
  if (!told.sure) {
    findings.warn(name,
                  "reads as well in code page 437 as in Windows-1252: read as code page 437; "
                  "--from windows-1252 reads it so",
                  0);
  }
  stage = Stage::kFlowing;
  std::string bytes = std::move(held);
  held.clear();
  split_lines(std::string_view(bytes).substr(held_from));
  held_from = 0;
}

void Importer::State::split_lines(std::string_view bytes) {
  if ((high_bits & 0x80) == 0 && first_high_byte(bytes) != bytes.size()) {
    high_bits |= 0x80;
  }
  std::size_t at = 0;
  if (after_carriage_return && !bytes.empty()) {
    after_carriage_return = false;
    at = bytes[0] == '\n' ? 1 : 0;
  }
  while (at < bytes.size()) {
    const std::size_t end = line_end(bytes, at);
    const std::string_view piece = bytes.substr(at, end - at);
    if (end == bytes.size()) {
      // The line goes on in the next bytes.
      if (line.size() + piece.size() > kRawLimit) {
        line_too_long = true;
      } else {
        line.append(piece);
      }
      break;
    }
    if (line.empty() && !line_too_long) {
      end_line(piece, piece.size() > kRawLimit);
    } else {
      if (line.size() + piece.size() > kRawLimit) {
        line_too_long = true;
      } else {
        line.append(piece);
      }
      end_line(line, line_too_long);
      line.clear();
      line_too_long = false;
    }
    at = end + 1;
    if (bytes[end] == '\r') {
      if (at == bytes.size()) {
        after_carriage_return = true;
      } else if (bytes[at] == '\n') {
        ++at;
      }
    }
  }
}

void Importer::State::end() {
  if (stage == Stage::kLooking) {
    look();
  }
  if (stage == Stage::kHolding) {
    release_held();
  }
  if (stage == Stage::kPassedOver) {
    return;
  }
  if (utf16) {
    decoded.clear();
    utf16->finish(decoded);
    split(decoded);
    if (stage == Stage::kHolding) {
      release_held();
    }
  }
  if (!line.empty() || line_too_long) {
    end_line(line, line_too_long);
    line.clear();
  }
  if (record_open) {
    end_record(record, record_line, record_too_long);
    record_open = false;
  }
  finish_waiting();
  if (taking == Taking::kAsQuoteFile) {
    how += console::printable_name(name, options.names) +
           ": added to: " + counted(records, "quote", "quotes") + " kept as they stand\n";
  } else {
    how += console::printable_name(name, options.names) + ": read as " +
           (layout == Layout::kFortune ? "a fortune file" : "one quote a line") + " in " +
           encoding_told() + ", " + counted(records, "quote", "quotes") + "\n";
  }
}

std::string Importer::State::encoding_told() const {
  if (utf16) {
    return big_endian ? "UTF-16 BE" : "UTF-16 LE";
  }
  if ((high_bits & 0x80) == 0) {
    return "ASCII";
  }
  return std::string(encoding_name(encoding));
}

void Importer::State::pass_over(std::string_view why) {
  finish_waiting();
  stage = Stage::kPassedOver;
  held.clear();
  findings.warn(name, "skipped: " + std::string(why), 0);
  ++skipped;
}

void Importer::State::end_line(std::string_view text, bool too_long) {
  const std::uint64_t number = ++lines;
  if (layout == Layout::kLines) {
    end_record(text, number, too_long);
    return;
  }
  // A fortune's lines are joined by blanks; an attribution line ("\t\t--
  // Author") joins as " -- Author" once blanks are squeezed.
  if (!too_long && is_fortune_separator(text)) {
    if (record_open) {
      end_record(record, record_line, record_too_long);
      record_open = false;
    }
    return;
  }
  if (!record_open) {
    record_open = true;
    record_line = number;
    record_too_long = too_long;
    record.assign(text.substr(0, kRawLimit));
    return;
  }
  if (too_long || record.size() + 1 + text.size() > kRawLimit) {
    record_too_long = true;
  } else {
    record += ' ';
    record += text;
  }
}

void Importer::State::drop(std::string_view why, std::uint64_t at_line) {
  waiting.add_drop(at_line, why);
}

void Importer::State::end_record(std::string_view raw, std::uint64_t at_line, bool too_long) {
  ++records;
  ++read;
  if (taking == Taking::kAsQuoteFile) {
    waiting.add_as_it_stands(at_line, raw, rules::digest_line(raw, loosened));
    return;
  }
  if (too_long) {
    drop("is longer than the 32,766 bytes a run takes", at_line);
    return;
  }
  clean_quote(raw, {encoding, layout == Layout::kFortune, options.keep_codes}, cleaning);
  const std::string& text = cleaning.text;
  if (cleaning.malformed) {
    drop("holds bytes that are not " + std::string(encoding_name(encoding)), at_line);
    return;
  }
  if (cleaning.lacking) {
    drop("holds " + why_lacking(*cleaning.lacking), at_line);
    return;
  }
  if (text.empty()) {
    drop("is empty", at_line);
    return;
  }
  if (text.size() > display::kLongestQuote) {
    drop("is longer than the 32,766 bytes a run takes", at_line);
    return;
  }
  if (options.max_width) {
    if (const std::size_t width = display::framed_width(text); width > *options.max_width) {
      drop("is wider than " + std::to_string(*options.max_width) + " columns once framed", at_line);
      return;
    }
  }
  waiting.add_quote(at_line, text, rules::digest_line(text, loosened), cleaning.controls_dropped,
                    cleaning.codes_dropped);
}

Importer::Importer(const ImportOptions& options, QuoteSink& sink)
    : state_(std::make_unique<State>(options, sink)) {}

Importer::~Importer() = default;

void Importer::begin(std::string_view name, Taking taking) {
  state_->begin(name, taking);
}

bool Importer::feed(std::string_view bytes) {
  State& state = *state_;
  switch (state.stage) {
    case State::Stage::kPassedOver:
      return false;
    case State::Stage::kLooking:
      state.held.append(bytes);
      if (state.held.size() >= kLookedAt) {
        state.look();
      }
      break;
    case State::Stage::kHolding:
      state.held.append(bytes);
      if (state.held.size() - state.held_from >= kLookedAt) {
        state.release_held();
      }
      break;
    case State::Stage::kFlowing:
      state.take(bytes);
      break;
  }
  return state.stage != State::Stage::kPassedOver;
}

void Importer::end() {
  state_->end();
}

void Importer::expect(std::uint64_t more) {
  state_->waiting.expect(more);
}

void Importer::skip(std::string_view name, std::string_view why) {
  state_->finish_waiting();
  state_->findings.warn(name, "skipped: " + std::string(why), 0);
  ++state_->skipped;
}

std::uint64_t Importer::written() const {
  return state_->waiting.written();
}

std::uint64_t Importer::dropped() const {
  return state_->waiting.dropped();
}

std::uint64_t Importer::skipped() const {
  return state_->skipped;
}

std::string Importer::report(std::string_view where) const {
  const State& state = *state_;
  std::string text = state.how + state.findings.text(state.waiting.written(), state.options.names) +
                     "read " + counted(state.read, "quote", "quotes") + ", wrote " +
                     std::to_string(state.waiting.written());
  if (!where.empty()) {
    text += " to " + console::printable_name(where, state.options.names);
  }
  text += ", dropped " + std::to_string(state.waiting.dropped());
  if (state.skipped != 0) {
    text += ", skipped " + counted(state.skipped, "input", "inputs");
  }
  return text + "\n";
}

}  // namespace adagious::importer
