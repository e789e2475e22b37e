#include "driver/options.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "build_settings.h"

namespace adagious::driver {

namespace {

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

CommandLine usage_error(std::string text) {
  return CommandLine{Request::kUsageError, std::move(text)};
}

// `text` as a whole number of at most `most_digits` digits, if it is one.
std::optional<std::uint64_t> whole_number(const std::string& text, std::size_t most_digits) {
  if (text.empty() || text.size() > most_digits ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::stoull(text);
}

// What is wrong when an option that takes a value ends the line.
std::optional<std::string> lacking_value(const std::string& option) {
  static constexpr std::pair<std::string_view, std::string_view> kValues[] = {
      {"--from", "utf-8 or cp437"}, {"--max-width", "a number of columns"},
      {"--output", "a file"},       {"--sauce", "a title"},
      {"--author", "a name"},       {"--group", "a name"},
  };
  for (const auto& [name, value] : kValues) {
    if (option == name) {
      return option + " takes " + std::string(value);
    }
  }
  return std::nullopt;
}

// --import and what follows it: its own options, then the files.
CommandLine parse_import(const std::vector<std::string>& arguments) {
  CommandLine line{Request::kImport, {}};
  importer::ImportRequest& request = line.import;
  bool files_only = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool has_value = i + 1 < arguments.size();
    if (files_only || argument.empty() || argument[0] != '-' || argument == "-") {
      if (argument != "-") {
        request.files.push_back(argument);
      }
      continue;
    }
    if (argument == "--") {
      files_only = true;
    } else if (argument == "--fortune") {
      request.options.format = importer::Format::kFortune;
    } else if (argument == "--lines") {
      request.options.format = importer::Format::kLines;
    } else if (argument == "--all") {
      request.options.every_line = true;
    } else if (argument == "--from" && has_value) {
      const std::string& encoding = arguments[++i];
      if (encoding == "utf-8" || encoding == "UTF-8") {
        request.options.encoding = importer::Encoding::kUtf8;
      } else if (encoding == "cp437" || encoding == "CP437") {
        request.options.encoding = importer::Encoding::kCodePage437;
      } else {
        return usage_error("--from takes utf-8 or cp437, not " + encoding);
      }
    } else if (argument == "--max-width" && has_value) {
      const std::string& width = arguments[++i];
      request.options.max_width = whole_number(width, 5);
      if (!request.options.max_width) {
        return usage_error("--max-width takes a number of columns, not " + width);
      }
    } else if (argument == "--output" && has_value) {
      request.output = arguments[++i];
    } else {
      return usage_error(lacking_value(argument).value_or("unknown import option " + argument));
    }
  }
  return line;
}

// A SAUCE text: printable ASCII of at most `most` bytes.
bool sauce_text(const std::string& text, std::size_t most) {
  return text.size() <= most &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

// --export FORMAT and what follows it: its own options, then the file.
CommandLine parse_export(const std::vector<std::string>& arguments) {
  CommandLine line{Request::kExport, {}};
  exporter::ExportRequest& request = line.exported;
  if (arguments.size() < 2) {
    return usage_error("--export takes a format: ansi, utf8, ctrl-a, pipe, plain, html or pcboard");
  }
  const std::optional<exporter::Format> format = exporter::format_named(arguments[1]);
  if (!format) {
    return usage_error("--export takes ansi, utf8, ctrl-a, pipe, plain, html or pcboard, not " +
                       arguments[1]);
  }
  request.format = *format;
  std::vector<std::string> files;
  bool files_only = false;
  bool author_or_group = false;
  for (std::size_t i = 2; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool has_value = i + 1 < arguments.size();
    if (files_only || argument.empty() || argument[0] != '-') {
      files.push_back(argument);
    } else if (argument == "--") {
      files_only = true;
    } else if (argument == "--ice") {
      request.ice = true;
    } else if (argument == "--output" && has_value) {
      request.output = arguments[++i];
    } else if (argument == "--sauce" && has_value) {
      request.sauce_title = arguments[++i];
      if (!sauce_text(*request.sauce_title, exporter::kSauceTitleSize)) {
        return usage_error("--sauce takes a title of printable ASCII, " +
                           std::to_string(exporter::kSauceTitleSize) + " characters at most");
      }
    } else if ((argument == "--author" || argument == "--group") && has_value) {
      std::string& text = argument == "--author" ? request.author : request.group;
      text = arguments[++i];
      author_or_group = true;
      if (!sauce_text(text, exporter::kSauceNameSize)) {
        return usage_error(argument + " takes printable ASCII, " +
                           std::to_string(exporter::kSauceNameSize) + " characters at most");
      }
    } else {
      return usage_error(lacking_value(argument).value_or("unknown export option " + argument));
    }
  }
  if (files.size() > 1) {
    return usage_error("--export takes one file at most");
  }
  if (!files.empty()) {
    request.file = files.front();
  }
  if (request.ice && request.format != exporter::Format::kAnsi &&
      request.format != exporter::Format::kUtf8 && request.format != exporter::Format::kHtml) {
    return usage_error("--ice goes with ansi, utf8 and html");
  }
  if (request.sauce_title && request.format != exporter::Format::kAnsi) {
    return usage_error("--sauce goes with ansi");
  }
  if (author_or_group && !request.sauce_title) {
    return usage_error("--author and --group go with --sauce");
  }
  return line;
}

// The options of --export and --import that take a value, which may also
// follow them after '='.
bool takes_value(std::string_view option) {
  static constexpr std::string_view kTakingValues[] = {
      "--export", "--from", "--max-width", "--output", "--sauce", "--author", "--group"};
  return std::find(std::begin(kTakingValues), std::end(kTakingValues), option) !=
         std::end(kTakingValues);
}

CommandLine parse_request(const std::vector<std::string>& arguments) {
  if (!arguments.empty() && arguments.front() == "--import") {
    return parse_import(arguments);
  }
  if (!arguments.empty() && arguments.front() == "--export") {
    return parse_export(arguments);
  }
  // The options of a run, GNU style: each may stand anywhere, `--` ends
  // them, and an option's argument may follow it after '='. What is no
  // option is the command-line text the run has always read (/DOC, /DIZ).
  std::vector<std::string> plain;
  std::vector<std::string> modes;  // --check, --preview: one at most.
  bool help = false;
  bool version = false;
  std::optional<std::string> preview_file;
  bool options_ended = false;
  std::optional<std::uint64_t> quote;
  bool every_line = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!options_ended && argument == "/?") {
      help = true;
      continue;
    }
    if (options_ended || argument.empty() || argument[0] != '-') {
      plain.push_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const bool has_value = equals != std::string::npos;
    if (name == "--preview") {
      modes.push_back(name);
      if (has_value) {
        preview_file = argument.substr(equals + 1);
      }
      continue;
    }
    if (name == "--quote") {
      if (!has_value && i + 1 == arguments.size()) {
        return usage_error("--quote takes a line number");
      }
      const std::string number = has_value ? argument.substr(equals + 1) : arguments[++i];
      quote = whole_number(number, 9);
      if (!quote) {
        return usage_error("--quote takes a line number, not " + number);
      }
      continue;
    }
    if (name != "--help" && name != "-h" && name != "--version" && name != "--check" &&
        name != "--dry-run" && name != "--all") {
      return usage_error(name == "--import" || name == "--export" ? name + " goes first"
                                                                  : "unknown option " + name);
    }
    if (has_value) {
      return usage_error(name + " takes no argument");
    }
    help = help || name == "--help" || name == "-h";
    version = version || name == "--version";
    every_line = every_line || name == "--all";
    if (name == "--check" || name == "--dry-run") {
      modes.push_back(name);
    }
  }
  // --help and --version answer whatever else is there, as GNU programs do.
  if (help) {
    return {Request::kHelp, {}};
  }
  if (version) {
    return {Request::kVersion, {}};
  }
  if (modes.size() > 1) {
    return usage_error(modes[0] + " and " + modes[1] + " cannot be used together");
  }
  if (quote && !modes.empty() && modes[0] != "--dry-run") {
    return usage_error("--quote and " + modes[0] + " cannot be used together");
  }
  if (!modes.empty() && modes[0] == "--dry-run") {
    if (!plain.empty()) {
      return usage_error("--dry-run takes no other argument");
    }
    CommandLine line{Request::kDryRun, {}};
    line.quote = quote;
    return line;
  }
  if (every_line && (modes.empty() || modes[0] != "--check")) {
    return usage_error("--all goes with --check");
  }
  if (!modes.empty() && modes[0] == "--check") {
    if (!plain.empty()) {
      return usage_error("--check takes no other argument");
    }
    CommandLine line{Request::kCheck, {}};
    line.every_line = every_line;
    return line;
  }
  if (!modes.empty()) {
    if (plain.size() > (preview_file ? 0U : 1U)) {
      return usage_error("--preview takes one file at most");
    }
    CommandLine line{Request::kPreview, {}};
    line.file = preview_file    ? preview_file
                : plain.empty() ? std::nullopt
                                : std::optional(plain.front());
    return line;
  }
  CommandLine line;
  line.quote = quote;
  for (const std::string& argument : plain) {
    if (&argument != &plain.front()) {
      line.text += ' ';
    }
    line.text += argument;
  }
  return line;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& given) {
  // -C DIR (or -CDIR) and --directory=DIR (or --directory DIR) go with any
  // request, as they do for make and tar; the rest is parsed without them,
  // with each --name=value of an option taking a value as two arguments.
  std::optional<std::string> directory;
  std::vector<std::string> arguments;
  for (std::size_t i = 0; i < given.size(); ++i) {
    const std::string& argument = given[i];
    if (argument == "--") {
      arguments.insert(arguments.end(), given.begin() + static_cast<std::ptrdiff_t>(i),
                       given.end());
      break;
    }
    if (argument == "-C" || argument == "--directory") {
      if (i + 1 == given.size()) {
        return usage_error(argument + " takes a directory");
      }
      directory = given[++i];
    } else if (argument.starts_with("--directory=")) {
      directory = argument.substr(std::string_view("--directory=").size());
    } else if (argument.starts_with("-C")) {
      directory = argument.substr(2);
    } else if (const std::size_t equals = argument.find('=');
               equals != std::string::npos && takes_value(argument.substr(0, equals))) {
      arguments.push_back(argument.substr(0, equals));
      arguments.push_back(argument.substr(equals + 1));
    } else {
      arguments.push_back(argument);
    }
  }
  CommandLine line = parse_request(arguments);
  line.directory = directory;
  return line;
}

std::string usage_text() {
  return "Usage: adagious [/DOC | /DIZ]\n"
         "       adagious --preview [FILE] | --check\n"
         "       adagious --import [--fortune | --lines] [--from utf-8 | cp437]\n"
         "                [--max-width N] [--all] [--output FILE] [FILE...]\n"
         "       adagious --export FORMAT [--ice] [--sauce TITLE [--author NAME]\n"
         "                [--group NAME]] [--output FILE] [FILE]\n"
         "       adagious --help | --version\n";
}

std::string help_text() {
  return usage_text() +
         "\n"
         "The quote of the day for a TriBBS bulletin board. Run in the directory that\n"
         "holds ADAGIOUS.CFG and ADAGIOUS.DAT, it picks one line of ADAGIOUS.DAT at\n"
         "random and writes it, under the three header lines of ADAGIOUS.CFG, into the\n"
         "bulletin named on the fourth line of ADAGIOUS.CFG. Both files have CR LF\n"
         "line ends (or LF, in a file with no CR).\n"
         "\n"
         "  /DOC, /DIZ       write ADAGIOUS.DOC and FILE_ID.DIZ into the current\n"
         "                   directory instead of the bulletin\n"
         "  --preview [FILE] show a display file as a caller sees it (the bulletin\n"
         "                   of ADAGIOUS.CFG unless FILE is given); writes no file\n"
         "  --check          check ADAGIOUS.CFG, ADAGIOUS.DAT and the bulletin path\n"
         "                   for what a caller or a run would trip on; writes no\n"
         "                   file; exit 0 nothing found, 1 warnings, else the error\n"
         "                   number a run would fail with; --all lists every line\n"
         "  --import [FILE...] turn text (standard input unless files are named) into\n"
         "                   a quote file on standard output: one quote a line, CR LF,\n"
         "                   code page 437; fortune files and UTF-8 are recognised,\n"
         "                   or forced with --fortune, --lines, --from utf-8 or cp437;\n"
         "                   --max-width N drops quotes wider than N columns framed;\n"
         "                   --output FILE writes FILE whole instead; --all tells\n"
         "                   every line dropped; exit 0 none dropped, 1 some\n"
         "  --export FORMAT [FILE]\n"
         "                   write a display file (the bulletin of ADAGIOUS.CFG\n"
         "                   unless FILE is given) for another BBS package, on\n"
         "                   standard output: ansi (.ans), utf8 (.utf8ans), ctrl-a\n"
         "                   (Synchronet .msg), pipe (|00-|31), plain (.asc), html,\n"
         "                   pcboard (@X codes); --ice bright backgrounds, not blink;\n"
         "                   --sauce TITLE ends an ansi file with a SAUCE record;\n"
         "                   --output FILE writes FILE whole instead\n"
         "  --dry-run        show today's pick and the bulletin it would write, as\n"
         "                   --preview shows a file; writes nothing\n"
         "  --quote N        write quote N (from 1) instead of the pick\n"
         "  -C DIR, --directory=DIR\n"
         "                   run in DIR, as if started there (with any of these)\n"
         "  -h, --help, /?   show this text\n"
         "  --version        show the version\n"
         "\n"
         "Exit status: 0 for a completed run, 2 for an unknown option, otherwise the\n"
         "error number the run shows (53 file not found, 62 a file ends too early,\n"
         "64 bad file name, 75 path/file access error, 76 path not found, ...). A\n"
         "failure is also told on standard error, with its message and its file.\n"
         "\n"
         "The manual: man adagious\n";
}

std::string version_text() {
  std::string text = "adagious ";
  text += settings::kVersion;
  text += '\n';
  text += trimmed(settings::kAuthorCredit);
  text += ", ";
  text += trimmed(settings::kCopyright);
  text +=
      "\n"
      "License MIT: the terms are in the LICENSE file that comes with it.\n"
      "This is free software: you are free to change and redistribute it.\n"
      "There is NO WARRANTY, to the extent permitted by law.\n";
  return text;
}

}  // namespace adagious::driver
