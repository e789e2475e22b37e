#pragma once

#include <string_view>

#include "platform/file_system.h"

namespace adagious::textfile {

// Raises kBadFileName (64), with the reason, for a host path of a file to be
// written that the host could keep no file under: a part that holds a
// character the host keeps out of names ('?' on Windows), or that names a
// device other than the null device (the console, a printer port). The null
// device (NUL on Windows) takes the text and keeps none, as /dev/null does;
// a host without such names (Linux) refuses none of them.
void check_host_name(std::string_view host_path, platform::FileSystem& file_system);

}  // namespace adagious::textfile
