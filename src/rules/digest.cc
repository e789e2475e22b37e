#include "rules/digest.h"

#include <bit>
#include <cstring>
#include <tuple>
#include <utility>

#include "scan/byte_scan.h"
#include "textfile/ascii.h"

namespace adagious::rules {

namespace {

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

std::uint64_t hash_bytes(std::string_view text) {
  Hash hash(text.size());
  for (std::size_t at = 0; at < text.size(); at += 8) {
    hash.add(load_word(text, at));
  }
  return hash.value();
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

}  // namespace

// A plain line with no blank in front and no two blanks together loosens to
// itself upper-cased, less a blank at the end, so the classifying pass has
// made it already.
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

}  // namespace adagious::rules
