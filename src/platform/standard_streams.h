#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/fault.h"
#include "platform/file_system.h"

namespace adagious::platform {

// Reads the next bytes of standard input, up to `size` of them; a count of
// 0 at its end.
Transferred read_standard_input(std::uint8_t* buffer, std::size_t size);

// Opens /dev/null on any of standard input, output and error that the
// process was started without, so that no file the program opens later can
// land on one of them and receive console text.
void reserve_standard_streams();

// Makes a write that cannot be done fail instead of ending the process: a
// closed pipe on standard output loses the console text and nothing else,
// and a file-size limit makes the bulletin's write fail with a full disk.
void ignore_write_signals();

}  // namespace adagious::platform
