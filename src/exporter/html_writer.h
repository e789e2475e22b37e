#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "exporter/writer.h"

namespace adagious::exporter {

// A page of its own that a browser draws as the caller's screen: rows one
// cell high, the block glyphs drawn as the cell's colours so that stacked
// blocks meet, a background of 8-F blinking (unless the reader asks for
// less motion) or, with `ice`, bright. The page's head takes the background
// of the last clear screen: given how many the lines hold, the writer writes
// the head at that one and the rows after it as they come (those before it
// are blanked on the caller's screen, so none of them shows); without, it
// holds the rows since the last clear screen and writes all at the end.
std::unique_ptr<Writer> html_writer(bool ice, std::string title,
                                    std::optional<std::size_t> clear_screens);

}  // namespace adagious::exporter
