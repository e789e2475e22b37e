#pragma once

#include <array>
#include <string_view>

#include "error/error.h"

namespace adagious::errortrap {

// The twelve rows printed under the error line.
extern const std::array<std::string_view, 12> kHelpScreen;

}  // namespace adagious::errortrap
