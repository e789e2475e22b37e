#pragma once

#include "console/console.h"
#include "textfile/channels.h"

namespace adagious::docs {

// Writes ADAGIOUS.DOC (channel 1) and then FILE_ID.DIZ (channel 4) into the
// current directory, with its console lines in white. Raises the text-file
// errors of opening, writing and closing them.
void documentation_run(console::Console& console, textfile::Channels& files);

}  // namespace adagious::docs
