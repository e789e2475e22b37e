#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/options.h"
#include "exporter/export_run.h"
#include "platform/host.h"

namespace adagious::driver {

// The regions of a run, shown after "At" in the error line: from the start
// to the seeding of the generator, from the draw to the end of a normal run,
// and the documentation run. The driver sets the region between stages; the
// stages never know it.
constexpr std::int32_t kStartRegion = 0;
constexpr std::int32_t kNormalRunRegion = 100;
constexpr std::int32_t kDocumentationRegion = 10000;

// The command-line text as the switch test sees it: up to a CR, blanks in
// front dropped, a-z upper-cased, nothing else changed.
std::string command_line_text(std::string_view command_line);
// True for exactly "/DOC" or "/DIZ" after command_line_text().
bool selects_documentation(std::string_view command_line);

// The whole program: title box, then the documentation run or the daily
// job, every failure ending in the error trap. `command_line` is the text
// after the program name. Returns the exit status: 0 for a completed run,
// else the error number.
// `quote`, when given, is written in place of the pick (error 5 when the
// file has no such line). Each of `also` is written after the bulletin, from
// the same lines (see exporter::export_forms). `day` asks for the history
// or another date.
int run(platform::Host& host, std::string_view command_line,
        std::optional<std::uint64_t> quote = std::nullopt,
        const std::vector<exporter::AlsoForm>& also = {}, const DayOptions& day = {});

// Today's pick (or `quote`) and the bulletin the daily job would write with
// it, shown as the preview shows a file, then a line that says which quote
// of how many and where it would go. Writes and locks nothing.
int run_dry_run(platform::Host& host, std::optional<std::uint64_t> quote,
                const DayOptions& day = {});

// The preview of a display file (see preview.h), ending with a line on
// standard error for a failure. Returns the exit status.
int run_preview(platform::Host& host, const std::optional<std::string>& file);
// The check of the daily job's files (see check.h), likewise.
int run_check(platform::Host& host, bool every_line = false);

// The program as main() starts it, with the arguments after the program
// name: the help, version and usage texts for the options, run() for
// anything else, with the arguments left after the options joined with
// single blanks as its command-line text, on every host. Returns the exit
// status.
int run_program(platform::Host& host, const std::vector<std::string>& arguments);

}  // namespace adagious::driver
