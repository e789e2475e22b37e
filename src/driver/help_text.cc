// The usage lines and the help text, made from the option table, and the
// version lines.

#include <string>
#include <string_view>

#include "build_settings.h"
#include "driver/options.h"

namespace adagious::driver {

namespace {

constexpr std::size_t kUsageWidth = 79;
constexpr std::string_view kUsageIndent = "                ";  // Under "adagious ".
// Counted from 0, so 19 characters stand before the help: two blanks, a form of up to 16 and at
// least one blank.
constexpr std::size_t kHelpColumn = 19;                        // Where an option's help starts.

// These two requests share the last usage line instead of having one each, as usage_text() sorts
// them out by this test.
bool answers_alone(const Option& option) {
  return option.request == Request::kHelp || option.request == Request::kVersion;
}

// The value of an option that has a default, as its forms show it:
// [=DAYS].
std::string default_value_form(const Option& option) {
  // An option that is itself a request, such as --preview, shows its optional file through
  // arguments_form() instead; the brackets here would show it twice.
  if (option.value != Value::kAfterEquals || option.request) {
    return "";
  }
  return "[=" + std::string(option.value_word) + "]";
}

// The option as a usage line shows it: -C DIR, --export FORMAT, --check;
// in brackets where it may be left out.
std::string usage_form(const Option& option, bool optional) {
  std::string form(optional ? "[" : "");
  // The short name is preferred to keep the line narrow: --directory appears as [-C DIR], while
  // --no-repeat, having none, appears as [--no-repeat[=DAYS]].
  form += option.short_name.empty() ? option.name : option.short_name;
  if (option.value == Value::kNext) {
    form += ' ';
    form += option.value_word;
  }
  form += default_value_form(option);
  form += optional ? "]" : "";
  return form;
}

std::string_view arguments_form(Arguments arguments) {
  switch (arguments) {
    case Arguments::kCommandText:
      return "[/DOC | /DIZ]";
    case Arguments::kOneFile:
      return "[FILE]";
    case Arguments::kFiles:
      return "[FILE...]";
    case Arguments::kNone:
      break;
  }
  return "";
}

// One request's usage line: its option first, then each option that goes
// with it, then its arguments; wrapped under the program's name.
std::string usage_line(std::string_view lead, const Option* request) {
  // The words are gathered first and joined afterwards, so that a form with a blank inside, such
  // as [-C DIR], is never split by the wrapping.
  std::vector<std::string> words;
  for (const Option& option : option_table()) {
    if (option.goes_everywhere()) {
      words.push_back(usage_form(option, true));
    }
  }
  if (request != nullptr) {
    words.push_back(usage_form(*request, false));
  }
  // A null request stands for the plain run. Otherwise the option must have its request set, since
  // it is dereferenced unchecked; usage_text() passes only such options.
  const Request asked = request != nullptr ? *request->request : Request::kRun;
  for (const Option& option : option_table()) {
    if (!option.request && !option.goes_everywhere() && option.goes_with_request(asked)) {
      words.push_back(usage_form(option, true));
    }
  }
  // The plain run has no table entry to take its arguments from, so they are given here.
  if (const std::string_view arguments =
          arguments_form(request != nullptr ? request->arguments : Arguments::kCommandText);
      !arguments.empty()) {
    words.emplace_back(arguments);
  }
  std::string text(lead);
  text += "adagious";
  std::size_t line_start = 0;
  for (const std::string& word : words) {
    // The 1 is the blank before the word. On a line of 70 characters a word of 8 makes 79 and
    // stays; one of 9 makes 80 and moves down.
    if (text.size() - line_start + 1 + word.size() > kUsageWidth) {
      text += '\n';
      line_start = text.size();
      text += kUsageIndent;
      text += word;
    } else {
      text += ' ';
      text += word;
    }
  }
  return text + '\n';
}

// The option as its help shows it: -C DIR, --directory=DIR.
std::string help_form(const Option& option) {
  std::string form;
  if (!option.short_name.empty()) {
    form += option.short_name;
    if (option.value == Value::kNext) {
      form += ' ';
      form += option.value_word;
    }
    form += ", ";
  }
  form += option.name;
  if (option.value == Value::kNext) {
    // The value follows a blank when the long name stands alone (--output FILE), and an equals
    // sign when the short form has already shown the blank (-C DIR, --directory=DIR).
    form += option.short_name.empty() ? " " : "=";
    form += option.value_word;
  }
  form += default_value_form(option);
  if (!option.alias.empty()) {
    form += ", ";
    form += option.alias;
  }
  if (const std::string_view arguments = arguments_form(option.arguments); !arguments.empty()) {
    form += ' ';
    form += arguments;
  }
  return form;
}

// An entry of the help's list: its form, and its lines beside it (below
// it when the form is too wide).
std::string help_entry(const std::string& form, std::string_view lines) {
  std::string text = "  " + form;
  // At least one blank must part form and help. "--preview [FILE]" has 16 characters, 18 with the
  // indent, and just fits; "--no-repeat[=DAYS]" reaches 20, so its help starts on the next line.
  if (text.size() + 1 > kHelpColumn) {
    text += '\n';
    text += std::string(kHelpColumn, ' ');
  } else {
    text += std::string(kHelpColumn - text.size(), ' ');
  }
  for (const char c : lines) {
    text += c;
    if (c == '\n') {
      text += std::string(kHelpColumn, ' ');
    }
  }
  return text + '\n';
}

}  // namespace

// The plain run comes first, then one line for each request in table order. --help and --version
// are collected on the way and closed off as "adagious --help | --version".
std::string usage_text() {
  std::string text = usage_line("Usage: ", nullptr);
  std::string alone = "       adagious";
  for (const Option& option : option_table()) {
    if (option.request && !answers_alone(option)) {
      text += usage_line("       ", &option);
    } else if (answers_alone(option)) {
      // While the text still ends in the program's name no option has been added, so a blank is
      // due rather than a bar.
      alone += alone.ends_with("adagious") ? " " : " | ";
      alone += option.name;
    }
  }
  return text + alone + '\n';
}

std::string help_text() {
  std::string text =
      usage_text() +
      "\n"
      "The quote of the day for a TriBBS bulletin board. Run in the directory that\n"
      "holds ADAGIOUS.CFG and ADAGIOUS.DAT, it picks one line of ADAGIOUS.DAT at\n"
      "random and writes it, under the three header lines of ADAGIOUS.CFG, into the\n"
      "bulletin named on the fourth line of ADAGIOUS.CFG. Both files have CR LF\n"
      "line ends (or LF, in a file with no CR).\n"
      "\n";
  // These two are command text and not options of the table, so their entry is written by hand.
  text += help_entry("/DOC, /DIZ",
                     "write ADAGIOUS.DOC and FILE_ID.DIZ into the current\n"
                     "directory instead of the bulletin");
  for (const Option& option : option_table()) {
    text += help_entry(help_form(option), option.help);
  }
  return text +
         "\n"
         "Exit status: 0 for a completed run, 2 for a usage error, otherwise the\n"
         "error number the run shows (53 file not found, 62 a file ends too early,\n"
         "64 bad file name, 75 path/file access error, 76 path not found, ...). A\n"
         "failure is also told on standard error, with its message and its file.\n"
         "\n"
         "The manual: man adagious\n";
}

std::string version_text() {
  // Strips blanks from both ends. A text of blanks alone has to be caught first, because substr()
  // would throw when given npos as its start.
  const auto trimmed = [](std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos
               ? std::string_view()
               : text.substr(first, text.find_last_not_of(' ') - first + 1);
  };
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
