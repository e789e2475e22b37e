#include "textfile/file_name.h"

#include <algorithm>
#include <initializer_list>

#include "error/error.h"
#include "textfile/ascii.h"
#include "textfile/host_name.h"

namespace adagious::textfile {

namespace {

using error::ErrorNumber;
using error::raise_error;

constexpr std::size_t kMaxPathLength = 129;
constexpr std::string_view kForbidden = "\"+,:;<=>[]|";

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

// Raises kBadFileName (64), saying what in the name the rules refuse.
[[noreturn]] void bad_file_name(std::string_view reason) {
  raise_error(ErrorNumber::kBadFileName, reason);
}

// A reason made of its pieces, appended (see join_host() for why not +).
std::string joined(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (const std::string_view piece : pieces) {
    text += piece;
  }
  return text;
}

std::vector<std::string_view> split_components(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || is_separator(path[i])) {
      parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::vector<std::string> host_directories(const std::string& path) {
  std::vector<std::string> directories;
  for (const std::string_view part : split_components(path)) {
    if (!part.empty()) {
      directories.emplace_back(part);
    }
  }
  return directories;
}

// Host paths are built by appending: GCC 12 warns falsely (-Wrestrict) on
// operator+ and on assigning a literal here.
std::string join_host(const std::string& directory, const std::string& name) {
  std::string path = directory;
  if (!path.ends_with('/')) {
    path += '/';
  }
  path += name;
  return path;
}

// Whether a lookup may take an entry whose eight-plus-three form matches.
enum class ShortForms : std::uint8_t { kMatch, kIgnore };

// The host entry in `directory` that stands for `component`, if any.
std::optional<std::string> find_entry(platform::FileSystem& file_system,
                                      const std::string& directory, const NameComponent& component,
                                      ShortForms short_forms) {
  if (!component.given.empty() && component.given != component.written) {
    // The exact name, case aside, wins over any entry that only shapes to
    // the same eight-plus-three name.
    const std::string exact = upper_cased(component.given);
    for (const std::string& name : file_system.list_directory(directory)) {
      if (upper_cased(name) == exact) {
        return name;
      }
    }
  }
  const bool there = file_system.locate(join_host(directory, component.written)).kind !=
                     platform::EntryKind::kMissing;
  if (there && short_forms == ShortForms::kMatch) {
    return component.written;
  }
  // A directory that cannot be listed cannot tell more than the host did.
  const std::vector<std::string> names = file_system.list_directory(directory);
  for (const std::string& name : names) {
    if (upper_cased(name) == component.folded) {
      return there ? component.written : name;
    }
  }
  if (there && !names.empty()) {
    // The host finds the name, but no entry of the directory is called so:
    // it is another form of a name there (a Windows short alias), and a
    // file to be written is never one found only that way.
    raise_error(ErrorNumber::kPathFileAccessError,
                "names a file there only through another form of its name");
  }
  if (short_forms == ShortForms::kMatch) {
    std::vector<std::string> matches;
    for (const std::string& name : names) {
      if (name == "." || name == ".." || name.empty() || name[0] == '.') {
        continue;
      }
      const std::optional<std::string> shaped = short_form(name);
      if (shaped && upper_cased(*shaped) == component.folded) {
        matches.push_back(name);
      }
    }
    if (matches.size() > 1) {
      // Which one the operator meant, no rule can tell.
      std::string candidates;
      for (const std::string& match : matches) {
        if (!candidates.empty()) {
          candidates += ", ";
        }
        candidates += match;
      }
      raise_error(ErrorNumber::kPathFileAccessError,
                  joined({"'", component.given, "' is ", component.written,
                          " in eight-plus-three form, as are ", candidates, " here"}));
    }
    if (!matches.empty()) {
      return matches.front();
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> short_form(std::string_view component) {
  std::string_view base = component;
  std::string_view extension;
  const std::size_t dot = component.find('.');
  if (dot == std::string_view::npos) {
    if (base.size() > 8) {
      extension = base.substr(8);
      base = base.substr(0, 8);
    }
  } else {
    base = component.substr(0, dot);
    extension = component.substr(dot + 1);
    if (base.size() > 8 || extension.find('.') != std::string_view::npos) {
      return std::nullopt;
    }
  }
  extension = extension.substr(0, std::min<std::size_t>(extension.size(), 3));
  std::string shaped(base);
  if (!extension.empty()) {
    shaped += '.';
    shaped += extension;
  }
  return shaped;
}

std::string shown_host_path(std::string path) {
  const bool drive = path.size() >= 2 && path[1] == ':';
  if (drive || path.find('\\') != std::string::npos) {
    std::replace(path.begin(), path.end(), '/', '\\');
  }
  return path;
}

namespace {

// The drive, the name's own or the current one, and the rest of the name.
// The name starts from the drive's root, and a relative name from the host
// directories of the drive's current directory under it. A drive the host
// does not have leaves the start empty, for find_host_path() to refuse, so
// that a bad name on it is refused as a bad name first.
// Raises kDeviceUnavailable (68) for a relative name on a drive the host
// does not have, or whose current directory is unknown.
std::string_view take_drive(std::string_view name, platform::FileSystem& file_system,
                            DosName& result, std::vector<std::string>& host) {
  std::string_view rest = name;
  char letter = 0;
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    letter = upper_ascii(name[0]);
    rest = name.substr(2);
  }
  const platform::Drive drive = file_system.drive(letter);
  const bool relative = rest.empty() || !is_separator(rest[0]);
  if (drive.fault != platform::Fault::kNone) {
    if (relative) {
      raise_error(ErrorNumber::kDeviceUnavailable);
    }
    return rest;
  }
  result.host_base = drive.root;
  if (relative) {
    if (drive.current.empty() || !drive.current.starts_with(drive.root)) {
      raise_error(ErrorNumber::kDeviceUnavailable);
    }
    host = host_directories(drive.current.substr(drive.root.size()));
  }
  return rest;
}

// Raises kBadFileName (64) for a byte below 0x20 or one of "+,:;<=>[]|.
void check_bytes(std::string_view rest, platform::FileSystem& file_system) {
  for (const char c : rest) {
    if (stands_for_lacked_character(c, file_system)) {
      // Not in any file: a Ctrl-Z there ends the file's text before it.
      bad_file_name(kLackedCharacter);
    }
    if (static_cast<unsigned char>(c) < 0x20) {
      bad_file_name("a control character, which no DOS name holds");
    }
    if (kForbidden.find(c) != std::string_view::npos) {
      bad_file_name(
          joined({"the character ", std::string_view(&c, 1), ", which no DOS name holds"}));
    }
  }
}

// Walks the components: "." stays, ".." climbs (into the working directory's
// host directories when the name has none left), any other takes its
// eight-plus-three form. Raises kBadFileName (64) for an empty component, a
// wildcard in the last, "..." or a leading dot, ".." above the root, and a
// component with no eight-plus-three form.
void walk_components(std::string_view rest, DosName& result, std::vector<std::string>& host) {
  const bool absolute = !rest.empty() && is_separator(rest[0]);
  std::vector<std::string_view> parts = split_components(rest);
  if (rest.empty() || (absolute && rest.size() == 1)) {
    parts.clear();  // "C:" alone is the current directory, "C:\\" the root.
  } else if (absolute) {
    parts.erase(parts.begin());  // The empty text in front of the root separator.
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    // A part of blanks only names nothing: Windows drops them all, and
    // another host would make a file no one can type.
    if (part.find_first_not_of(' ') == std::string_view::npos) {
      bad_file_name(part.empty() ? "an empty part between two separators"
                                 : "a part of blanks only");
    }
    if (i + 1 == parts.size() && part.find_first_of("*?") != std::string_view::npos) {
      bad_file_name("a wildcard (* or ?) in the file's name");
    }
    if (part == ".") {
      continue;
    }
    if (part == "..") {
      if (!result.components.empty()) {
        result.components.pop_back();
      } else if (!host.empty()) {
        host.pop_back();
      } else {
        bad_file_name(".. above the root of the drive");
      }
      continue;
    }
    if (part[0] == '.') {
      bad_file_name(joined({"'", part, "' begins with a dot"}));
    }
    std::optional<std::string> shaped = short_form(part);
    if (!shaped) {
      const std::size_t dot = part.find('.');
      bad_file_name(dot > 8 ? joined({"'", part,
                                      "' has more than the eight characters a DOS name has "
                                      "before its dot"})
                            : joined({"'", part, "' has a second dot, which no DOS name has"}));
    }
    std::string upper = upper_cased(*shaped);
    result.components.push_back({std::move(*shaped), std::move(upper), std::string(part)});
  }
}

// Raises kBadFileName (64) for a DOS path (C:\ and the components) of
// more than 129 bytes.
void check_length(const DosName& name) {
  std::size_t dos_length = 3;  // "C:\"
  for (const NameComponent& component : name.components) {
    dos_length += component.folded.size() + 1;
  }
  if (!name.components.empty()) {
    --dos_length;  // No separator after the last component.
  }
  if (dos_length > kMaxPathLength) {
    bad_file_name("longer than the 129 characters of a DOS path");
  }
}

}  // namespace

DosName parse_file_name(std::string_view name, platform::FileSystem& file_system) {
  if (name.empty()) {
    raise_error(ErrorNumber::kBadFileNameOrNumber, "the name is empty");
  }
  DosName result;
  std::vector<std::string> host;
  const std::string_view rest = take_drive(name, file_system, result, host);
  check_bytes(rest, file_system);
  walk_components(rest, result, host);
  check_length(result);
  for (const NameComponent& component : result.components) {
    if (file_system.is_device_name(component.folded)) {
      // It would be the device, in any directory.
      bad_file_name(joined({"'", component.written, "' is the name of a device"}));
    }
  }
  for (const std::string& directory : host) {
    result.host_base = join_host(result.host_base, directory);
  }
  return result;
}

std::string find_host_path(const DosName& name, Purpose purpose,
                           platform::FileSystem& file_system) {
  if (name.host_base.empty()) {
    raise_error(ErrorNumber::kDeviceUnavailable, "no such drive here");
  }
  if (name.components.empty()) {
    raise_error(ErrorNumber::kPathFileAccessError, "names a directory, not a file");
  }
  std::string directory = name.host_base;
  for (std::size_t i = 0; i + 1 < name.components.size(); ++i) {
    const std::optional<std::string> entry =
        find_entry(file_system, directory, name.components[i], ShortForms::kMatch);
    if (!entry) {
      raise_error(ErrorNumber::kPathNotFound,
                  joined({"no directory ",
                          shown_host_path(join_host(directory, name.components[i].written))}));
    }
    directory = join_host(directory, *entry);
    if (file_system.locate(directory).kind != platform::EntryKind::kDirectory) {
      raise_error(ErrorNumber::kPathNotFound,
                  joined({shown_host_path(directory), " is not a directory"}));
    }
  }
  if (file_system.locate(directory).kind != platform::EntryKind::kDirectory) {
    raise_error(ErrorNumber::kPathNotFound, joined({"no directory ", shown_host_path(directory)}));
  }
  const NameComponent& last = name.components.back();
  const std::optional<std::string> entry =
      find_entry(file_system, directory, last,
                 purpose == Purpose::kReading ? ShortForms::kMatch : ShortForms::kIgnore);
  std::string path = join_host(directory, entry ? *entry : last.written);
  if (entry && file_system.locate(path).kind == platform::EntryKind::kDirectory) {
    raise_error(ErrorNumber::kPathFileAccessError, "is a directory");
  }
  return path;
}

}  // namespace adagious::textfile
