#pragma once

#include <string>
#include <string_view>

namespace adagious::console {

// Bytes from a file or a name as a line for a terminal may show them: code
// page 437 as UTF-8 glyphs, control bytes (below 0x20, and DEL) as \xNN, so
// that no byte of them acts on the terminal: no escape sequence, no C1
// control, no bell. Every text the program prints that holds such bytes
// goes through here.
std::string printable(std::string_view bytes);

}  // namespace adagious::console
