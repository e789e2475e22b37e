#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar.h"
#include "exporter/export_run.h"
#include "importer/import_run.h"
#include "platform/terminal.h"

namespace adagious::driver {

// What the command line asks for. Options are ours; everything else is the
// command-line text the run has always read.
enum class Request {
  kRun,         // The documentation run or the daily job.
  kHelp,        // --help, -h or /?
  kVersion,     // --version
  kPreview,     // --preview [FILE]
  kCheck,       // --check [--all]
  kDryRun,      // --dry-run [--quote N]
  kImport,      // --import [OPTION...] [FILE...]
  kExport,      // --export FORMAT [OPTION...] [FILE]
  kToday,       // --today
  kQotd,        // --qotd
  kQotdUdp,     // --qotd-udp
  kUsageError,  // An option that is none, or options that do not go together.
};

// What a run (or a dry run) asks of the day's quote and its bulletin.
struct DayOptions {
  std::optional<std::uint32_t> no_repeat_days;  // --no-repeat[=DAYS]
  bool once_a_day = false;                      // --once-a-day
  std::optional<calendar::Date> date;           // --date YYYY-MM-DD
  bool wrap = false;                            // --wrap
};

struct CommandLine {
  Request request = Request::kRun;
  // kRun: the arguments joined with single blanks; kUsageError: what is
  // wrong with the arguments.
  std::string text;
  std::optional<std::string> file = {};   // kPreview: the file named after it.
  importer::ImportRequest import = {};    // kImport: what to read and write.
  exporter::ExportRequest exported = {};  // kExport: what to read and write.
  bool every_line = false;                // kCheck: --all, every line of each kind.
  // --quote N: the quote to write in place of the pick (kRun, kDryRun).
  std::optional<std::uint64_t> quote = std::nullopt;
  // --also FORMAT=FILE: more forms of the bulletin the daily job writes.
  std::vector<exporter::AlsoForm> also = {};
  DayOptions day = {};  // kRun, kDryRun.
  // -C DIR, --directory=DIR: the directory to run in, as if started there.
  std::optional<std::string> directory = std::nullopt;
};

// How an option takes its value.
enum class Value {
  kNone,         // --check
  kNext,         // --output FILE or --output=FILE
  kAfterEquals,  // --preview=FILE only: a word after it is an argument;
                 // --no-repeat[=DAYS]: alone, the option's default
};

// Where the arguments that are no option go, for each request.
enum class Arguments {
  kCommandText,  // The run: joined into the command-line text (/DOC, /DIZ).
  kNone,
  kOneFile,
  kFiles,
};

// One option of the command line: the one table from which the parser,
// the usage lines, the help text and the shell completions are made.
struct Option {
  std::string_view name = {};        // --output
  std::string_view short_name = {};  // -C, or empty
  std::string_view alias = {};       // /?, or empty: a name that is no option form
  Value value = Value::kNone;
  std::string_view value_word = {};  // FILE: the value in the usage and the help
  std::string_view value_text = {};  // "a file": what the errors say it takes
  // The values it takes, where they are a list of words (--export ansi).
  std::vector<std::string_view> (*choices)() = nullptr;
  // The request this option asks for (--check), if it asks for one, and the
  // arguments that request takes.
  std::optional<Request> request = std::nullopt;
  Arguments arguments = Arguments::kNone;
  bool first = false;  // It stands first, before any other option or argument.
  // The requests it goes with, as a set of 1 << Request.
  std::uint32_t goes_with = 0;
  std::string_view help = {};  // Its lines in the help text, parted by '\n'.
  // Takes the value (empty for kNone) into the command line; returns what
  // is wrong with it, if anything.
  std::optional<std::string> (*take)(CommandLine& line, const std::string& value) = nullptr;

  constexpr bool goes_with_request(Request asked) const {
    return (goes_with & (1U << static_cast<unsigned>(asked))) != 0;
  }
  // An option that asks for no request and goes with each, as -C DIR does.
  constexpr bool goes_everywhere() const {
    for (const Request asked :
         {Request::kRun, Request::kDryRun, Request::kPreview, Request::kCheck, Request::kImport,
          Request::kExport, Request::kToday, Request::kQotd, Request::kQotdUdp}) {
      if (!goes_with_request(asked)) {
        return false;
      }
    }
    return !request;
  }
};

std::span<const Option> option_table();

// What an option takes, as its errors say it: "a file", "a format: ansi,
// utf8, ... or pcboard".
std::string value_sentence(const Option& option);

CommandLine parse_command_line(const std::vector<std::string>& arguments);

// The usage lines, the whole help text, and the version lines.
std::string usage_text();
std::string help_text();
std::string version_text();

// The exit status of a usage error.
constexpr int kUsageStatus = 2;

}  // namespace adagious::driver
