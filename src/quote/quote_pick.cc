#include "quote/quote_pick.h"

#include <cstdint>
#include <string>

#include "error/error.h"

namespace adagious::quote {

namespace {

constexpr int kChannel = 1;

}  // namespace

float count_as_single(std::uint64_t lines) {
  return static_cast<float>(lines < kCountLimit ? lines : kCountLimit);
}

float count_quotes(textfile::Channels& files) {
  files.open_for_reading(kQuoteFile, kChannel);
  const float count = count_as_single(files.count_lines(kChannel));
  files.close(kChannel);
  return count;
}

float pick_from_draw(float draw, float count) {
  // A draw is n / 2^24 for a whole n under 2^24, and the count a whole c up
  // to 2^24: floor(draw * count + 1) is then exactly (n * c >> 24) + 1. The
  // product has at most 48 bits, which a 64-bit integer holds on every host,
  // whatever the width of its floating types. The result, at most 2^24, is
  // exact in a single.
  const auto drawn = static_cast<std::uint64_t>(draw * 16777216.0F);  // Exact: times 2^24.
  const auto lines = static_cast<std::uint64_t>(count);
  return static_cast<float>((drawn * lines >> 24) + 1);
}

std::string read_quote(textfile::Channels& files, float pick) {
  files.open_for_reading(kQuoteFile, kChannel);
  // Reading until the count equals the pick is skipping pick - 1 lines and
  // reading one: the pick is a whole number from 1 to 2^24, exact in a single.
  // The skip seeks through the line index count_quotes() left.
  const auto line = static_cast<std::uint64_t>(pick);
  try {
    files.skip_lines(kChannel, line - 1);
    std::string quote = files.read_line(kChannel);
    files.close(kChannel);
    return quote;
  } catch (error::RunError& failure) {
    // The file ends before the line: an empty one has no quote to pick.
    if (failure.number == error::ErrorNumber::kInputPastEndOfFile && failure.reason.empty()) {
      failure.reason = line == 1 ? "holds no quote: there is no line in it"
                                 : "has fewer than the " + std::to_string(line) +
                                       " lines it had when they were counted";
    }
    throw;
  }
}

}  // namespace adagious::quote
