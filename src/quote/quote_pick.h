#pragma once

#include <string>

#include "quote/generator.h"
#include "textfile/channels.h"

namespace adagious::quote {

constexpr std::string_view kQuoteFile = "ADAGIOUS.DAT";
// 2^24, where the count as a single stops growing: the lines after it are
// never picked.
constexpr std::uint64_t kCountLimit = 16'777'216;

// The running line count as a single. It grows by one per line until
// 16,777,216, where count + 1 rounds back to 16,777,216 (ties to even), so it
// stops growing there.
float count_as_single(std::uint64_t lines);

// First pass: opens ADAGIOUS.DAT on channel 1, counts its lines up to the
// end of the file and closes it. Returns the count as a single. The line
// index the count fills stays in `files`, where the second pass,
// read_quote() on the same Channels, starts from it.
float count_quotes(textfile::Channels& files);

// floor(r * count + 1), exact, stored as a single: a whole number from 1 to
// count (1 when count is 0). With r = 9236419 / 2^24 and a count of 10 it
// gives 6.
// REQUIRES: r a draw (a multiple of 2^-24 in [0, 1)), count a whole number
// from 0 to 2^24.
float pick_from_draw(float draw, float count);

// Second pass: opens ADAGIOUS.DAT again on channel 1, reads up to line
// number `pick` and closes it. Returns that line. Raises kInputPastEndOfFile
// (62) when the file has fewer lines than the pick (an empty file), and the
// text-file errors.
std::string read_quote(textfile::Channels& files, float pick);

}  // namespace adagious::quote
