/*
 * Keeps files as a map from full path to shared node, and open handles as a second map that points
 * at the same nodes, so a file outlives its last name while a handle has it. A host call such as
 * read() or rename() first passes cut_here(), then the test's `fail` hook, and touches the maps
 * after both let it through. Writes change a node's data and sync() copies that to on_disk, which
 * is what cut_here() falls back to. When a name or a handle goes, note_gone() decides whether the
 * inode number and the disk space come free.
 */
#include "memory_file_system.h"

#include <atomic>

namespace adagious::testkit {

using platform::Fault;

// "/work" has to be there from the start, as it is the first cwd and create() refuses a path whose
// parent is not in the map.
MemoryFileSystem::MemoryFileSystem() {
  add_directory("/");
  add_directory("/work");
}

// A path that exists keeps its node, so its hard links and open handles see the new contents too,
// though under a new inode number. Takes nothing from disk_space and counts as no host call.
void MemoryFileSystem::add_file(const std::string& path, std::string contents) {
  auto& slot = files_[path];
  if (!slot) {
    slot = std::make_shared<Node>();
  }
  Node& node = *slot;
  node.directory = false;
  node.data = std::move(contents);
  node.on_disk = node.data;
  // The number freed last goes out first: after 5 and then 7 came free, the next file gets 7.
  if (reuse_inodes && !free_inodes_.empty()) {
    node.inode = free_inodes_.back();
    free_inodes_.pop_back();
  } else {
    node.inode = next_inode_++;
  }
  ++node.version;
}

void MemoryFileSystem::add_directory(const std::string& path) {
  auto node = std::make_shared<Node>();
  node->directory = true;
  node->inode = next_inode_++;
  files_[path] = std::move(node);
}

// The raised count keeps the file's inode and space in use when one of its names is removed.
// `existing` must be in the map, or at() throws.
void MemoryFileSystem::add_hard_link(const std::string& existing, const std::string& path) {
  std::shared_ptr<Node> node = files_.at(existing);
  ++node->links;
  files_[path] = std::move(node);
}

bool MemoryFileSystem::cut_here() {
  // Nothing is counted while no cut is set: the threads that read
  // stretches of a file make calls at once.
  if (power_cut_at == 0) {
    return false;
  }
  if (power_off_) {
    return true;
  }
  // With power_cut_at at 3, calls 1 and 2 pass and the third cuts. Later calls stop at the test
  // above, so the count stays at 3.
  if (++calls != power_cut_at) {
    return false;
  }
  power_off_ = true;
  // What no sync wrote through is gone, from a file that has lost its last
  // name too.
  for (auto& [path, node] : files_) {
    // The version rises just where bytes were lost, so a synced file keeps its id. A file with two
    // names is raised once, as the second visit finds data and on_disk equal.
    if (node->data != node->on_disk) {
      node->data = node->on_disk;
      ++node->version;
    }
  }
  for (auto& [handle, open] : handles_) {
    open.node->data = open.node->on_disk;
  }
  return true;
}

// The files need no work here, as cut_here() rolled them back at the cut. With power_cut_at at
// zero again, a test must set it anew for another cut.
void MemoryFileSystem::restart() {
  handles_.clear();
  power_off_ = false;
  power_cut_at = 0;
  calls = 0;
}

// Handle numbers rise from 3 and are not used again, so a stale one cannot reach a newer file.
platform::Opened MemoryFileSystem::keep(const std::shared_ptr<Node>& node) {
  handles_[next_handle_] = {node, 0};
  return {next_handle_++, Fault::kNone};
}

int MemoryFileSystem::open_handles() const {
  return static_cast<int>(std::count_if(handles_.begin(), handles_.end(), [](const auto& entry) {
    return !entry.second.holds_only;
  }));
}

std::vector<std::string> MemoryFileSystem::paths() const {
  std::vector<std::string> all;
  for (const auto& [path, node] : files_) {
    all.push_back(path);
  }
  return all;
}

// Follows one alias and no chain of them. The result may refer to the argument itself, so it must
// not outlive the string passed in.
const std::string& MemoryFileSystem::resolve(const std::string& path) const {
  const auto alias = aliases.find(path);
  return alias == aliases.end() ? path : alias->second;
}

std::string MemoryFileSystem::parent(const std::string& path) const {
  const std::size_t slash = path.rfind('/');
  // "/work/a" gives "/work", while "/a" has its slash at 0 and gives "/" rather than an empty
  // string.
  return slash == 0 ? "/" : path.substr(0, slash);
}

platform::Drive MemoryFileSystem::drive(char letter) {
  if (letter == 0 || letter == 'C') {
    return {'C', "/", cwd, Fault::kNone};
  }
  const auto found = other_drives.find(letter);
  if (found == other_drives.end()) {
    return {letter, {}, {}, Fault::kNoDevice};
  }
  return {letter, found->second.first, found->second.second, Fault::kNone};
}

std::vector<std::string> MemoryFileSystem::list_directory(const std::string& path) {
  std::vector<std::string> names;
  if (cut_here()) {
    return names;
  }
  // A drive's root ends in '/' already.
  const std::string prefix = path.ends_with('/') ? path : path + "/";
  for (const auto& [name, node] : files_) {
    // For "/work", the path "/work/a" gives "a", while "/work/sub/b" has a further slash and is
    // left out. The size test drops the directory "/" from its own listing.
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
        name.find('/', prefix.size()) == std::string::npos) {
      names.push_back(name.substr(prefix.size()));
    }
  }
  return names;
}

platform::Located MemoryFileSystem::locate(const std::string& path) {
  if (cut_here()) {
    return {platform::EntryKind::kMissing, Fault::kNotReady};
  }
  const bool root = path.size() > 1 && path.ends_with('/');  // A drive's root.
  // A drive's root given as "/d/" is stored as "/d", so the slash comes off before the lookup. "/"
  // alone is one character long and stays as it is. A missing entry is an answer here, not a
  // fault.
  const auto found = files_.find(root ? path.substr(0, path.size() - 1) : resolve(path));
  if (found == files_.end()) {
    return {platform::EntryKind::kMissing, Fault::kNone};
  }
  return {found->second->directory ? platform::EntryKind::kDirectory : platform::EntryKind::kFile,
          Fault::kNone};
}

// Serves reading and writing alike: `call` just picks the fault a test can inject. read_only is
// not looked at, as files already there stay writable.
platform::Opened MemoryFileSystem::open(const std::string& path, Call call) {
  if (cut_here()) {
    return {-1, Fault::kNotReady};
  }
  if (const Fault fault = fail(call); fault != Fault::kNone) {
    return {-1, fault};
  }
  const auto found = files_.find(resolve(path));
  if (found == files_.end()) {
    // With no such file, "/work/none" gives kNotFound, but "/none/a" gives kPathNotFound because
    // its directory is missing too.
    return {-1, files_.count(parent(path)) ? Fault::kNotFound : Fault::kPathNotFound};
  }
  if (found->second->directory) {
    return {-1, Fault::kIsDirectory};
  }
  return keep(found->second);
}

platform::Opened MemoryFileSystem::open_read(const std::string& path) {
  return open(path, Call::kOpenRead);
}

platform::Opened MemoryFileSystem::open_write(const std::string& path, platform::LastLink) {
  return open(path, Call::kOpenWrite);
}

platform::Opened MemoryFileSystem::create(const std::string& path) {
  if (cut_here()) {
    return {-1, Fault::kNotReady};
  }
  if (const Fault fault = fail(Call::kCreate); fault != Fault::kNone) {
    return {-1, fault};
  }
  // The order of these tests decides the fault: a name already there gives kExists even when
  // read_only is set.
  if (!files_.count(parent(path))) {
    return {-1, Fault::kPathNotFound};
  }
  if (files_.count(resolve(path))) {
    return {-1, Fault::kExists};
  }
  if (read_only) {
    return {-1, Fault::kAccessDenied};
  }
  add_file(path, "");
  return keep(files_.at(path));
}

Fault MemoryFileSystem::rename(const std::string& from, const std::string& to, bool over_existing) {
  if (cut_here()) {
    return Fault::kNotReady;
  }
  if (const Fault fault = fail(Call::kRename); fault != Fault::kNone) {
    return fault;
  }
  if (!files_.count(from)) {
    return Fault::kNotFound;
  }
  if (files_.count(to)) {
    if (!over_existing) {
      return Fault::kExists;
    }
    // The link must go before note_gone() looks. The map's reference is then the last one unless a
    // handle is open, in which case the close gives the space back.
    --files_.at(to)->links;
    note_gone(files_.at(to));
  }
  files_[to] = files_.at(from);
  files_.erase(from);
  return Fault::kNone;
}

Fault MemoryFileSystem::change_directory(const std::string& path) {
  if (cut_here()) {
    return Fault::kNotReady;
  }
  const std::string absolute = path.starts_with('/') ? path : cwd + "/" + path;
  const auto found = files_.find(absolute);
  if (found == files_.end() || !found->second->directory) {
    return Fault::kPathNotFound;
  }
  cwd = absolute;
  return Fault::kNone;
}

Fault MemoryFileSystem::remove(const std::string& path) {
  if (cut_here()) {
    return Fault::kNotReady;
  }
  if (const Fault fault = fail(Call::kRemove); fault != Fault::kNone) {
    return fault;
  }
  const auto found = files_.find(path);
  if (found == files_.end()) {
    return Fault::kNotFound;
  }
  --found->second->links;
  // The erase would destroy a node that no handle has, and note_gone() still needs its inode
  // number and size.
  const std::shared_ptr<Node> node = found->second;
  files_.erase(found);
  note_gone(node);
  return Fault::kNone;
}

platform::FileId MemoryFileSystem::identify_path(const std::string& path) {
  if (cut_here()) {
    return {};
  }
  const auto found = files_.find(resolve(path));
  return found == files_.end() ? platform::FileId{} : id_of(*found->second);
}

platform::Transferred MemoryFileSystem::read(int handle, std::uint8_t* buffer, std::size_t size) {
  if (cut_here()) {
    return {0, Fault::kNotReady};
  }
  if (const Fault fault = fail(Call::kRead); fault != Fault::kNone) {
    return {0, fault};
  }
  Handle& open = handles_.at(handle);
  const std::string& data = open.node->data;
  // The inner min keeps the subtraction from wrapping: at position 12 of 10 bytes it gives 10 - 10
  // = 0, so the read returns no bytes and no fault. At position 8, a request for 4 gets 2.
  std::size_t count =
      std::min({size, read_size, data.size() - std::min(open.position, data.size())});
  std::copy_n(data.data() + open.position, count, buffer);
  open.position += count;
  return {count, Fault::kNone};
}

platform::Transferred MemoryFileSystem::write(int handle, const std::uint8_t* buffer,
                                              std::size_t size) {
  if (cut_here()) {
    return {0, Fault::kNotReady};
  }
  if (const Fault fault = fail(Call::kWrite); fault != Fault::kNone) {
    return {0, fault};
  }
  Handle& open = handles_.at(handle);
  Node& node = *open.node;
  // Bytes written over the file's own take no space; those past its end do.
  const std::size_t length = node.data.size();
  // The greatest length the file can reach, held at kNoLimit where the sum would wrap. With 10
  // bytes in the file, 5 free and position 8, this is 15 and the room is 7: a write of 9 stores 7,
  // takes the 5 free bytes and returns kDiskFull.
  const std::size_t room_to = disk_space > kNoLimit - length ? kNoLimit : length + disk_space;
  const std::size_t room = room_to > open.position ? room_to - open.position : 0;
  const std::size_t limit = short_write != 0 ? std::min(short_write, room) : room;
  const Fault short_fault = short_write != 0 ? short_write_fault : Fault::kDiskFull;
  // Spent by this write even if it was small enough to fit, so the next one runs without the
  // limit.
  short_write = 0;
  const std::size_t count = std::min(size, limit);
  if (length < open.position + count) {
    disk_space -= open.position + count - length;
    node.data.resize(open.position + count);
  }
  std::copy_n(buffer, count, node.data.begin() + static_cast<std::ptrdiff_t>(open.position));
  open.position += count;
  ++node.version;
  return {count, count < size ? short_fault : Fault::kNone};
}

Fault MemoryFileSystem::sync(int handle) {
  if (cut_here()) {
    return Fault::kNotReady;
  }
  if (const Fault fault = fail(Call::kSync); fault != Fault::kNone) {
    return fault;
  }
  Node& node = *handles_.at(handle).node;
  // The node is shared, so this also saves what other handles wrote to the file.
  node.on_disk = node.data;
  return Fault::kNone;
}

Fault MemoryFileSystem::truncate(int handle) {
  if (cut_here()) {
    return Fault::kNotReady;
  }
  if (const Fault fault = fail(Call::kTruncate); fault != Fault::kNone) {
    return fault;
  }
  Node& node = *handles_.at(handle).node;
  give_back_space(node.data.size());
  // on_disk keeps the old bytes until a sync, so a power cut brings them back. The handle's
  // position does not move: a caller that means to write from the start has to seek there.
  node.data.clear();
  ++node.version;
  return Fault::kNone;
}

Fault MemoryFileSystem::set_length(int handle, std::uint64_t length) {
  if (cut_here()) {
    return Fault::kNotReady;
  }
  if (const Fault fault = fail(Call::kTruncate); fault != Fault::kNone) {
    return fault;
  }
  Node& node = *handles_.at(handle).node;
  const auto wanted = static_cast<std::size_t>(length);
  // Growing from 10 to 14 bytes takes 4 from the disk and fills them with NULs. If they are not
  // free, the file stays as it was.
  if (wanted > node.data.size()) {
    if (wanted - node.data.size() > disk_space) {
      return Fault::kDiskFull;
    }
    disk_space -= wanted - node.data.size();
  } else {
    give_back_space(node.data.size() - wanted);
  }
  node.data.resize(wanted);
  ++node.version;
  return Fault::kNone;
}

void MemoryFileSystem::give_back_space(std::size_t bytes) {
  // Stops at kNoLimit, since adding to an unlimited disk would wrap round to a tiny one.
  disk_space = disk_space > kNoLimit - bytes ? kNoLimit : disk_space + bytes;
}

Fault MemoryFileSystem::seek(int handle, std::uint64_t offset) {
  if (cut_here()) {
    return Fault::kNotReady;
  }
  if (const Fault fault = fail(Call::kSeek); fault != Fault::kNone) {
    return fault;
  }
  // The threads that read the stretches of a file seek at once, each on a
  // handle of its own.
  ++std::atomic_ref<int>(seeks);
  // Looks the entry up without changing the map, so no handle may be opened or closed while the
  // threads seek. An offset past the end is accepted, and a read there gets no bytes.
  handles_.at(handle).position = static_cast<std::size_t>(offset);
  return Fault::kNone;
}

Fault MemoryFileSystem::lock(int handle) {
  if (cut_here()) {
    return Fault::kNotReady;
  }
  Handle& open = handles_.at(handle);
  // Counted before the fault is asked for, so failed attempts are in `locks` too. A failure also
  // clears a lock the handle had.
  ++locks;
  const Fault fault = fail(Call::kLock);
  open.locked = fault == Fault::kNone;
  return fault;
}

void MemoryFileSystem::note_gone(const std::shared_ptr<Node>& node) {
  // The one reference left is the caller's own, or the name about to go.
  if (node->links == 0 && node.use_count() == 1) {
    free_inodes_.push_back(node->inode);
    give_back_space(node->data.size());
  }
}

platform::FileId MemoryFileSystem::id_of(const Node& node) const {
  // The version fills two fields, so a write shows in the id even when the size stays the same.
  // The size is that of data, synced or not.
  return {1,          node.inode, node.data.size(), node.version, node.version, !node.directory,
          node.links, 0644};
}

platform::FileId MemoryFileSystem::identify(int handle) {
  if (cut_here()) {
    return {};
  }
  return id_of(*handles_.at(handle).node);
}

Fault MemoryFileSystem::close(int handle) {
  if (cut_here()) {
    return Fault::kNotReady;
  }
  const auto found = handles_.find(handle);
  // A directory or a file held open has nothing to lose at its close.
  const bool holds_only = found != handles_.end() && found->second.holds_only;
  if (found != handles_.end()) {
    const std::shared_ptr<Node> node = found->second.node;
    // The handle goes before the kClose fault is asked for, so a close that fails has still closed
    // it. With the power off it stays in the map until restart().
    handles_.erase(handle);
    note_gone(node);
  }
  return holds_only ? Fault::kNone : fail(Call::kClose);
}

}  // namespace adagious::testkit
