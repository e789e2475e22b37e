#pragma once

#include <array>
#include <string>
#include <string_view>

namespace adagious::docs {

constexpr std::size_t kDocumentationLines = 48;
constexpr std::size_t kDescriptionLines = 10;
constexpr std::size_t kDescriptionWidth = 31;

// The operator's documentation, ADAGIOUS.DOC, one entry per line.
std::array<std::string, kDocumentationLines> documentation_lines();

// FILE_ID.DIZ: ten lines of 31 characters, a double-line box.
std::array<std::string, kDescriptionLines> description_lines();

}  // namespace adagious::docs
