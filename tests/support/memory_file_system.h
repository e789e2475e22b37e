#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace adagious::testkit {

// The host calls a test can make fail.
enum class Call {
  kOpenRead,
  kOpenWrite,
  kCreate,
  kRead,
  kWrite,
  kTruncate,
  kSeek,
  kLock,
  kClose,
  kOpenReplacement,  // The new file made for this run alone.
  kFindPlace,
  kCopyAttributes,
  kGivePermissions,
  kSync,
  kRename,
  kRemove,
  // The host's look at a file right after it opened it for writing, or
  // made the new file for this run alone (fcntl, fstat on POSIX): the
  // handle is let go again, and a new file taken away.
  kOpenedLook,
  kMadeLook,
  kSyncDirectory,
};

// A file system held in memory, with a working directory of "/work". Reads
// hand out at most `read_size` bytes a call, so tests choose where block
// boundaries fall. `fail` makes chosen calls fail with a chosen fault.
//
// It models a power cut, as a disk with a write cache has it: the bytes
// written to a file reach the disk only at a sync of it, while a name made,
// renamed or removed is on the disk once the call returns, as if each
// directory were synced at once. A file a test adds is on the disk already.
// With `power_cut_at` set to n, the n-th host call cuts the power before it
// does anything: every file holds again what the disk has of it, and that
// call and every later one fails with kNotReady and changes nothing, until
// `restart` turns the power back on.
class MemoryFileSystem final : public platform::FileSystem {
 public:
  MemoryFileSystem();

  int power_cut_at = 0;  // Zero: the power stays on.
  int calls = 0;         // Host calls made since power_cut_at was set, or the restart.
  bool power_cut() const { return power_off_; }
  // The machine started again: no handle is open, the files are as the disk
  // kept them, and the calls are counted from zero.
  void restart();

  void add_file(const std::string& path, std::string contents);
  void add_directory(const std::string& path);
  // A second name for the file at `existing`.
  void add_hard_link(const std::string& existing, const std::string& path);
  bool exists(const std::string& path) const { return files_.count(path) != 0; }
  const std::string& contents(const std::string& path) const { return files_.at(path)->data; }
  // New contents of the same size under the same id, as a file system whose
  // timestamps are too coarse to tell a rewrite within the same tick shows.
  void rewrite_unseen(const std::string& path, std::string contents) {
    Node& node = *files_.at(path);
    node.data = std::move(contents);
    node.on_disk = node.data;
  }
  // Handles open on files, to read or write them; a directory held open, or
  // a file held for its id alone, is not counted.
  int open_handles() const;
  std::vector<std::string> paths() const;

  std::size_t read_size = 1 << 20;
  // Bytes left on the disk: a write past a file's end takes them, and a
  // file cut or gone (its last name and handle) gives its bytes back.
  static constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);
  std::size_t disk_space = kNoLimit;
  std::function<platform::Fault(Call)> fail = [](Call) { return platform::Fault::kNone; };
  // When not zero, the next write stores this many bytes at most, then
  // fails with short_write_fault: a fault met part-way through a write.
  std::size_t short_write = 0;
  platform::Fault short_write_fault = platform::Fault::kIoError;
  // The directories are read-only: nothing can be created, and only a
  // file there already can be written.
  bool read_only = false;
  // Other forms of names, as Windows' short aliases: a path here reaches the
  // file at the path it maps to, but no directory lists it.
  std::map<std::string, std::string> aliases;
  // Gives a new file the inode number of one that has lost its last name
  // and its last handle, as disk file systems do.
  bool reuse_inodes = false;
  int seeks = 0;
  int locks = 0;
  // The ranges start_writeback() was asked for, as offset and length.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> writebacks;

  std::string cwd = "/work";  // C:'s current directory.
  // Drives beside C: (whose root is "/"): letter, root and current directory.
  std::map<char, std::pair<std::string, std::string>> other_drives;
  platform::Drive drive(char letter) override;
  std::map<std::string, platform::DeviceName> device_names;  // What device_name() tells.
  platform::DeviceName device_name(std::string_view component) override {
    const auto found = device_names.find(std::string(component));
    return found == device_names.end() ? platform::DeviceName::kNone : found->second;
  }
  std::string reserved_in_names;  // What reserved_characters() gives.
  std::string_view reserved_characters() override { return reserved_in_names; }
  platform::NameEncoding encoding = platform::NameEncoding::kUtf8;  // What name_encoding() gives.
  platform::NameEncoding name_encoding() override { return encoding; }
  std::vector<std::string> list_directory(const std::string& path) override;
  platform::Located locate(const std::string& path) override;
  platform::FileId identify_path(const std::string& path) override;
  bool writable(const std::string& path) override {
    return !cut_here() && (!read_only || files_.count(resolve(path)) != 0);
  }
  platform::Opened open_read(const std::string& path) override;
  platform::Opened open_write(const std::string& path, platform::LastLink last_link) override;
  // A new empty file made at the path and opened, as create_at() makes one.
  platform::Opened create(const std::string& path);
  platform::Fault copy_attributes(int, int) override {
    return cut_here() ? platform::Fault::kNotReady : fail(Call::kCopyAttributes);
  }
  platform::Fault sync(int handle) override;
  // Nothing reaches the disk before a sync, as a power cut may have it
  // after a writeback started: the ranges asked for are only counted.
  void start_writeback(int, std::uint64_t offset, std::uint64_t length) override {
    writebacks.emplace_back(offset, length);
  }
  // Gives `from` the name `to`, over a file of that name only when
  // `over_existing` is set, as rename_at() does.
  platform::Fault rename(const std::string& from, const std::string& to, bool over_existing);
  platform::Fault remove(const std::string& path) override;
  platform::Fault change_directory(const std::string& path) override;
  platform::Opened hold(const std::string& path) override;
  platform::Opened duplicate(int handle) override;
  platform::Place find_place(const std::string& path) override;
  platform::Opened open_write_at(int directory, const std::string& name) override;
  platform::Opened create_at(int directory, const std::string& name) override;
  platform::Opened create_private_at(int directory, const std::string& name) override;
  platform::Fault rename_at(int directory, const std::string& from, const std::string& to) override;
  // A name made, renamed or removed is on the disk at once: this passes or
  // fails and changes nothing.
  platform::Fault sync_directory(int) override {
    return cut_here() ? platform::Fault::kNotReady : fail(Call::kSyncDirectory);
  }
  platform::Fault remove_at(int directory, const std::string& name) override;
  std::vector<std::string> list_at(int directory) override;
  bool remove_leftover_at(int directory, const std::string& name) override;
  platform::Fault give_permissions(int, std::int32_t) override {
    return cut_here() ? platform::Fault::kNotReady : fail(Call::kGivePermissions);
  }
  platform::Transferred read(int handle, std::uint8_t* buffer, std::size_t size) override;
  platform::Transferred write(int handle, const std::uint8_t* buffer, std::size_t size) override;
  platform::Fault truncate(int handle) override;
  platform::Fault set_length(int handle, std::uint64_t length) override;
  platform::Fault seek(int handle, std::uint64_t offset) override;
  platform::Fault lock(int handle) override;
  platform::FileId identify(int handle) override;
  platform::Fault close(int handle) override;

 private:
  struct Node {
    bool directory = false;
    std::string data;
    std::string on_disk;  // What a power cut leaves of data: the bytes of the last sync.
    std::uint64_t inode = 0;
    std::int64_t version = 0;
    std::uint32_t links = 1;
  };
  struct Handle {
    std::shared_ptr<Node> node;  // A file keeps its data while open, named or not.
    std::size_t position = 0;
    std::string directory;  // For a directory held open: its path.
    bool locked = false;
    bool holds_only = false;  // Open for the file's id alone, or a directory held.
  };
  // The path of `name` in the directory held open on `directory`.
  std::string path_at(int directory, const std::string& name) const;
  std::string parent(const std::string& path) const;
  const std::string& resolve(const std::string& path) const;
  platform::FileId id_of(const Node& node) const;
  platform::Opened open(const std::string& path, Call call);
  platform::Opened keep(const std::shared_ptr<Node>& node);
  // Notes the inode number of a file whose last name or handle went.
  void note_gone(const std::shared_ptr<Node>& node);
  void give_back_space(std::size_t bytes);
  // Lets a handle go with no host call, as a failed open does.
  void let_go(int handle);
  std::vector<std::uint64_t> free_inodes_;
  // Counts a host call; true when the power is off for it.
  bool cut_here();

  std::map<std::string, std::shared_ptr<Node>> files_;
  std::map<int, Handle> handles_;
  int next_handle_ = 3;
  std::uint64_t next_inode_ = 1;
  bool power_off_ = false;
};

}  // namespace adagious::testkit
