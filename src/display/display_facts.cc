#include "display/display_facts.h"

#include <algorithm>

#include "codes/display_codes.h"

namespace adagious::display {

std::size_t display_width(std::string_view text) {
  // Every code begins with an '@', so the bytes up to the next one are a
  // column each.
  std::size_t width = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t code_start = std::min(text.find('@', at), text.size());
    width += code_start - at;
    at = code_start;
    if (at == text.size()) {
      break;
    }
    const codes::Code code = codes::code_at(text.substr(at));
    if (code.kind != codes::CodeKind::kNone) {
      at += code.length;
      continue;
    }
    ++width;
    ++at;
  }
  return width;
}

std::size_t framed_width(std::string_view quote) {
  return display_width(quote) + kQuoteFrameColumns;
}

}  // namespace adagious::display
