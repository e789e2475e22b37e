#pragma once

#include <cstdint>

#include "platform/file_system.h"
#include "rules/report.h"
#include "textfile/channels.h"

namespace adagious::check {

// Checks the files of the day's quote beside ADAGIOUS.DAT, those that are
// there: ADAGIOUS.DAY line by line (each date form, the quote with the
// quote file's rules, a line a run fails on, LF line ends), and whether
// ADAGIOUS.HIS can serve a run or would be started afresh (damaged, or
// kept for another quote file: `quotes` is the quote file's count). Raises
// the text-file errors of reading them.
void check_day_files(rules::Report& report, textfile::Channels& files,
                     platform::FileSystem& file_system, std::uint64_t quotes, int channel);

}  // namespace adagious::check
