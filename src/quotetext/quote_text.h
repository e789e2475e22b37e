#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace adagious::quotetext {

// A quote as text beyond the bulletin: what a reader sees of a quote line,
// without its display codes or a frame, as the login message, the shell and
// the quote services show it.

// The text a quote line shows, as code page 437 bytes: its display codes
// left out (@X colours, @CLS@, @PAUSE@ and the silent ones; what is no code
// stays), NUL and 0xFF as blanks, as a PC screen shows them, each run of
// blanks as one and none at either end.
std::string shown_text(std::string_view line);

// `text` in lines of at most `width` bytes, broken at blanks (which the
// break takes); a word longer than a line starts a line and fills lines of
// its own. No line
// for an empty text. REQUIRES: width > 0 and no run of two blanks in `text`.
std::vector<std::string> wrap_words(std::string_view text, std::size_t width);

// How the terminal or file the text goes to shows characters.
enum class CharacterSet {
  kUtf8,   // Each code page 437 byte as its glyph in UTF-8.
  kAscii,  // Each as its printable ASCII stand-in.
};

// Code page 437 bytes in `set`: no control byte comes out.
std::string in_character_set(std::string_view text, CharacterSet set);

// The Quote of the Day reply to one request: the quote in printable ASCII
// stand-ins, in lines of at most kServiceWidth ended by CR LF, at most
// kServiceLimit bytes in all. A quote that does not fit is cut after its
// last word that does, which "..." ends.
constexpr std::size_t kServiceWidth = 72;
constexpr std::size_t kServiceLimit = 511;  // The reply stays under 512.
std::string service_reply(std::string_view line);

}  // namespace adagious::quotetext
