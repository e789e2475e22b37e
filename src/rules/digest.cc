#include "rules/digest.h"

#include "scan/text_digest.h"
#include "textfile/ascii.h"

namespace adagious::rules {

namespace {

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

// A line with no blank in front, no two blanks together and no tab loosens
// to itself folded, so the one pass over it has hashed it loosened already:
// its special bytes, if any, are ones loosening leaves as they are (folding
// too: it changes a-z alone), such as the letters above 0x7F of text in
// code page 437.
Digest digest_line(std::string_view text, std::string& loosened) {
  const auto* const bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const scan::TextDigest digest = scan::digest_text(bytes, text.size());
  const scan::TextBytes& classes = digest.classes;
  Digest line{digest.exact, digest.folded, !classes.special};
  if (classes.leading_blank || classes.doubled_blank ||
      (classes.special && text.find('\t') != std::string_view::npos)) {
    loosen(text, loosened);
    line.loose =
        scan::hash_bytes(reinterpret_cast<const std::uint8_t*>(loosened.data()), loosened.size());
  }
  return line;
}

}  // namespace adagious::rules
