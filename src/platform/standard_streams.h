#pragma once

namespace adagious::platform {

// Opens /dev/null on any of standard input, output and error that the
// process was started without, so that no file the program opens later can
// land on one of them and receive console text.
void reserve_standard_streams();

}  // namespace adagious::platform
