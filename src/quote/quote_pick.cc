#include "quote/quote_pick.h"

#include <cfloat>
#include <cmath>

namespace adagious::quote {

namespace {

static_assert(LDBL_MANT_DIG == 64, "the pick is formed in 64-bit extended precision");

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
  // draw * count needs at most 48 bits and + 1 at most 49, so the extended
  // sum is exact and the floor is the integer (n * c >> 24) + 1.
  const long double sum = static_cast<long double>(draw) * static_cast<long double>(count) + 1.0L;
  return static_cast<float>(std::floor(sum));
}

std::string read_quote(textfile::Channels& files, float pick) {
  files.open_for_reading(kQuoteFile, kChannel);
  // Reading until the count equals the pick is skipping pick - 1 lines and
  // reading one: the pick is a whole number from 1 to 2^24, exact in a single.
  files.skip_lines(kChannel, static_cast<std::uint64_t>(pick) - 1);
  std::string quote = files.read_line(kChannel);
  files.close(kChannel);
  return quote;
}

}  // namespace adagious::quote
