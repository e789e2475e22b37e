#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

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

// The colour the codes leave: the @X digits as one PC text attribute,
// background in bits 7-4 (8-F blinks) and foreground in bits 3-0. A display
// starts in light grey on black.
constexpr std::uint8_t kStartAttribute = 0x07;

// What a caller's terminal does with one stretch of a display line.
enum class RunKind : std::uint8_t {
  kText,         // Shows `text`, code page 437 bytes as they stand.
  kClearScreen,  // Blanks the screen in `attribute` and homes the cursor.
  kPause,        // Waits for a key.
};

struct Run {
  RunKind kind = RunKind::kText;
  std::string_view text;  // kText only; never empty.
  std::uint8_t attribute = kStartAttribute;
};

// One line of a display file as the runs a caller's terminal is sent, in
// order, its line end left out: @X codes set `attribute`, which carries on to
// the next line, and make no run themselves; the silent codes make none;
// anything that is no code, an unknown or malformed one too, is text. The
// texts point into `line`.
std::vector<Run> read_runs(std::string_view line, std::uint8_t& attribute);

}  // namespace adagious::codes
