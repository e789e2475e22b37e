#pragma once

#include <memory>
#include <string>

#include "exporter/writer.h"

namespace adagious::exporter {

// A page of its own that a browser draws as the caller's screen: rows one
// cell high, the block glyphs drawn as the cell's colours so that stacked
// blocks meet, a background of 8-F blinking (unless the reader asks for
// less motion) or, with `ice`, bright.
std::unique_ptr<Writer> html_writer(bool ice, std::string title);

}  // namespace adagious::exporter
