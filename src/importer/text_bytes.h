#pragma once

#include <cstddef>
#include <string_view>

namespace adagious::importer {

// What the bytes of a text hold, as the splitting into lines and records
// asks it: plain scans over bytes, with no state of their own.

// Whether a text holds a line of only '%', as a fortune file does.
bool holds_separator(std::string_view text);

// Where the line from `at` ends: its CR or LF, or the end of `bytes`. NUL
// and Ctrl-Z are bytes of a line here.
std::size_t line_end(std::string_view bytes, std::size_t at);

// Where the first byte above 0x7F is, or the size of `bytes` if none is:
// a machine word at a time.
std::size_t first_high_byte(std::string_view bytes);

}  // namespace adagious::importer
