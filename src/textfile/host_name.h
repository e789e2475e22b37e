#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace adagious::textfile {

// Why a name that holds platform::kSubstitute names no file on a host whose
// names are code page 437: the byte stands for a character of the command
// line that the code page lacks.
inline constexpr std::string_view kLackedCharacter =
    "a character that code page 437 lacks, which names here cannot hold";

// Whether `c` in a name stands for such a character on this host (on a
// host of UTF-8 names the byte is a control character as it is).
bool stands_for_lacked_character(char c, platform::FileSystem& file_system);

// Whether a host path holds such a character, so that no file can be
// found by it.
bool holds_lacked_character(std::string_view host_path, platform::FileSystem& file_system);

// Raises kBadFileName (64), with the reason, for a host path of a file to be
// written that the host could keep no file under: a part that holds a
// character the host keeps out of names ('?' on Windows), or that names a
// device other than the null device (the console, a printer port). The null
// device (NUL on Windows) takes the text and keeps none, as /dev/null does;
// a host without such names (Linux) refuses none of them. On a host with
// device names, a path of its device namespace (\\.\NUL) follows the same
// rules as the bare name, a drive's path there (\\.\C:\x) is that path,
// and any other device there is refused.
// Returns the path to open: the host path, or the bare name of the null
// device or the drive's path that a device-namespace path spells.
std::string checked_host_path(std::string_view host_path, platform::FileSystem& file_system);

}  // namespace adagious::textfile
