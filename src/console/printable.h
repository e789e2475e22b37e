#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/terminal.h"

namespace adagious::console {

// Bytes from a file or a name as a line for a terminal may show them: code
// page 437 as UTF-8 glyphs, control bytes (below 0x20, and DEL) as \xNN, so
// that no byte of them acts on the terminal: no escape sequence, no C1
// control, no bell. Every text the program prints that holds such bytes
// goes through here.
std::string printable(std::string_view bytes);

// How the names of a host are to be shown: the bytes they are held in, and
// whether the reader of standard error takes UTF-8 (else ASCII only).
struct NameShowing {
  platform::NameEncoding encoding = platform::NameEncoding::kUtf8;
  bool utf8 = true;
};
NameShowing name_showing(platform::FileSystem& file_system, platform::Terminal& terminal);

// A name (a file name, a path, command-line text, or a message that holds
// them) as a line on standard error shows it: each character as it is where
// the reader's character set has it, else each of its bytes as \xNN, as a
// control byte always is. On a host of UTF-8 names, a byte that is no part
// of a UTF-8 character is taken as code page 437, as the configuration's
// names are written; a host of code page 437 names has no other bytes.
std::string printable_name(std::string_view name, NameShowing showing);

}  // namespace adagious::console
