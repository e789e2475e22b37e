#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/host.h"
#include "textfile/channels.h"

namespace adagious::check {

// How a check cuts the quote file for its threads: up to `count` stretches
// of whole lines, none under `smallest` bytes, each on a thread; the
// repeat search then takes as many threads. The report is the same for any
// cut.
struct StretchPlan {
  std::size_t count = 1;
  std::uint64_t smallest = 0;
};
// A stretch a processor, up to eight, none under 8 MiB: a small file is one.
StretchPlan host_stretch_plan();

// Checks ADAGIOUS.CFG and ADAGIOUS.DAT of the current directory with the
// byte rules of the run, and the bulletin path; writes the report to
// standard output and no file. Returns the exit status: 0 when nothing was
// found, 1 for warnings only, else the error number a run would fail with.
// Raises the text-file errors when the configuration cannot be read or the
// quote file opened (53, 62, ...), as a run would. With `every_line`, each
// kind of finding lists all its lines, not the first few.
int check_run(platform::Host& host, textfile::Channels& files,
              const StretchPlan& stretches = host_stretch_plan(), bool every_line = false);

}  // namespace adagious::check
