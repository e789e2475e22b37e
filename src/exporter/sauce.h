#pragma once

#include <cstddef>
#include <string>

#include "exporter/formats.h"

namespace adagious::exporter {

// The end of an ANSI file that tells SAUCE readers what it holds: a Ctrl-Z,
// then the 128-byte record of version 00: the texts padded with blanks, the
// file's size before the Ctrl-Z, character data of type ANSi, 80 columns
// and `lines` lines, the iCE flag, and the IBM VGA font.
std::string sauce_record(const Sauce& sauce, std::size_t file_size, std::size_t lines, bool ice);

}  // namespace adagious::exporter
