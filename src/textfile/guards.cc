// The guards of the channel table: the files a run reads, or names to
// guard(), are never written, nor a case variant of one where the host keeps
// both in one directory; and what an open for writing would meet, foreseen
// for the check.

#include <algorithm>
#include <string>
#include <utility>

#include "error/error.h"
#include "error/fault_table.h"
#include "keptfile/kept_file.h"
#include "textfile/ascii.h"
#include "textfile/channels.h"
#include "textfile/file_name.h"

namespace adagious::textfile {

namespace {

using error::ErrorNumber;
using error::Operation;
using platform::Fault;

}  // namespace

void Channels::guard_host_file(const std::string& host_path) {
  guard_path(host_path, host_path);
}

void Channels::guard_path(const std::string& host_path, std::string name) {
  const platform::Opened held = file_system_.hold(host_path);
  const platform::FileId id = held.fault == Fault::kNone ? file_system_.identify(held.handle)
                                                         : file_system_.identify_path(host_path);
  if (id.inode != 0) {
    add_guarded(id, host_path, std::move(name), held.handle);
  } else if (held.fault == Fault::kNone) {
    file_system_.close(held.handle);
  }
}

void Channels::let_go(Guarded& guarded) {
  if (guarded.held >= 0) {
    file_system_.close(guarded.held);
    guarded.held = -1;
  }
}

void Channels::guard(std::string_view name) {
  try {
    const DosName dos_name = parse_file_name(name, file_system_);
    guard_path(find_host_path(dos_name, Purpose::kReading, file_system_), std::string(name));
  } catch (const error::RunError&) {
    // A file that cannot be found needs no guard.
  }
}

void Channels::hold_name(std::string_view name) {
  try {
    const DosName dos_name = parse_file_name(name, file_system_);
    const std::string path = find_host_path(dos_name, Purpose::kWriting, file_system_);
    add_guarded(file_system_.identify_path(path), path, std::string(name), -1);
  } catch (const error::RunError&) {
    // A name that cannot be written needs no hold.
  }
}

void Channels::release_name(std::string_view name) {
  std::erase_if(guarded_, [&](Guarded& guarded) {
    if (guarded.name != name) {
      return false;
    }
    let_go(guarded);
    return true;
  });
}

const Channels::Guarded* Channels::guarded_file(const platform::FileId& id) const {
  for (const Guarded& guarded : guarded_) {
    if (guarded.id.same_file(id)) {
      return &guarded;
    }
  }
  return nullptr;
}

// A case variant of a file read or guarded is never written, where the host
// keeps both in one directory: to DOS they are one file.
namespace {

// A host path cut into its directory and its last name, at the last '/' or
// '\\' (which Windows takes as one too).
std::pair<std::string, std::string> directory_and_name(const std::string& host_path) {
  const std::size_t cut = host_path.find_last_of("/\\");
  if (cut == std::string::npos) {
    return {".", host_path};
  }
  return {cut == 0 ? host_path.substr(0, 1) : host_path.substr(0, cut), host_path.substr(cut + 1)};
}

}  // namespace

void Channels::add_guarded(const platform::FileId& id, const std::string& host_path,
                           std::string name, int held) {
  guarded_.push_back({id, upper_cased(host_path), std::move(name),
                      file_system_.identify_path(directory_and_name(host_path).first), held});
}

bool Channels::held_already(const platform::FileId& id, const std::string& host_path,
                            std::string_view name) const {
  const std::string folded = upper_cased(host_path);
  return std::any_of(guarded_.begin(), guarded_.end(), [&](const Guarded& guarded) {
    return guarded.held >= 0 && guarded.id.same_file(id) && guarded.name == name &&
           guarded.folded_path == folded;
  });
}

const Channels::Guarded* Channels::guarded_variant_anywhere(const std::string& host_path) {
  const auto [directory, name] = directory_and_name(host_path);
  const std::string folded = upper_cased(name);
  const platform::FileId where = file_system_.identify_path(directory);
  for (const Guarded& guarded : guarded_) {
    if (guarded.directory.same_file(where) &&
        directory_and_name(guarded.folded_path).second == folded) {
      return &guarded;
    }
  }
  return guarded_variant(host_path);
}

const Channels::Guarded* Channels::guarded_variant(const std::string& host_path) const {
  const std::string folded = upper_cased(host_path);
  for (const Guarded& guarded : guarded_) {
    if (guarded.folded_path == folded) {
      return &guarded;
    }
  }
  return nullptr;
}

Channels::WritingOutlook Channels::foresee_writing(std::string_view name) {
  WritingOutlook outlook;
  const auto refuse = [&](Refusal refusal, ErrorNumber number) {
    outlook.refusal = refusal;
    outlook.number = number;
    return outlook;
  };
  try {
    const DosName dos_name = parse_file_name(name, file_system_);
    outlook.host_path = find_host_path(dos_name, Purpose::kWriting, file_system_);
  } catch (const error::RunError& failure) {
    outlook.reason = failure.reason;
    return refuse(Refusal::kName, failure.number);
  }
  const std::string& path = outlook.host_path;
  const platform::Located located = file_system_.locate(path);
  outlook.kind = located.kind;
  const Guarded* guarded = guarded_variant(path);
  if (guarded == nullptr) {
    guarded = guarded_file(file_system_.identify_path(path));
  }
  if (guarded != nullptr) {
    outlook.guarded = guarded->name;
    return refuse(Refusal::kGuarded, ErrorNumber::kPathFileAccessError);
  }
  const platform::Place place = file_system_.find_place(path);
  if (place.directory >= 0) {
    file_system_.close(place.directory);
  }
  if (place.fault == Fault::kAccessDenied && !place.refused_link.empty()) {
    outlook.reason = keptfile::unsafe_link_reason(place.refused_link);
    return refuse(Refusal::kUnsafeLink, ErrorNumber::kPathFileAccessError);
  }
  if (located.link && located.kind == platform::EntryKind::kMissing) {
    return refuse(Refusal::kLinkToNothing, ErrorNumber::kPathFileAccessError);
  }
  if (located.kind == platform::EntryKind::kSocket) {
    return refuse(Refusal::kSocket, error_for(Operation::kOpenWrite, Fault::kNoDevice));
  }
  if (!file_system_.writable(path)) {
    return refuse(Refusal::kNotWritable, error_for(Operation::kOpenWrite, Fault::kAccessDenied));
  }
  return outlook;
}

}  // namespace adagious::textfile
