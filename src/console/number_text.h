#pragma once

#include <cstdint>
#include <string>

namespace adagious::console {

// The text that print number prints: a sign place ("-" or a blank), the
// digits, and one blank. 5 gives " 5 ", -3 gives "-3 ".
std::string number_text(std::int16_t value);
std::string number_text(std::int32_t value);
// Reals keep at most 7 significant digits, rounded half up, in plain form
// while that is exact to 7 digits, else as d.ddddddE+xx: 12345678 gives
// " 1.234568E+07 ", 0.5 gives " .5 ".
std::string number_text(float value);

}  // namespace adagious::console
