#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace adagious::bulletin {

// The columns of quote text on one framed line of a wrapped quote: a
// caller's 80 less the frame's three.
constexpr std::size_t kWrappedColumns = 77;

// A quote too wide for a caller's screen once framed, as several framed
// lines of at most 80 columns: the first opens the frame (" '"), the ones
// after it start two blanks in, under the first's text, and the last closes
// it ("'"). Lines break at blanks, which the break takes; a word wider than
// a line is cut. An attribution at the end (" -- Author", as a fortune
// import writes it) goes on a line of its own, right-aligned against the
// closing mark. Display codes take no columns, and a quote's colours go on
// over the breaks. A quote that fits in 80 columns framed is the one line
// the bulletin always had.
std::vector<std::string> wrapped_quote_lines(std::string_view quote);

}  // namespace adagious::bulletin
