#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace adagious::textfile {

// One component of a DOS name in its eight-plus-three form, as written and
// with a-z folded to upper case.
struct NameComponent {
  std::string written;  // "daily.bbs" for "daily.bbsx"
  std::string folded;   // "DAILY.BBS"
  std::string given;    // "daily.bbsx": as the name spells it.
};

// A file name after the DOS name rules, ready to be found on the host.
//
// Drive letters are the host's own (FileSystem::drive): a name without one
// is on the current drive, and a relative name starts from its drive's
// current directory; ".." may climb into it, and the host's own directories
// are taken as they are, never checked against the DOS rules.
struct DosName {
  // The host directory the components start from; empty for a drive the
  // host does not have.
  std::string host_base;
  std::vector<NameComponent> components;
};

// Applies the name rules to `name`.
// Raises kBadFileNameOrNumber (52) for an empty name; kDeviceUnavailable
// (68) for a relative name on a drive the host does not have (or whose
// current directory is unknown); kBadFileName (64) for a byte below 0x20 or
// one of "+,:;<=>[]| after the drive, a wildcard in the last component, an
// empty component or one of blanks only, "..." or a component starting
// with a dot, ".." above the
// root, a second dot or a dot after more than eight characters, and a DOS
// path (C:\ and the components) of more than 129 bytes, and a component
// that names one of the host's devices (NUL, COM1 and the like on Windows).
DosName parse_file_name(std::string_view name, platform::FileSystem& file_system);

// The eight-plus-three form of one component: characters after the eighth
// of a base name begin the extension; an extension keeps three characters.
// Empty when the component has no such form (a second dot, or a dot after a
// base name of more than eight characters).
std::optional<std::string> short_form(std::string_view component);

enum class Purpose { kReading, kWriting };

// Finds the host path of the name. Every component is looked up as the
// name spells it (case aside, that entry wins over every other form), then
// as its eight-plus-three form spells it, then ignoring case, then
// (directories, and a file to be read) by the eight-plus-three form of each
// entry; where that form fits more than one entry, none spelled so, the
// name is refused with kPathFileAccessError (75) and the candidates. A file
// to be written that is not found is created under its written form, so an
// existing file is never taken over through its short form.
// Raises kDeviceUnavailable (68) for a drive the host does not have,
// kPathNotFound (76) when a directory on the way does not exist,
// kPathFileAccessError (75) when the name is a directory.
std::string find_host_path(const DosName& name, Purpose purpose, platform::FileSystem& file_system);

// A host path as a message shows it: with backslashes throughout when it
// begins with a drive or has any (a Windows path, to which the name's parts
// were joined by '/').
std::string shown_host_path(std::string path);

}  // namespace adagious::textfile
