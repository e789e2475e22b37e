// Writes the completion script of one shell (bash, zsh or fish) to standard
// output, made from the option table: a build step, not installed.

#include <cstdio>
#include <optional>

#include "driver/completion_text.h"

int main(int argc, char** argv) {
  const std::optional<adagious::driver::Shell> shell =
      argc == 2 ? adagious::driver::shell_named(argv[1]) : std::nullopt;
  if (!shell) {
    std::fputs("usage: adagious-completions bash|zsh|fish\n", stderr);
    return 2;
  }
  const std::string script = adagious::driver::completion_script(*shell);
  return std::fwrite(script.data(), 1, script.size(), stdout) == script.size() ? 0 : 1;
}
