#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace adagious::driver {

// The shells a completion script is made for.
enum class Shell { kBash, kZsh, kFish };

// The shell named "bash", "zsh" or "fish", if it is one.
std::optional<Shell> shell_named(std::string_view name);

// The completion script of the shell, made from the option table: every
// option by its names, a value of FILE completed as a file, DIR as a
// directory, one of a list of words (--export, --from) as one of them, and
// any other value left to the sysop.
std::string completion_script(Shell shell);

}  // namespace adagious::driver
