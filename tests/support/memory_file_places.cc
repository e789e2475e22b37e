// The places of MemoryFileSystem: a directory held open by its path, as the
// memory model has no links and never moves a directory.

#include "memory_file_system.h"

namespace adagious::testkit {

using platform::Fault;

// A held "/" already ends in a slash, so the name "a" gives "/a" there and "/work/a" under
// "/work". The handle must be open, or at() throws.
std::string MemoryFileSystem::path_at(int directory, const std::string& name) const {
  const std::string& held = handles_.at(directory).directory;
  return held.ends_with('/') ? held + name : held + "/" + name;
}

// Takes files and directories alike. Marking the handle holds_only keeps it out of open_handles()
// and spares its close the kClose fault.
platform::Opened MemoryFileSystem::hold(const std::string& path) {
  const auto found = files_.find(resolve(path));
  if (found == files_.end()) {
    return {-1, Fault::kNotFound};
  }
  const platform::Opened held = keep(found->second);
  handles_.at(held.handle).holds_only = true;
  return held;
}

// The new handle shares the node, so the data stays alive after the first handle closes. Its own
// position starts at 0 and it carries no lock.
platform::Opened MemoryFileSystem::duplicate(int handle) {
  const platform::Opened held = keep(handles_.at(handle).node);
  handles_.at(held.handle).holds_only = true;
  return held;
}

platform::Place MemoryFileSystem::find_place(const std::string& path) {
  if (cut_here()) {
    return {-1, {}, Fault::kNotReady, {}};
  }
  if (const Fault fault = fail(Call::kFindPlace); fault != Fault::kNone) {
    return {-1, {}, fault, {}};
  }
  const std::string& resolved = resolve(path);
  // "/work/a.txt" gives the holder "/work" and the name "a.txt". The directory must exist, but the
  // file need not.
  const std::string holder = parent(resolved);
  const auto found = files_.find(holder);
  if (found == files_.end() || !found->second->directory) {
    return {-1, {}, Fault::kPathNotFound, {}};
  }
  const platform::Opened held = keep(found->second);
  handles_.at(held.handle).directory = holder;
  handles_.at(held.handle).holds_only = true;
  return {held.handle, resolved.substr(resolved.rfind('/') + 1), Fault::kNone, {}};
}

void MemoryFileSystem::let_go(int handle) {
  // This copy keeps the node alive past the erase, so note_gone() can still read its links and see
  // whether another handle has it.
  const std::shared_ptr<Node> node = handles_.at(handle).node;
  handles_.erase(handle);
  note_gone(node);
}

platform::Opened MemoryFileSystem::open_write_at(int directory, const std::string& name) {
  const platform::Opened opened = open(path_at(directory, name), Call::kOpenWrite);
  if (opened.fault == Fault::kNone) {
    // A handle exists by now, so it has to go before the fault is returned, or open_handles()
    // would go on counting it.
    if (const Fault fault = fail(Call::kOpenedLook); fault != Fault::kNone) {
      let_go(opened.handle);
      return {-1, fault};
    }
  }
  return opened;
}

platform::Opened MemoryFileSystem::create_at(int directory, const std::string& name) {
  return create(path_at(directory, name));
}

platform::Opened MemoryFileSystem::create_private_at(int directory, const std::string& name) {
  if (cut_here()) {
    return {-1, Fault::kNotReady};
  }
  if (const Fault fault = fail(Call::kOpenReplacement); fault != Fault::kNone) {
    return {-1, fault};
  }
  const std::string path = path_at(directory, name);
  if (files_.count(path)) {
    return {-1, Fault::kExists};
  }
  if (read_only) {
    return {-1, Fault::kAccessDenied};
  }
  add_file(path, "");
  const platform::Opened made = keep(files_.at(path));
  // The name was made before this look, so a fault takes back both the handle and the name.
  if (const Fault fault = fail(Call::kMadeLook); fault != Fault::kNone) {
    let_go(made.handle);
    --files_.at(path)->links;
    files_.erase(path);
    return {-1, fault};
  }
  // Set directly and not through lock(), so `locks` does not rise. While this handle is open,
  // remove_leftover_at() leaves the file alone.
  handles_.at(made.handle).locked = true;
  return made;
}

Fault MemoryFileSystem::rename_at(int directory, const std::string& from, const std::string& to) {
  return rename(path_at(directory, from), path_at(directory, to), true);
}

Fault MemoryFileSystem::remove_at(int directory, const std::string& name) {
  return remove(path_at(directory, name));
}

std::vector<std::string> MemoryFileSystem::list_at(int directory) {
  return list_directory(handles_.at(directory).directory);
}

// False stands for a missing name, a directory, a locked file and a failed remove alike.
bool MemoryFileSystem::remove_leftover_at(int directory, const std::string& name) {
  const std::string path = path_at(directory, name);
  const auto found = files_.find(path);
  if (found == files_.end() || found->second->directory) {
    return false;
  }
  // Nodes are compared, not paths, so a lock taken through another hard link counts too. An open
  // handle without a lock does not stop the removal.
  for (const auto& [handle, open] : handles_) {
    if (open.locked && open.node == found->second) {
      return false;
    }
  }
  return remove(path) == Fault::kNone;
}

}  // namespace adagious::testkit
