#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "importer/encodings.h"

namespace adagious::importer {

// A quote in code page 437, and what it took to make it.
struct Cleaned {
  std::string text;
  bool controls_dropped = false;    // Control bytes or terminal sequences left out.
  bool codes_dropped = false;       // Display codes left out.
  std::optional<char32_t> lacking;  // A character with no byte or stand-in.
  bool malformed = false;           // Bytes that are not of the encoding.
  std::string room;                 // Storage the cleaning reuses.
};

struct Cleaning {
  Encoding encoding = Encoding::kCodePage437;  // Of the raw bytes; UTF-16 comes as UTF-8.
  bool squeeze = false;     // Runs of blanks made one, as a fortune's joined lines need.
  bool keep_codes = false;  // Display codes left as they are.
};

// Makes the quote of a record's raw bytes into `cleaned` (whose storage is
// reused): each character its code page 437 byte or stand-in; a tab a
// blank; other control bytes left out, an escape with the whole terminal
// sequence it begins (CSI, and OSC, DCS, SOS, PM and APC up to their end),
// a backspace with the byte before it (the later of an overstrike stays);
// the display codes left out unless kept; no blank at either end.
void clean_quote(std::string_view raw, const Cleaning& cleaning, Cleaned& cleaned);

}  // namespace adagious::importer
