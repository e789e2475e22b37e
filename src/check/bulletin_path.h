#pragma once

#include <optional>
#include <string>

#include "error/error.h"
#include "platform/file_system.h"
#include "rules/report.h"
#include "textfile/channels.h"

namespace adagious::check {

// The bulletin path as a run would write it, told without writing: where the
// name rules shorten a part without a word, and what opening it for writing
// would meet, by the rules the run itself uses (Channels::foresee_writing()).
// Call it once the input files have been read on `files`, so that a path
// naming one of them is told.
void check_bulletin_path(rules::Report& report, textfile::Channels& files, const std::string& path);

// The failure a run's open of the bulletin at `path` would raise, by the
// same rules (the dry run's foresight), or none; called as the check is.
std::optional<error::RunError> foreseen_failure(textfile::Channels& files, const std::string& path);

}  // namespace adagious::check
