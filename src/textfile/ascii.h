#pragma once

#include <string>
#include <string_view>

namespace adagious::textfile {

// DOS's case rule, for names and switches alike: a-z become A-Z, every other
// byte stays as it is (code page 437 letters included).
constexpr char upper_ascii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string upper_cased(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    c = upper_ascii(c);
  }
  return out;
}

}  // namespace adagious::textfile
