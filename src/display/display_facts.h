#pragma once

#include <cstddef>
#include <string_view>

namespace adagious::display {

// What a caller sees of a bulletin, which the bulletin, the check, the
// importer, the preview and the exporter all go by.

// A caller's screen: 80 columns (a longer line wraps).
constexpr std::size_t kCallerColumns = 80;

// The quote's frame on its bulletin line: a blank and a quote mark in front
// and a quote mark after, in colour codes. It takes kQuoteFrameColumns
// columns of a caller's screen.
constexpr std::string_view kQuoteOpen = " @X03'@X0F";
constexpr std::string_view kQuoteClose = "@X03'";
constexpr std::size_t kQuoteFrameColumns = 3;

// The longest quote a run takes, in bytes: a line of the quote file of
// 32,767 bytes or more fails the run.
constexpr std::size_t kLongestQuote = 32766;

// The columns `text` takes on a caller's screen: one a byte, the display
// codes a bulletin uses none.
std::size_t display_width(std::string_view text);

// The columns a quote takes on a caller's screen as the bulletin frames it.
std::size_t framed_width(std::string_view quote);

}  // namespace adagious::display
