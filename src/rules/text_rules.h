#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rules/report.h"

namespace adagious::rules {

// Checks one line of a display file's text (a header line, or a quote as
// the bulletin frames it, `frame` columns added) for what a caller's screen
// would show wrong: a width over 80 columns once the codes are left out,
// malformed @X codes and @...@ codes the bulletin does not use, UTF-8, and
// control bytes a caller's terminal acts on.
void check_text(Report& report, std::string_view file, std::uint64_t line, std::string_view text,
                std::size_t frame);

// The width rule of check_text() alone, for a line known to hold no code
// and no byte but printable ASCII: `columns` wide on a caller's screen,
// `frame` of them the bulletin's frame.
void check_width(Report& report, std::string_view file, std::uint64_t line, std::size_t columns,
                 std::size_t frame);

// The rules of one quote as the bulletin frames it: at the longest line a
// run takes (its `dropped_nuls` counted), then check_text(), or
// check_width() alone for a quote digest_line() found `plain`. The check
// and the importer both tell a quote's findings so.
void check_quote(Report& report, std::string_view file, std::uint64_t line, std::string_view text,
                 std::size_t dropped_nuls, bool plain);

}  // namespace adagious::rules
