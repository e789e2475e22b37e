#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
  kUsageError,  // An argument that begins with '-' and is no option.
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
  // -C DIR, --directory=DIR: the directory to run in, as if started there.
  std::optional<std::string> directory = std::nullopt;
};

CommandLine parse_command_line(const std::vector<std::string>& arguments);

// The two usage lines, the whole help text, and the version lines.
std::string usage_text();
std::string help_text();
std::string version_text();

// The exit status of an unknown option.
constexpr int kUsageStatus = 2;

}  // namespace adagious::driver
