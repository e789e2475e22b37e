#include "textfile/host_name.h"

#include <algorithm>
#include <optional>
#include <string>

#include "error/error.h"
#include "textfile/ascii.h"

namespace adagious::textfile {

namespace {

using error::ErrorNumber;
using error::raise_error;

// The path after what names where it starts: the long-path prefix "\\?\"
// and a drive's "C:", whose colon is no part of a name.
std::string_view without_start(std::string_view path) {
  for (const std::string_view prefix : {"\\\\?\\", "//?/"}) {
    if (path.starts_with(prefix)) {
      path.remove_prefix(prefix.size());
      break;
    }
  }
  if (path.size() >= 2 && path[1] == ':' && upper_ascii(path[0]) >= 'A' &&
      upper_ascii(path[0]) <= 'Z') {
    path.remove_prefix(2);
  }
  return path;
}

// The start of a path in the device namespace of a host that has device
// names (Windows), in either separator.
constexpr std::string_view kDeviceNamespace = "\\\\.\\";

// Whether the path is one of the host's device namespace, where the host
// has device names: "" after it stands for none.
std::optional<std::string_view> device_part(std::string_view path,
                                            platform::FileSystem& file_system) {
  if (path.size() < kDeviceNamespace.size() ||
      file_system.device_name("NUL") != platform::DeviceName::kNull) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < kDeviceNamespace.size(); ++i) {
    const char wanted = kDeviceNamespace[i];
    if (path[i] != wanted && (wanted != '\\' || path[i] != '/')) {
      return std::nullopt;
    }
  }
  const std::string_view rest = path.substr(kDeviceNamespace.size());
  return rest.substr(0, rest.find_first_of("/\\"));
}

void check_part(std::string_view part, platform::FileSystem& file_system) {
  const std::string_view reserved = file_system.reserved_characters();
  for (const char c : part) {
    if (reserved.find(c) == std::string_view::npos) {
      continue;
    }
    if (stands_for_lacked_character(c, file_system)) {
      raise_error(ErrorNumber::kBadFileName, kLackedCharacter);
    }
    if (static_cast<unsigned char>(c) < 0x20) {
      raise_error(ErrorNumber::kBadFileName,
                  "a control character, which no file name holds on this host");
    }
    std::string reason = "the character ";
    reason += c;
    reason += ", which no file name holds on this host";
    raise_error(ErrorNumber::kBadFileName, reason);
  }
  std::string quoted = "'";
  quoted += part;
  quoted += '\'';
  switch (file_system.device_name(upper_cased(part))) {
    case platform::DeviceName::kNone:
    case platform::DeviceName::kNull:
      return;
    case platform::DeviceName::kConsole:
      raise_error(ErrorNumber::kBadFileName, quoted + " is the console, not a file");
    case platform::DeviceName::kOther:
      raise_error(ErrorNumber::kBadFileName, quoted + " is the name of a device, not of a file");
  }
}

}  // namespace

bool stands_for_lacked_character(char c, platform::FileSystem& file_system) {
  return c == platform::kSubstitute &&
         file_system.name_encoding() == platform::NameEncoding::kCodePage437;
}

bool holds_lacked_character(std::string_view host_path, platform::FileSystem& file_system) {
  return std::any_of(host_path.begin(), host_path.end(),
                     [&](char c) { return stands_for_lacked_character(c, file_system); });
}

std::string checked_host_path(std::string_view host_path, platform::FileSystem& file_system) {
  std::string_view rest = without_start(host_path);
  std::string opened(host_path);
  if (const std::optional<std::string_view> device = device_part(rest, file_system)) {
    rest.remove_prefix(kDeviceNamespace.size());
    if (rest.size() >= 2 && rest[1] == ':') {
      // A drive's path, as the drive names it.
      opened = std::string(rest);
      rest = without_start(rest);
    } else {
      check_part(*device, file_system);
      // Only the null device is left to take the text, and only alone.
      if (file_system.device_name(upper_cased(*device)) == platform::DeviceName::kNone ||
          device->size() != rest.size()) {
        raise_error(ErrorNumber::kBadFileName, "a device path (\\\\.\\), which names no file");
      }
      return std::string(*device);  // The null device, by its bare name.
    }
  }
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find_first_of("/\\", start);
    if (end == std::string_view::npos) {
      end = rest.size();
    }
    check_part(rest.substr(start, end - start), file_system);
    start = end + 1;
  }
  return opened;
}

}  // namespace adagious::textfile
