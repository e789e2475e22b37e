// The command line, GNU style, read through the one option table: each
// option may stand anywhere, `--` ends them, an option's value follows it
// as the next argument or after '=' (-CDIR for the short one), and what is
// no option is the request's arguments: for the run, the command-line text
// it has always read (/DOC, /DIZ).

#include "driver/options.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

namespace adagious::driver {

namespace {

CommandLine usage_error(std::string text) {
  return CommandLine{Request::kUsageError, std::move(text)};
}

// The option a word names, if it names one: --name, -C, /?.
const Option* option_named(std::string_view word) {
  for (const Option& option : option_table()) {
    if (word == option.name || (!option.short_name.empty() && word == option.short_name) ||
        (!option.alias.empty() && word == option.alias)) {
      return &option;
    }
  }
  return nullptr;
}

// The request option a word would be but for its case and its leading '/'
// or dashes (check, /check, -Check, h), if it is one.
const Option* request_meant_by(std::string_view word) {
  const std::size_t start = word.starts_with("--")                           ? 2
                            : word.starts_with('-') || word.starts_with('/') ? 1
                                                                             : 0;
  std::string bare;
  for (const char c : word.substr(start)) {
    bare += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  for (const Option& option : option_table()) {
    if (option.request && (bare == option.name.substr(2) ||
                           (!option.short_name.empty() && bare == option.short_name.substr(1)))) {
      return &option;
    }
  }
  return nullptr;
}

// One option as the command line gives it.
struct Given {
  const Option* option;
  std::optional<std::string> value;
  std::size_t start;     // Its place among the arguments, the first is 0,
  std::size_t position;  // and the place of its value, if that follows it.
};

// One argument that is no option.
struct Plain {
  std::string text;
  bool after_options = false;  // It follows `--`.
  std::size_t position = 0;    // Its place among the arguments.
};

struct Split {
  std::vector<Given> options;
  std::vector<Plain> plain;
  std::optional<std::string> error;
};

std::string unknown_option(const std::string& word) {
  std::string text = "unknown option " + word;
  if (const Option* meant = request_meant_by(word.substr(0, word.find('=')))) {
    text += "; did you mean " + std::string(meant->name) + "?";
  }
  return text;
}

// The arguments as options with their values and the rest.
Split split(const std::vector<std::string>& arguments) {
  Split split;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::size_t start = i;
    const std::string& argument = arguments[i];
    const Option* alias = options_ended ? nullptr : option_named(argument);
    const bool is_alias = alias != nullptr && argument == alias->alias;
    if (!is_alias && (options_ended || argument.size() < 2 || argument[0] != '-')) {
      split.plain.push_back({argument, options_ended, i});
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    std::string name = argument;
    std::optional<std::string> value;
    if (argument.starts_with("--")) {
      if (const std::size_t equals = argument.find('='); equals != std::string::npos) {
        name = argument.substr(0, equals);
        value = argument.substr(equals + 1);
      }
    } else if (const Option* joined = option_named(argument.substr(0, 2));
               !is_alias && argument.size() > 2 && joined != nullptr &&
               joined->value == Value::kNext) {
      // -CDIR: a short option's value joined to it.
      name = argument.substr(0, 2);
      value = argument.substr(2);
    }
    const Option* option = option_named(name);
    if (option == nullptr) {
      split.error = unknown_option(name);
      return split;
    }
    if (option->value == Value::kNone && value) {
      split.error = name + " takes no argument";
      return split;
    }
    if (option->value == Value::kNext && !value) {
      if (i + 1 == arguments.size()) {
        split.error = name + " takes " + value_sentence(*option);
        return split;
      }
      value = arguments[++i];
    }
    split.options.push_back({option, value, start, i});
  }
  return split;
}

// The names of the requests an option goes with, as a sentence lists them.
std::string requests_of(const Option& option) {
  std::string text;
  for (const Option& other : option_table()) {
    if (other.request && option.goes_with_request(*other.request)) {
      text += text.empty() ? "" : " or ";
      text += other.name;
    }
  }
  return text;
}

// The arguments that are no option, where the request takes them.
std::optional<std::string> take_arguments(CommandLine& line, const Option* mode,
                                          const std::vector<Plain>& plain) {
  const Arguments arguments = mode ? mode->arguments : Arguments::kCommandText;
  const std::string name = mode ? std::string(mode->name) : "";
  switch (arguments) {
    case Arguments::kCommandText:
      for (const Plain& argument : plain) {
        if (const Option* meant = request_meant_by(argument.text);
            meant != nullptr && !argument.after_options) {
          return argument.text + " is no request; did you mean " + std::string(meant->name) + "?";
        }
        line.text += &argument == &plain.front() ? "" : " ";
        line.text += argument.text;
      }
      break;
    case Arguments::kNone:
      if (!plain.empty()) {
        return name + " takes no other argument";
      }
      break;
    case Arguments::kOneFile: {
      std::optional<std::string>& file =
          line.request == Request::kPreview ? line.file : line.exported.file;
      if (plain.size() > (file ? 0U : 1U)) {
        return name + " takes one file at most";
      }
      if (!plain.empty()) {
        file = plain.front().text;
      }
      break;
    }
    case Arguments::kFiles:
      for (const Plain& argument : plain) {
        if (argument.text != "-") {  // "-" is standard input, as none named.
          line.import.files.push_back(argument.text);
        }
      }
      break;
  }
  return std::nullopt;
}

// What an export's options ask that its format cannot give.
std::optional<std::string> export_mismatch(const exporter::ExportRequest& request) {
  using exporter::Format;
  // iCE colours are a mark in an ansi file's SAUCE record, which utf8 has
  // not, and a page's colours.
  if (request.ice && request.format != Format::kAnsi && request.format != Format::kHtml) {
    return "--ice goes with ansi and html";
  }
  if (request.sauce_title && request.format != Format::kAnsi) {
    return "--sauce goes with ansi";
  }
  if ((!request.author.empty() || !request.group.empty()) && !request.sauce_title) {
    return "--author and --group go with --sauce";
  }
  return std::nullopt;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  const Split given = split(arguments);
  if (given.error) {
    return usage_error(*given.error);
  }
  // "-" names standard input as an import's file, and is no option elsewhere.
  const bool importing =
      std::any_of(given.options.begin(), given.options.end(),
                  [](const Given& o) { return o.option->request == Request::kImport; });
  for (const Plain& argument : given.plain) {
    if (argument.text == "-" && !argument.after_options && !importing) {
      return usage_error("unknown option -");
    }
  }
  // --help and --version answer whatever else is there, as GNU programs do.
  for (const Request answer : {Request::kHelp, Request::kVersion}) {
    for (const Given& option : given.options) {
      if (option.option->request == answer) {
        return {answer, {}};
      }
    }
  }
  const Given* mode = nullptr;
  for (const Given& option : given.options) {
    if (!option.option->request) {
      continue;
    }
    if (mode != nullptr) {
      return usage_error(std::string(mode->option->name) + " and " +
                         std::string(option.option->name) + " cannot be used together");
    }
    mode = &option;
  }
  CommandLine line;
  line.request = mode ? *mode->option->request : Request::kRun;
  // --import and --export read the words after them as their files, so they
  // come first: only an option that goes with every request (-C DIR) may
  // stand before them.
  if (mode && mode->option->first) {
    std::size_t before = 0;
    for (const Given& option : given.options) {
      if (option.start < mode->start && option.option->goes_everywhere()) {
        before += option.position - option.start + 1;
      }
    }
    if (before != mode->start) {
      return usage_error(std::string(mode->option->name) + " goes first");
    }
  }
  for (const Given& option : given.options) {
    if (!option.option->goes_with_request(line.request)) {
      return usage_error(mode ? std::string(option.option->name) + " and " +
                                    std::string(mode->option->name) + " cannot be used together"
                              : std::string(option.option->name) + " goes with " +
                                    requests_of(*option.option));
    }
    if (option.option->value == Value::kAfterEquals && !option.value && !option.option->request) {
      // --no-repeat 30 means --no-repeat=30 to whoever typed it, and would
      // put 30 into the run's text: its value goes after '=' only.
      const auto next = std::find_if(given.plain.begin(), given.plain.end(), [&](const Plain& p) {
        return p.position == option.position + 1 && !p.after_options;
      });
      if (next != given.plain.end() && !next->text.empty() &&
          next->text.find_first_not_of("0123456789") == std::string::npos) {
        return usage_error(std::string(option.option->name) + " takes its " +
                           std::string(option.option->value_word) +
                           " after '=': " + std::string(option.option->name) + "=" + next->text);
      }
    }
    if (option.option->value == Value::kAfterEquals && !option.value && option.option->request) {
      continue;  // --preview alone: its file, if any, is an argument.
    }
    if (const std::optional<std::string> wrong =
            option.option->take(line, option.value.value_or(""))) {
      return usage_error(*wrong);
    }
  }
  if (const std::optional<std::string> wrong =
          take_arguments(line, mode ? mode->option : nullptr, given.plain)) {
    return usage_error(*wrong);
  }
  if (line.request == Request::kExport) {
    if (const std::optional<std::string> wrong = export_mismatch(line.exported)) {
      return usage_error(*wrong);
    }
  }
  if (line.import.append && !line.import.output) {
    return usage_error("--append adds to the file that --output names");
  }
  return line;
}

}  // namespace adagious::driver
