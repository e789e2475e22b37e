#include "check/check.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <memory>
#include <span>
#include <system_error>
#include <thread>
#include <tuple>
#include <unordered_set>
#include <utility>

#include "codes/display_codes.h"
#include "config/configuration.h"
#include "console/printable.h"
#include "error/error.h"
#include "platform/resources.h"
#include "quote/quote_pick.h"
#include "scan/byte_scan.h"
#include "textfile/ascii.h"
#include "textfile/file_name.h"

namespace adagious::check {

namespace {

constexpr int kChannel = 1;
constexpr std::size_t kScreenWidth = 80;
// The bulletin frames a quote as " @X03'@X0F" quote "@X03'": three columns.
constexpr std::size_t kQuoteFrame = 3;
// The longest line a run takes is one byte under the reader's limit.
constexpr std::size_t kLongestLine = textfile::LineReader::kLineLimit - 1;
using quote::kCountLimit;
constexpr std::string_view kTooWide =
    "is wider than 80 columns once the codes are left out: a caller's screen wraps it";

bool code_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool continuation(std::uint8_t byte) {
  return byte >= 0x80 && byte <= 0xBF;
}

// The length of a UTF-8 sequence above ASCII starting at `at`, or 0.
std::size_t utf8_sequence(std::string_view text, std::size_t at) {
  const auto lead = static_cast<std::uint8_t>(text[at]);
  const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
  if (length == 0 || at + length > text.size()) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (!continuation(static_cast<std::uint8_t>(text[at + i]))) {
      return 0;
    }
  }
  return length;
}

// A 64-bit hash fed eight bytes at a time, the length first: fast enough
// for a hash per line of a quote file of millions of lines. The words go by
// turns into two chains, so that one word's multiply need not wait for the
// last one's.
class Hash {
 public:
  explicit Hash(std::size_t length) : next_(length * kMultiplier), other_(~next_) {}
  void add(std::uint64_t word) {
    next_ = (next_ ^ word) * kMultiplier;
    next_ ^= next_ >> 29;
    std::swap(next_, other_);
  }
  std::uint64_t value() const {
    const std::uint64_t hash = (next_ ^ std::rotl(other_, 31)) * kMultiplier;
    return hash ^ (hash >> 32);
  }

 private:
  static constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15U;
  std::uint64_t next_;
  std::uint64_t other_;
};

// Eight bytes of `text` from `at`, those past its end zero. A whole word is
// one load; the last few bytes of a line of eight or more are loaded with
// the seven in front of them and shifted down, which needs no call.
std::uint64_t load_word(std::string_view text, std::size_t at) {
  std::uint64_t word = 0;
  const std::size_t count = text.size() - at;
  if (count >= 8) {
    std::memcpy(&word, text.data() + at, 8);
  } else if (text.size() >= 8) {
    std::memcpy(&word, text.data() + text.size() - 8, 8);
    word >>= 8 * (8 - count);
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      word |= std::uint64_t{static_cast<std::uint8_t>(text[at + i])} << (8 * i);
    }
  }
  return word;
}

std::uint64_t hash_bytes(std::string_view text) {
  Hash hash(text.size());
  for (std::size_t at = 0; at < text.size(); at += 8) {
    hash.add(load_word(text, at));
  }
  return hash.value();
}

// hash_bytes() of `text`, and of the `loose_size` bytes at `upper`, which
// the caller may read up to 8 bytes past: both at once, so that the one
// hash's multiplies need not wait for the other's.
std::pair<std::uint64_t, std::uint64_t> hash_both(std::string_view text, const char* upper,
                                                  std::size_t loose_size) {
  Hash exact(text.size());
  Hash loose(loose_size);
  std::size_t at = 0;
  for (; at + 8 <= loose_size; at += 8) {
    std::uint64_t word = 0;
    std::uint64_t upper_word = 0;
    std::memcpy(&word, text.data() + at, 8);
    std::memcpy(&upper_word, upper + at, 8);
    exact.add(word);
    loose.add(upper_word);
  }
  if (at < loose_size) {
    std::uint64_t upper_word = 0;
    std::memcpy(&upper_word, upper + at, 8);
    loose.add(upper_word & ((std::uint64_t{1} << (8 * (loose_size - at))) - 1));
  }
  for (; at < text.size(); at += 8) {
    exact.add(load_word(text, at));
  }
  return {exact.value(), loose.value()};
}

// A quote with case and runs of blanks left out of account: upper-cased,
// each run of blanks one blank, none at either end.
void loosen(std::string_view text, std::string& out) {
  out.resize(text.size());
  char* const begin = out.data();
  char* at = begin;
  bool after_blank = true;  // Blanks in front are dropped.
  // Selects, not branches: where the words break is data.
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\t';
    *at = blank ? ' ' : textfile::upper_ascii(c);
    at += blank ? (after_blank ? 0 : 1) : 1;
    after_blank = blank;
  }
  if (at != begin && at[-1] == ' ') {
    --at;
  }
  out.resize(static_cast<std::size_t>(at - begin));
}

// What a check needs of a line for its width and its repeats.
struct Digest {
  std::uint64_t exact = 0;  // hash_bytes() of the line.
  // hash_bytes() of the loosened line.
  std::uint64_t loose = 0;
  // No byte below 0x20 or above 0x7F and no '@': only the width to tell.
  bool plain = true;
};

// Digests a line; `upper` is room for it upper-cased. A plain line with no
// blank in front and no two blanks together loosens to itself upper-cased,
// less a blank at the end, so the classifying pass has made it already.
Digest digest_line(std::string_view text, std::string& upper, std::string& loosened) {
  const auto* const bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  upper.resize(text.size() + scan::kTextSlack);
  const scan::TextBytes classes =
      scan::classify_text(bytes, text.size(), reinterpret_cast<std::uint8_t*>(upper.data()));
  Digest digest;
  digest.plain = !classes.special;
  if (digest.plain && !classes.leading_blank && !classes.doubled_blank) {
    std::tie(digest.exact, digest.loose) =
        hash_both(text, upper.data(), text.size() - (text.ends_with(' ') ? 1 : 0));
  } else {
    digest.exact = hash_bytes(text);
    loosen(text, loosened);
    digest.loose = hash_bytes(loosened);
  }
  return digest;
}

// Values a line, in line order, kept in blocks of memory of their own so
// that a growing list never moves what it holds: no copy, and no memory
// touched twice. Lists join without a copy too: the blocks of the one go
// after those of the other. Every list has blocks of the same number of
// values, so two lists filled side by side are walked side by side.
template <typename T>
class LineList {
 public:
  static constexpr std::size_t kBlockSize = std::size_t{1} << 18;

  void push_back(T value) {
    if (blocks_.empty() || blocks_.back().size == kBlockSize) {
      blocks_.push_back({platform::LargeMemory(kBlockSize * sizeof(T)), 0});
    }
    Block& last = blocks_.back();
    static_cast<T*>(last.memory.data())[last.size++] = value;
    ++size_;
  }
  std::size_t size() const { return size_; }
  // Puts the values of `later` after these.
  void append(LineList&& later) {
    for (Block& block : later.blocks_) {
      blocks_.push_back(std::move(block));
    }
    size_ += later.size_;
    later = LineList{};
  }
  // Drops the values after the first `count`.
  void keep_first(std::size_t count) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
      if (kept + blocks_[i].size >= count) {
        blocks_[i].size = count - kept;
        blocks_.resize(i + 1);
        size_ = std::min(size_, count);
        return;
      }
      kept += blocks_[i].size;
    }
  }
  std::size_t blocks() const { return blocks_.size(); }
  std::span<const T> block(std::size_t i) const {
    return {static_cast<const T*>(blocks_[i].memory.data()), blocks_[i].size};
  }

 private:
  struct Block {
    platform::LargeMemory memory;
    std::size_t size;
  };
  std::vector<Block> blocks_;
  std::size_t size_ = 0;
};

// Runs f(0) to f(count - 1) at once, each on a thread of its own, f(0) on
// this one. Where no more threads are to be had, the rest run here in turn.
// A failure on any of them is raised here once all have ended: the first,
// in the order of f's argument.
template <typename F>
void on_threads(std::size_t count, const F& f) {
  std::vector<std::exception_ptr> failures(count);
  const auto task = [&](std::size_t i) {
    try {
      f(i);
    } catch (...) {
      failures[i] = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> threads;
    threads.reserve(count);
    std::size_t started = 1;
    for (; started < count; ++started) {
      try {
        threads.emplace_back(task, started);
      } catch (const std::system_error&) {
        break;
      } catch (const std::bad_alloc&) {
        break;
      }
    }
    task(0);
    for (; started < count; ++started) {
      task(started);
    }
  }  // The threads end here.
  for (const std::exception_ptr& failure : failures) {
    if (failure) {
      std::rethrow_exception(failure);
    }
  }
}

// Each hash that occurs twice or more in `list`, once. The hashes
// are spread by their top 8 bits into parts, and each part is looked at
// through a table of its own: a part of ten million hashes is small enough
// for its table to stay in the cache, and the parts go to `workers` threads.
std::vector<std::uint64_t> repeated_hashes(const LineList<std::uint64_t>& list,
                                           std::size_t workers) {
  constexpr unsigned kPartBits = 8;
  constexpr std::size_t kParts = std::size_t{1} << kPartBits;
  const auto part_of = [](std::uint64_t hash) {
    return static_cast<std::size_t>(hash >> (64 - kPartBits));
  };
  // Each spreader counts, then spreads, the hashes of a run of blocks.
  const std::size_t spreaders = std::clamp<std::size_t>(list.blocks(), 1, workers);
  const auto blocks_of = [&](std::size_t spreader) {
    return std::pair{list.blocks() * spreader / spreaders,
                     list.blocks() * (spreader + 1) / spreaders};
  };
  std::vector<std::array<std::size_t, kParts>> next(spreaders);
  on_threads(spreaders, [&](std::size_t spreader) {
    next[spreader].fill(0);
    const auto [first, last] = blocks_of(spreader);
    for (std::size_t block = first; block < last; ++block) {
      for (const std::uint64_t hash : list.block(block)) {
        ++next[spreader][part_of(hash)];
      }
    }
  });
  // Where each part starts, and where in it each spreader's hashes go.
  std::vector<std::size_t> starts(kParts + 1);
  for (std::size_t part = 0; part < kParts; ++part) {
    std::size_t at = starts[part];
    for (std::array<std::size_t, kParts>& counts : next) {
      const std::size_t count = counts[part];
      counts[part] = at;
      at += count;
    }
    starts[part + 1] = at;
  }
  const platform::LargeMemory spread_memory(list.size() * sizeof(std::uint64_t));
  auto* const spread = static_cast<std::uint64_t*>(spread_memory.data());
  on_threads(spreaders, [&](std::size_t spreader) {
    const auto [first, last] = blocks_of(spreader);
    for (std::size_t block = first; block < last; ++block) {
      for (const std::uint64_t hash : list.block(block)) {
        spread[next[spreader][part_of(hash)]++] = hash;
      }
    }
  });
  std::vector<std::vector<std::uint64_t>> found(kParts);
  const auto look_at = [&](std::size_t worker) {
    // Open addressing by the low bits; a slot holds a hash and whether it
    // was met again. Zero marks a free slot, so the hash 0 is kept aside.
    std::vector<std::uint64_t> slots;
    std::vector<bool> again;
    for (std::size_t part = worker; part < kParts; part += workers) {
      const std::size_t begin = starts[part];
      const std::size_t end = starts[part + 1];
      const std::size_t mask = std::bit_ceil(std::max<std::size_t>(2 * (end - begin), 16)) - 1;
      slots.assign(mask + 1, 0);
      again.assign(mask + 1, false);
      std::size_t zeros = 0;
      for (std::size_t i = begin; i < end; ++i) {
        const std::uint64_t hash = spread[i];
        if (hash == 0) {
          if (++zeros == 2) {
            found[part].push_back(0);
          }
          continue;
        }
        std::size_t slot = hash & mask;
        while (slots[slot] != 0 && slots[slot] != hash) {
          slot = (slot + 1) & mask;
        }
        if (slots[slot] == 0) {
          slots[slot] = hash;
        } else if (!again[slot]) {
          again[slot] = true;
          found[part].push_back(hash);
        }
      }
    }
  };
  on_threads(std::max<std::size_t>(workers, 1), look_at);
  std::vector<std::uint64_t> repeated;
  for (const std::vector<std::uint64_t>& part : found) {
    repeated.insert(repeated.end(), part.begin(), part.end());
  }
  return repeated;
}

// The lines (from 1) that repeat an earlier quote: as it stands, or but for
// case and blanks; the first few of each in line order, and how many.
struct Repeats {
  Report::Lines exact;
  Report::Lines loose_only;
};

// Finds the repeats from a hash of each loosened line and a tag of each
// line as it stands (the low half of its hash). A line can only repeat
// another as it stands when it does so loosened, so the tags are looked at
// only among the lines whose loosened hash repeats.
Repeats find_repeats(const LineList<std::uint64_t>& loose, const LineList<std::uint32_t>& tags,
                     std::size_t workers) {
  Repeats repeats;
  const std::vector<std::uint64_t> repeated = repeated_hashes(loose, workers);
  if (repeated.empty()) {
    return repeats;
  }
  // For each repeated hash, the tag of its first line; the other tags met
  // with it go into a set, as (index << 32 | tag).
  std::vector<std::uint32_t> first_tag(repeated.size());
  std::vector<bool> seen(repeated.size());
  std::unordered_set<std::uint64_t> other_tags;
  // The index of each repeated hash, by open addressing on its low bits:
  // one probe a line, mostly, however many hashes repeat.
  const std::size_t mask = std::bit_ceil(2 * repeated.size()) - 1;
  std::vector<std::uint32_t> slots(mask + 1);  // Index + 1; 0 is free.
  for (std::size_t index = 0; index < repeated.size(); ++index) {
    std::size_t slot = repeated[index] & mask;
    while (slots[slot] != 0) {
      slot = (slot + 1) & mask;
    }
    slots[slot] = static_cast<std::uint32_t>(index + 1);
  }
  std::uint64_t number = 0;
  for (std::size_t i = 0; i < loose.blocks(); ++i) {
    const std::span<const std::uint64_t> hashes = loose.block(i);
    const std::span<const std::uint32_t> line_tags = tags.block(i);
    for (std::size_t j = 0; j < hashes.size(); ++j) {
      ++number;
      std::size_t slot = hashes[j] & mask;
      while (slots[slot] != 0 && repeated[slots[slot] - 1] != hashes[j]) {
        slot = (slot + 1) & mask;
      }
      if (slots[slot] == 0) {
        continue;
      }
      const std::size_t index = slots[slot] - 1;
      const std::uint32_t tag = line_tags[j];
      if (!seen[index]) {
        seen[index] = true;
        first_tag[index] = tag;
        continue;
      }
      const bool exact =
          tag == first_tag[index] || !other_tags.insert(std::uint64_t{index} << 32 | tag).second;
      (exact ? repeats.exact : repeats.loose_only).add(number);
    }
  }
  return repeats;
}

// Looks at each quote as the reader hands it over.
class QuoteChecker final : public textfile::LineReader::LineVisitor {
 public:
  explicit QuoteChecker(Report& report) : report_(report) {}

  void visit(const textfile::LineReader::LineView& line) override {
    const std::string_view file = quote::kQuoteFile;
    const std::string_view text = line.text;
    const std::uint64_t number = ++quotes_;
    if (line.holds_line_feed) {
      ++with_line_feeds_;
      report_.warn(file,
                   text.find("\n\r") != std::string_view::npos
                       ? "holds LF CR inside the line"
                       : "holds an LF inside the line (a line end saved as LF?)",
                   number);
    }
    if (line.dropped_nuls != 0) {
      report_.warn(file, "holds NUL bytes, which the run leaves out", number);
    }
    if (text.empty()) {
      report_.warn(file, "is empty: an empty quote can be picked", number);
    }
    if (text.size() + line.dropped_nuls >= kLongestLine) {
      report_.warn(file, "is at the 32,766-byte limit", number);
    }
    const Digest digest = digest_line(text, upper_, loosened_);
    if (!digest.plain) {
      check_text(report_, file, number, text, kQuoteFrame);
    } else if (text.size() + kQuoteFrame > kScreenWidth) {
      report_.warn(file, kTooWide, number);
    }
    // Lines past the count limit are never picked, so they are not looked
    // at for repeats: no stretch needs more hashes than that, and the
    // stretches' hashes past it are dropped when they join.
    if (number <= kCountLimit) {
      tags_.push_back(static_cast<std::uint32_t>(digest.exact));
      loose_.push_back(digest.loose);
    }
  }

  std::uint64_t quotes() const { return quotes_; }
  std::uint64_t with_line_feeds() const { return with_line_feeds_; }
  // A hash of the loosened quote and a tag of the quote as it stands: 12
  // bytes a quote, and 8 more while the hashes are spread (about 200 MB for
  // ten million).
  LineList<std::uint64_t>& loose() { return loose_; }
  LineList<std::uint32_t>& tags() { return tags_; }

 private:
  Report& report_;
  std::uint64_t quotes_ = 0;
  std::uint64_t with_line_feeds_ = 0;
  LineList<std::uint64_t> loose_;
  LineList<std::uint32_t> tags_;
  std::string upper_;
  std::string loosened_;
};

// One stretch of the quote file, checked on a thread of its own; its line
// numbers start again at 1.
struct Part {
  Report report;
  QuoteChecker checker{report};
  std::exception_ptr failure;
};

void check_quotes(Report& report, textfile::Channels& files, const Spread& spread,
                  std::uint64_t& quotes) {
  const std::string_view file = quote::kQuoteFile;
  files.open_for_reading(file, kChannel);
  const platform::FileId at_start = files.identify(kChannel);
  // A file cut short or added to meanwhile gives counts of no version of it.
  const auto tell_a_change = [&] {
    if (at_start.regular && files.identify(kChannel) != at_start) {
      report.warn(file, "changed while it was checked: check it again", 0);
    }
  };
  const std::size_t count = files.cut_into_stretches(kChannel, spread.parts, spread.smallest_part);
  std::vector<std::unique_ptr<Part>> parts;
  for (std::size_t i = 0; i < count; ++i) {
    parts.push_back(std::make_unique<Part>());
  }
  const auto check_part = [&](std::size_t i) {
    try {
      files.visit_stretch(kChannel, i, parts[i]->checker);
    } catch (...) {
      parts[i]->failure = std::current_exception();
    }
  };
  on_threads(count, check_part);
  // The parts in file order, up to the one whose stretch the file ends in:
  // at a Ctrl-Z or at a line a run fails on.
  LineList<std::uint64_t> loose;
  LineList<std::uint32_t> tags;
  std::uint64_t with_line_feeds = 0;
  bool ended_by_ctrl_z = false;
  quotes = 0;
  for (std::size_t i = 0; i < count && !ended_by_ctrl_z; ++i) {
    Part& part = *parts[i];
    report.append(part.report, quotes);
    quotes += part.checker.quotes();
    with_line_feeds += part.checker.with_line_feeds();
    loose.append(std::move(part.checker.loose()));
    tags.append(std::move(part.checker.tags()));
    if (part.failure) {
      try {
        std::rethrow_exception(part.failure);
      } catch (const error::RunError& failure) {
        if (failure.number != error::ErrorNumber::kIllegalFunctionCall) {
          throw;
        }
      }
      report.fail(file, "32,767 bytes or more: a run fails with error 5", quotes + 1, 5);
      tell_a_change();
      files.close(kChannel);
      return;
    }
    ended_by_ctrl_z = files.stretch_ended_by_ctrl_z(kChannel, i);
  }
  parts.clear();
  if (ended_by_ctrl_z) {
    report.warn(file, "a Ctrl-Z ends the file here: nothing after it is ever read", quotes + 1);
  }
  tell_a_change();
  files.close(kChannel);
  if (quotes != 0 && with_line_feeds == quotes) {
    report.warn(file, "looks saved with LF line ends: convert it with unix2dos", 0);
  }
  if (quotes == 0) {
    report.fail(file, "holds no quote: a run fails with error 62", 0, 62);
  }
  if (quotes > kCountLimit) {
    report.warn(file, "has more than 16,777,216 quotes: the lines after that are never picked",
                kCountLimit + 1);
  }
  // Lines past the count limit are never picked, so they are not looked at
  // for repeats.
  loose.keep_first(kCountLimit);
  tags.keep_first(kCountLimit);
  const Repeats repeats = find_repeats(loose, tags, spread.parts);
  report.warn(file, "repeats an earlier quote", repeats.exact);
  report.warn(file, "repeats an earlier quote but for case and blanks", repeats.loose_only);
}

// The bulletin path as a run would write it, without writing.
void check_bulletin_path(Report& report, platform::FileSystem& file_system,
                         const std::string& path) {
  const std::string file = "bulletin path " + path;
  std::string host_path;
  try {
    const textfile::DosName name = textfile::parse_file_name(path, file_system);
    host_path = textfile::find_host_path(name, textfile::Purpose::kWriting, file_system);
  } catch (const error::RunError& failure) {
    const int number = static_cast<int>(failure.number);
    report.fail(file,
                "a run fails with error " + std::to_string(number) + " (" +
                    std::string(error::error_message(failure.number)) + ")",
                0, number);
    return;
  }
  // Parts the eight-plus-three rule shortens without a word.
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\' || path[i] == '/') {
      const std::string_view part = std::string_view(path).substr(start, i - start);
      const std::optional<std::string> shaped = textfile::short_form(part);
      if (!part.empty() && part != "." && part != ".." && part.find(':') == std::string::npos &&
          shaped && *shaped != part) {
        report.warn(file, std::string(part) + " is written as " + *shaped, 0);
      }
      start = i + 1;
    }
  }
  const platform::FileId target = file_system.identify_path(host_path);
  for (const std::string_view input : {config::kConfigurationFile, quote::kQuoteFile}) {
    try {
      const textfile::DosName name = textfile::parse_file_name(input, file_system);
      const platform::FileId id = file_system.identify_path(
          textfile::find_host_path(name, textfile::Purpose::kReading, file_system));
      if (target.same_file(id)) {
        report.fail(file, "names " + std::string(input) + ": a run fails with error 75", 0, 75);
        return;
      }
    } catch (const error::RunError&) {
      // An input that is not there cannot be overwritten.
    }
  }
  const platform::Located located = file_system.locate(host_path);
  if (located.link && located.kind == platform::EntryKind::kMissing) {
    report.fail(file, "is a link to nothing: a run fails with error 75", 0, 75);
    return;
  }
  switch (located.kind) {
    case platform::EntryKind::kDevice:
      report.warn(file, "is a device, not a file: a run writes to the device", 0);
      break;
    case platform::EntryKind::kPipe:
      report.warn(file,
                  "is a FIFO: a run writes to it while a program reads it, else fails with "
                  "error 68",
                  0);
      break;
    case platform::EntryKind::kSocket:
      report.fail(file, "is a socket: a run fails with error 68", 0, 68);
      return;
    default:
      break;
  }
  if (!file_system.writable(host_path)) {
    report.fail(file, "is not writable by this user: a run fails with error 75", 0, 75);
  }
}

}  // namespace

std::vector<Report::Kind>::iterator Report::find(std::string_view file, std::string_view kind) {
  return std::find_if(kinds_.begin(), kinds_.end(),
                      [&](const Kind& k) { return k.file == file && k.kind == kind; });
}

void Report::add(std::string_view file, std::string_view kind, std::uint64_t line, bool failure) {
  auto found = find(file, kind);
  if (found == kinds_.end()) {
    kinds_.push_back({std::string(file), std::string(kind), {}, 0, failure});
    found = kinds_.end() - 1;
  }
  if (found->lines.size() < kLinesShown) {
    found->lines.push_back(line);
  }
  ++found->count;
}

void Report::append(const Report& later, std::uint64_t lines_before) {
  for (const Kind& kind : later.kinds_) {
    for (const std::uint64_t line : kind.lines) {
      add(kind.file, kind.kind, line == 0 ? 0 : lines_before + line, kind.failure);
    }
    // Those not shown are counted only.
    find(kind.file, kind.kind)->count += kind.count - kind.lines.size();
  }
  warnings_ += later.warnings_;
  failures_ += later.failures_;
  if (failure_ == 0) {
    failure_ = later.failure_;
  }
}

void Report::warn(std::string_view file, std::string_view kind, std::uint64_t line) {
  add(file, kind, line, false);
  ++warnings_;
}

void Report::warn(std::string_view file, std::string_view kind, const Lines& lines) {
  for (const std::uint64_t line : lines.first) {
    warn(file, kind, line);
  }
  if (lines.count > lines.first.size()) {
    const std::uint64_t more = lines.count - lines.first.size();
    find(file, kind)->count += more;
    warnings_ += more;
  }
}
void Report::fail(std::string_view file, std::string_view kind, std::uint64_t line, int number) {
  add(file, kind, line, true);
  ++failures_;
  if (failure_ == 0) {
    failure_ = number;
  }
}

std::string Report::text(std::uint64_t quotes) const {
  std::string text;
  for (const Kind& kind : kinds_) {
    // The file's name and the kind may hold bytes of the configuration.
    text += console::printable(kind.file);
    if (kind.lines.front() != 0) {
      text += kind.count == 1 ? ": line " : ": lines ";
      for (std::size_t i = 0; i < kind.lines.size(); ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(kind.lines[i]);
      }
      if (kind.count > kind.lines.size()) {
        text += " and " + std::to_string(kind.count - kind.lines.size()) + " more";
      }
    }
    text += kind.failure ? ": error: " : ": warning: ";
    text += console::printable(kind.kind);
    text += '\n';
  }
  text += std::to_string(quotes) + (quotes == 1 ? " quote; " : " quotes; ");
  text += failures_ == 0 && warnings_ == 0
              ? "nothing found"
              : std::to_string(failures_) + (failures_ == 1 ? " error, " : " errors, ") +
                    std::to_string(warnings_) + (warnings_ == 1 ? " warning" : " warnings");
  text += '\n';
  return text;
}

void check_text(Report& report, std::string_view file, std::uint64_t line, std::string_view text,
                std::size_t frame) {
  std::size_t width = frame;
  bool malformed = false;
  bool unknown = false;
  bool utf8 = false;
  bool controls = false;
  for (std::size_t at = 0; at < text.size();) {
    const std::string_view rest = text.substr(at);
    // The codes the bulletin uses take no column; any other @...@ may show
    // as text on a caller's screen.
    const codes::Code code = codes::code_at(rest);
    if (code.kind != codes::CodeKind::kNone) {
      at += code.length;
      continue;
    }
    if (rest.starts_with("@X")) {
      malformed = true;
    } else if (rest[0] == '@') {
      std::size_t end = 1;
      while (end < rest.size() && code_letter(rest[end])) {
        ++end;
      }
      unknown = unknown || (end > 1 && end < rest.size() && rest[end] == '@');
    }
    const auto byte = static_cast<std::uint8_t>(rest[0]);
    controls = controls || byte == 0x1B || byte == 0x07 || byte == 0x08;
    const std::size_t sequence = utf8_sequence(text, at);
    utf8 = utf8 || sequence != 0;
    ++width;
    ++at;
  }
  if (width > kScreenWidth) {
    report.warn(file, kTooWide, line);
  }
  if (malformed) {
    report.warn(file, "holds a malformed @X code, which a caller sees as text", line);
  }
  if (unknown) {
    report.warn(file, "holds an @...@ code the bulletin does not use: a caller may see it as text",
                line);
  }
  if (utf8) {
    report.warn(file, "looks like UTF-8: a code page 437 screen shows other characters", line);
  }
  if (controls) {
    report.warn(file, "holds ESC, BEL or backspace bytes, which a caller's terminal acts on", line);
  }
}

Spread host_spread() {
  constexpr unsigned kMostParts = 8;
  constexpr std::uint64_t kSmallestPart = std::uint64_t{8} << 20;
  return {std::clamp<std::size_t>(platform::usable_processors(), 1, kMostParts), kSmallestPart};
}

int check_run(platform::Host& host, textfile::Channels& files, const Spread& spread) {
  Report report;
  const config::Configuration configuration = config::read_configuration(files);
  const std::string_view cfg = config::kConfigurationFile;
  const std::string* headers[] = {&configuration.header_1, &configuration.header_2,
                                  &configuration.header_3};
  for (std::uint64_t i = 0; i < 3; ++i) {
    check_text(report, cfg, i + 1, *headers[i], 0);
  }
  std::uint64_t quotes = 0;
  check_quotes(report, files, spread, quotes);
  check_bulletin_path(report, host.file_system, configuration.bulletin_path);
  host.terminal.write_text(report.text(quotes));
  host.terminal.flush();
  if (report.failure() != 0) {
    return report.failure();
  }
  return report.has_warnings() ? 1 : 0;
}

}  // namespace adagious::check
