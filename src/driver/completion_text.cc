/*
 * Builds the completion scripts for bash, zsh and fish as strings from option_table(), so an
 * option added to the table reaches each shell without a change here. shell_named() turns a typed
 * name into a Shell, and completion_script() hands that to one of three builders. Each builder
 * walks the table in order, sorts an option's value with value_kind() and writes that kind in its
 * shell's own syntax. Nothing is kept between calls.
 */
#include "driver/completion_text.h"

#include <vector>

#include "driver/options.h"

namespace adagious::driver {

namespace {

// What completes an option's value.
enum class ValueKind { kNone, kFile, kDirectory, kWords, kFree };

// The placeholder word decides between file and directory, so renaming FILE or DIR in the table
// changes what the shells offer. The whole word must match: --also, with FORMAT=FILE, counts as a
// free value.
ValueKind value_kind(const Option& option) {
  if (option.value != Value::kNext) {
    return ValueKind::kNone;  // A value after '=' only is no word of its own.
  }
  if (option.choices != nullptr) {
    return ValueKind::kWords;
  }
  if (option.value_word == "FILE") {
    return ValueKind::kFile;
  }
  return option.value_word == "DIR" ? ValueKind::kDirectory : ValueKind::kFree;
}

std::string words_of(const Option& option) {
  std::string words;
  for (const std::string_view word : option.choices()) {
    words += words.empty() ? "" : " ";
    words += word;
  }
  return words;
}

// An option's help up to its first "; ", on one line, with none of the
// characters the shells' description syntax gives a meaning ([ ] : ' \).
std::string description(const Option& option) {
  std::string text;
  for (const char c : option.help.substr(0, option.help.find("; "))) {
    if (c == '\n') {
      text += ' ';
    } else if (std::string_view("[]:'\\").find(c) == std::string_view::npos) {
      text += c;
    }
  }
  return text;
}

// Each name an option is typed by: --output, and -C where it has one.
std::vector<std::string_view> names_of(const Option& option) {
  std::vector<std::string_view> names{option.name};
  if (!option.short_name.empty()) {
    names.push_back(option.short_name);
  }
  return names;
}

std::string bash_script() {
  std::string names;
  std::string cases;
  for (const Option& option : option_table()) {
    for (const std::string_view name : names_of(option)) {
      names += names.empty() ? "" : " ";
      names += name;
    }
    std::string patterns;
    // The names joined by | form one case pattern, such as --directory|-C, which the script
    // matches against the word before the cursor.
    for (const std::string_view name : names_of(option)) {
      patterns += patterns.empty() ? "" : "|";
      patterns += name;
    }
    switch (value_kind(option)) {
      // With no branch of its own, such an option leaves the next word to the script's general
      // part, which offers option names or files.
      case ValueKind::kNone:
        break;
      case ValueKind::kFile:
        cases += "    " + patterns + ") COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n";
        break;
      case ValueKind::kDirectory:
        cases += "    " + patterns + ") COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n";
        break;
      case ValueKind::kWords:
        cases += "    " + patterns + ") COMPREPLY=($(compgen -W '" + words_of(option) +
                 "' -- \"$cur\")); return ;;\n";
        break;
      case ValueKind::kFree:
        // An empty reply and a return keep the general part from offering files for a value it
        // cannot guess.
        cases += "    " + patterns + ") COMPREPLY=(); return ;;\n";
        break;
    }
  }
  return "# bash completion for adagious, made from its option table.\n"
         "_adagious() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
         "  case $prev in\n" +
         cases +
         "  esac\n"
         "  if [[ $cur == -* ]]; then\n"
         "    COMPREPLY=($(compgen -W '" +
         names +
         "' -- \"$cur\"))\n"
         "  else\n"
         "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
         "  fi\n"
         "}\n"
         "complete -o filenames -F _adagious adagious\n";
}

std::string zsh_script() {
  std::string script =
      "#compdef adagious\n"
      "# zsh completion for adagious, made from its option table.\n"
      "_arguments \\\n";
  for (const Option& option : option_table()) {
    // Built by appending: GCC 12 warns falsely of an overlap at "'" + ...
    std::string argument(1, '\'');
    // With two names the argument starts '(-C --directory)'{-C,--directory}'. The braces stand
    // outside the quotes so that zsh expands them into two specifications, and the list in
    // parentheses stops it offering one name once the other is typed.
    if (!option.short_name.empty()) {
      argument += '(';
      argument += option.short_name;
      argument += ' ';
      argument += option.name;
      argument += ")'{";
      argument += option.short_name;
      argument += ',';
      argument += option.name;
      argument += "}'";
    } else {
      argument += option.name;
    }
    argument += '[';
    argument += description(option);
    argument += ']';
    const std::string word(option.value_word);
    switch (value_kind(option)) {
      case ValueKind::kNone:
        break;
      case ValueKind::kFile:
        argument += ":" + word + ":_files";
        break;
      case ValueKind::kDirectory:
        argument += ":" + word + ":_files -/";
        break;
      case ValueKind::kWords:
        argument += ":" + word + ":(" + words_of(option) + ")";
        break;
      case ValueKind::kFree:
        argument += ":" + word + ": ";
        break;
    }
    script += "  " + argument + "' \\\n";
  }
  // The last argument has no trailing backslash, which ends the _arguments command; it completes
  // the remaining words as files.
  script += "  '*:file:_files'\n";
  return script;
}

std::string fish_script() {
  std::string script = "# fish completion for adagious, made from its option table.\n";
  for (const Option& option : option_table()) {
    // fish takes names without their dashes: --directory becomes -l directory, and -C becomes -s
    // C. The table's names must therefore start with two dashes and its short names with one.
    std::string line = "complete -c adagious -l " + std::string(option.name.substr(2));
    if (!option.short_name.empty()) {
      line += " -s " + std::string(option.short_name.substr(1));
    }
    switch (value_kind(option)) {
      case ValueKind::kNone:
        break;
      case ValueKind::kFile:
        // -r demands a value and -F lets files be offered; the -x of the other kinds demands a
        // value and keeps files out.
        line += " -r -F";
        break;
      case ValueKind::kDirectory:
        line += " -x -a '(__fish_complete_directories (commandline -ct))'";
        break;
      case ValueKind::kWords:
        line += " -x -a '" + words_of(option) + "'";
        break;
      case ValueKind::kFree:
        line += " -x";
        break;
    }
    script += line + " -d '" + description(option) + "'\n";
  }
  return script;
}

}  // namespace

std::optional<Shell> shell_named(std::string_view name) {
  if (name == "bash") {
    return Shell::kBash;
  }
  if (name == "zsh") {
    return Shell::kZsh;
  }
  if (name == "fish") {
    return Shell::kFish;
  }
  return std::nullopt;
}

std::string completion_script(Shell shell) {
  switch (shell) {
    case Shell::kBash:
      return bash_script();
    case Shell::kZsh:
      return zsh_script();
    case Shell::kFish:
      return fish_script();
  }
  // Reached only by a Shell value outside the enumerators, which gets an empty script.
  return {};
}

}  // namespace adagious::driver
