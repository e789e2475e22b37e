#pragma once

#include <string>

#include "platform/fault.h"

namespace adagious::platform {

// Reads standard input to its end into `bytes`.
Fault read_standard_input(std::string& bytes);

// Opens /dev/null on any of standard input, output and error that the
// process was started without, so that no file the program opens later can
// land on one of them and receive console text.
void reserve_standard_streams();

// Makes a write that cannot be done fail instead of ending the process: a
// closed pipe on standard output loses the console text and nothing else,
// and a file-size limit makes the bulletin's write fail with a full disk.
void ignore_write_signals();

}  // namespace adagious::platform
