// Random singles and integers: the number text has its sign place and
// trailing blank, and reads back as the value rounded to 7 digits.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/number_text.h"
#include "fuzz_check.h"

using adagious::fuzzing::check;

// The name and signature libFuzzer calls.
// NOLINTNEXTLINE(readability-identifier-naming)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) {
    return 0;
  }
  std::int32_t integer = 0;
  std::memcpy(&integer, data, sizeof integer);
  const std::string integer_text = adagious::console::number_text(integer);
  check(integer_text.back() == ' ' && (integer_text[0] == ' ' || integer_text[0] == '-'));
  check(std::strtoll(integer_text.c_str(), nullptr, 10) == integer);

  float value = 0;
  std::memcpy(&value, data, sizeof value);
  const std::string text = adagious::console::number_text(value);
  check(text.back() == ' ' && (text[0] == ' ' || text[0] == '-'));
  if (!std::isfinite(value)) {
    return 0;
  }
  check(text.size() <= 15);
  // Put a 0 before a leading point, so strtod reads the body.
  std::string body = text.substr(1, text.size() - 2);
  if (body[0] == '.') {
    body = "0" + body;
  }
  const double shown = std::strtod(body.c_str(), nullptr) * (text[0] == '-' ? -1 : 1);
  const double exact = static_cast<double>(value);
  // Seven significant digits: within half a unit of the seventh digit, plus
  // what the 16-digit cut can add.
  const double tolerance = exact == 0 ? 0 : std::fabs(exact) * 5.000001e-7;
  check(std::fabs(shown - exact) <= tolerance);
  return 0;
}
