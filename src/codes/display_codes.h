#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace adagious::codes {

// The TriBBS display codes a bulletin uses, as a caller's screen takes them.
enum class CodeKind : std::uint8_t {
  kNone,         // No code starts here: text.
  kColour,       // @Xbf: background b, foreground f, two hexadecimal digits.
  kClearScreen,  // @CLS@
  kPause,        // @PAUSE@
  kSilent,       // @MOREOFF@, @MOREON@, @BREAKOFF@, @BREAKON@: nothing shown.
};

struct Code {
  CodeKind kind = CodeKind::kNone;
  std::size_t length = 0;  // Bytes the code takes; 0 for kNone.
  int background = 0;      // For kColour: 0-15 (8-15 blink).
  int foreground = 0;      // For kColour: 0-15.
};

// The code at the start of `text`, if one starts there.
Code code_at(std::string_view text);

}  // namespace adagious::codes
