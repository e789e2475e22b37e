#include "console/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace adagious::console {

namespace {

std::string integer_text(std::int64_t value) {
  const std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  // Built by appending: GCC 12 misreports "literal" + std::string (-Wrestrict).
  std::string text(value < 0 ? "-" : " ");
  text += std::to_string(magnitude);
  text += ' ';
  return text;
}

// The body of a nonzero finite real. Works on the exact decimal expansion of
// the single (glibc prints doubles exactly, and a single widens exactly), so
// that the first 16 significant digits are cut, not rounded.
std::string real_body(float magnitude) {
  char exact[160];
  std::snprintf(exact, sizeof exact, "%.120e", static_cast<double>(magnitude));
  // exact is "d.ddd...de[+-]xx".
  std::string digits;
  const char* cursor = exact;
  for (; *cursor != 'e'; ++cursor) {
    if (*cursor != '.' && digits.size() < 16) {
      digits += *cursor;
    }
  }
  int exponent = std::atoi(cursor + 1);  // Of the first digit.

  // Round half up to 7 significant digits; 9999999|5 carries to 1 and raises
  // the exponent.
  if (digits.size() > 7) {
    const bool round_up = digits[7] >= '5';
    digits.resize(7);
    if (round_up) {
      int i = 6;
      while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') {
        digits[static_cast<std::size_t>(i)] = '0';
        --i;
      }
      if (i < 0) {
        digits.assign(1, '1');
        ++exponent;
      } else {
        ++digits[static_cast<std::size_t>(i)];
      }
    }
  }
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
  }

  // The value is now D x 10^e with D the n digits read as a whole number.
  const int n = static_cast<int>(digits.size());
  const int e = exponent - (n - 1);
  if (std::abs(e) <= 7 && n + e <= 7) {
    const int p = n + e;  // Digits in front of the point.
    if (p <= 0) {
      std::string body(".");
      body.append(static_cast<std::size_t>(-p), '0');
      return body + digits;
    }
    if (p >= n) {
      return digits + std::string(static_cast<std::size_t>(p - n), '0');
    }
    return digits.substr(0, static_cast<std::size_t>(p)) + "." +
           digits.substr(static_cast<std::size_t>(p));
  }
  std::string body = digits.substr(0, 1);
  if (n > 1) {
    body += '.';
    body += digits.substr(1);
  }
  const int x = e + n - 1;
  char exponent_text[16];
  std::snprintf(exponent_text, sizeof exponent_text, "E%c%02d", x < 0 ? '-' : '+', std::abs(x));
  return body + exponent_text;
}

}  // namespace

std::string number_text(std::int16_t value) {
  return integer_text(value);
}

std::string number_text(std::int32_t value) {
  return integer_text(value);
}

std::string number_text(float value) {
  const char* sign = std::signbit(value) && value != 0.0F ? "-" : " ";
  const float magnitude = std::fabs(value);
  if (std::isnan(magnitude)) {
    return std::string(sign) + "NaN ";
  }
  if (std::isinf(magnitude)) {
    return std::string(sign) + "Inf ";
  }
  if (magnitude == 0.0F) {
    return " 0 ";
  }
  std::string text(sign);
  text += real_body(magnitude);
  text += ' ';
  return text;
}

}  // namespace adagious::console
