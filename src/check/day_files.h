#pragma once

#include "platform/file_system.h"
#include "rules/report.h"
#include "textfile/channels.h"

namespace adagious::check {

// Checks the files of the day's quote beside ADAGIOUS.DAT, those that are
// there: ADAGIOUS.DAY line by line (each date form, the quote with the
// quote file's rules, a line a run fails on, LF line ends), and whether
// ADAGIOUS.HIS can serve a run or would be started afresh. Raises the
// text-file errors of opening ADAGIOUS.DAY.
void check_day_files(rules::Report& report, textfile::Channels& files,
                     platform::FileSystem& file_system, int channel);

}  // namespace adagious::check
