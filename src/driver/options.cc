#include "driver/options.h"

#include <algorithm>
#include <string_view>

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

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  const auto any = [&](auto test) { return std::any_of(arguments.begin(), arguments.end(), test); };
  const auto is_help = [](const std::string& a) { return a == "--help" || a == "-h" || a == "/?"; };
  const auto is_version = [](const std::string& a) { return a == "--version"; };
  const auto is_known = [&](const std::string& a) {
    return is_help(a) || is_version(a) || a == "--preview" || a == "--check";
  };
  const auto is_unknown = [&](const std::string& a) {
    return !a.empty() && a[0] == '-' && !is_known(a);
  };
  const auto unknown = std::find_if(arguments.begin(), arguments.end(), is_unknown);
  if (unknown != arguments.end()) {
    return {Request::kUsageError, "unknown option " + *unknown};
  }
  if (any(is_help)) {
    return {Request::kHelp, {}};
  }
  if (any(is_version)) {
    return {Request::kVersion, {}};
  }
  if (any([](const std::string& a) { return a == "--check"; })) {
    if (arguments.size() != 1) {
      return {Request::kUsageError, "--check takes no other argument"};
    }
    return {Request::kCheck, {}};
  }
  if (any([](const std::string& a) { return a == "--preview"; })) {
    if (arguments.front() != "--preview" || arguments.size() > 2) {
      return {Request::kUsageError, "--preview takes one file at most, after it"};
    }
    CommandLine line{Request::kPreview, {}};
    if (arguments.size() == 2) {
      line.file = arguments[1];
    }
    return line;
  }
  CommandLine line;
  for (const std::string& argument : arguments) {
    if (&argument != &arguments.front()) {
      line.text += ' ';
    }
    line.text += argument;
  }
  return line;
}

std::string usage_text() {
  return "Usage: adagious [/DOC | /DIZ]\n"
         "       adagious --preview [FILE] | --check\n"
         "       adagious --help | --version\n";
}

std::string help_text() {
  return usage_text() +
         "\n"
         "The quote of the day for a TriBBS bulletin board. Run in the directory that\n"
         "holds ADAGIOUS.CFG and ADAGIOUS.DAT, it picks one line of ADAGIOUS.DAT at\n"
         "random and writes it, under the three header lines of ADAGIOUS.CFG, into the\n"
         "bulletin named on the fourth line of ADAGIOUS.CFG. Both files need CR LF\n"
         "line ends.\n"
         "\n"
         "  /DOC, /DIZ       write ADAGIOUS.DOC and FILE_ID.DIZ into the current\n"
         "                   directory instead of the bulletin\n"
         "  --preview [FILE] show a display file as a caller sees it (the bulletin\n"
         "                   of ADAGIOUS.CFG unless FILE is given); writes no file\n"
         "  --check          check ADAGIOUS.CFG, ADAGIOUS.DAT and the bulletin path\n"
         "                   for what a caller or a run would trip on; writes no\n"
         "                   file; exit 0 nothing found, 1 warnings, else the error\n"
         "                   number a run would fail with\n"
         "  -h, --help, /?   show this text\n"
         "  --version        show the version\n"
         "\n"
         "Exit status: 0 for a completed run, 2 for an unknown option, otherwise the\n"
         "error number the run shows (53 file not found, 62 a file ends too early,\n"
         "64 bad file name, 75 path/file access error, 76 path not found, ...). When\n"
         "standard output is not a terminal, a failure is also told on standard error.\n"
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
  text += '\n';
  return text;
}

}  // namespace adagious::driver
