#include "display/display_facts.h"

#include "codes/display_codes.h"

namespace adagious::display {

std::size_t display_width(std::string_view text) {
  std::size_t width = 0;
  for (std::size_t at = 0; at < text.size();) {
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
