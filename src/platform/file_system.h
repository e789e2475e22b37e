#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fault.h"

namespace adagious::platform {

// What identifies one host file and tells whether it changed: two opens that
// give equal ids saw the same file with the same contents, as far as the host
// can tell without reading it.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  bool regular = false;           // A plain file, as opposed to a device, pipe or directory.
  std::uint32_t links = 1;        // The names the file has (hard links).
  std::int32_t permissions = -1;  // The permission bits, where the host has them.

  // An id the host could not tell (inode 0) is the same as no other.
  bool same_file(const FileId& other) const {
    return inode != 0 && device == other.device && inode == other.inode;
  }
  // The same file with the same contents; the count of links is no part of
  // the contents.
  bool operator==(const FileId& other) const {
    return same_file(other) && size == other.size && modified_ns == other.modified_ns &&
           changed_ns == other.changed_ns && regular == other.regular;
  }
};

enum class EntryKind : std::uint8_t {
  kMissing,
  kFile,
  kDirectory,
  kDevice,  // A character or block device.
  kPipe,    // A FIFO.
  kSocket,
};

struct Opened {
  int handle = -1;
  Fault fault = Fault::kNone;
};

struct Transferred {
  std::size_t count = 0;  // Bytes read or stored before any fault.
  Fault fault = Fault::kNone;
};

struct Located {
  EntryKind kind = EntryKind::kMissing;  // Of what a symbolic link points to.
  Fault fault = Fault::kNone;            // Set when the host could not tell (other than kMissing).
  bool link = false;                     // The name itself is a symbolic link.
};

// What a name the host keeps for a device in every directory leads to.
enum class DeviceName : std::uint8_t {
  kNone,     // No device: a file of that name.
  kNull,     // The device that takes every byte and keeps none.
  kConsole,  // The console the program runs in.
  kOther,    // Any other device: a printer port, a serial line, the clock.
};

// The bytes a host's names are held in: UTF-8 (Linux), or code page 437
// (Windows, whose UTF-16 names the host layer turns into it).
enum class NameEncoding : std::uint8_t { kUtf8, kCodePage437 };
// What stands in a code page 437 name for a character the code page lacks:
// ASCII's substitute character, a control byte that no Windows name holds.
constexpr char kSubstitute = '\x1A';

// Whether an open follows a symbolic link in the last part of the path.
enum class LastLink : std::uint8_t { kFollow, kRefuse };

// Where a file is to be written: the directory that holds it, held open, and
// its name there, which is no symbolic link. The calls that end in _at work
// on these.
struct Place {
  int directory = -1;  // A handle for the _at calls; close() lets it go.
  std::string name;
  Fault fault = Fault::kNone;
  // With kAccessDenied: the symbolic link that is not followed (see
  // find_place()), as the path named it, or empty for a link to nothing.
  std::string refused_link;
};

// A DOS drive letter in host terms. Host paths are joined with '/'.
struct Drive {
  char letter = 'C';
  std::string root;            // The host path of its root directory, ending in '/'.
  std::string current;         // The host path of its current directory; empty when unknown.
  Fault fault = Fault::kNone;  // kNoDevice when the host has no such drive.
};

// The host's file system in host terms: paths are host paths, every failure is
// a fault reason, nothing throws. One implementation a host; tests replace it
// to make any call fail.
//
// Threads: read() and seek() may be made at once from several threads, each
// on a handle of its own (the check reads stretches of a file so), while no
// other call is made; every other call is made from one thread at a time.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The drive `letter` (A-Z), or the current drive for 0.
  virtual Drive drive(char letter) = 0;
  // Which of the host's devices a name part, in upper case ("NUL",
  // "COM1.BBS"), names in every directory, rather than a file.
  virtual DeviceName device_name(std::string_view component) = 0;
  bool is_device_name(std::string_view component) {
    return device_name(component) != DeviceName::kNone;
  }
  // The characters beyond '/' that the host keeps out of file names; a
  // drive's colon in front of a path is none of them.
  virtual std::string_view reserved_characters() = 0;
  // The bytes the host's paths are held in.
  virtual NameEncoding name_encoding() { return NameEncoding::kUtf8; }
  // The names in a directory, in byte order; empty when it cannot be read.
  virtual std::vector<std::string> list_directory(const std::string& path) = 0;
  // What the path names, following symbolic links.
  virtual Located locate(const std::string& path) = 0;
  // The id of the file the path names, following symbolic links; an id of
  // inode 0 when there is none.
  virtual FileId identify_path(const std::string& path) = 0;

  // Whether the user running the program may write the file the path names,
  // or create it in its directory when there is none.
  virtual bool writable(const std::string& path) = 0;

  // Opens an existing file for reading only.
  virtual Opened open_read(const std::string& path) = 0;
  // Opens an existing file for writing only; its contents stay until
  // truncate. With LastLink::kRefuse a symbolic link as the last part of the
  // path is refused with kAccessDenied. Never waits: a FIFO that nobody
  // reads is refused with kNoDevice.
  virtual Opened open_write(const std::string& path, LastLink last_link) = 0;

  // Gives the file open on `handle` the owner and group of the one open on
  // `model`; kAccessDenied when they cannot be given.
  virtual Fault copy_attributes(int handle, int model) = 0;
  // Writes the file's data through to the disk; a file with no disk behind
  // it (a device, a pipe) passes.
  virtual Fault sync(int handle) = 0;
  // Asks the host to start writing `length` bytes from `offset` of the file
  // through to the disk, without waiting for them, so that a sync later
  // waits only for what was written since. A hint: it fails nothing, and a
  // host that cannot take it does nothing; only sync() says the bytes are
  // on the disk.
  virtual void start_writeback(int handle, std::uint64_t offset, std::uint64_t length) = 0;
  // Takes the name away; a file still open stays readable to its handles.
  virtual Fault remove(const std::string& path) = 0;
  // Makes `path` the current directory, as a process started there has it.
  virtual Fault change_directory(const std::string& path) = 0;

  // Opens the file the path names, links followed, for its id alone: no
  // permission to read or write it is needed. Held open, the file keeps its
  // id; no other file can be given it.
  virtual Opened hold(const std::string& path) = 0;
  // A second handle on an open file, as hold() gives.
  virtual Opened duplicate(int handle) = 0;

  // Finds, once, the directory that holds the file `path` names and the
  // file's name there: each symbolic link on the way, the last part too, is
  // followed only where no other user can have put it there (its owner is
  // the running user or root, or the directory holding it lets no one but
  // its owner write), else kAccessDenied with the link in refused_link. A
  // last part that is a link to nothing is kAccessDenied too, with no
  // refused_link: writing through it would make a file elsewhere.
  virtual Place find_place(const std::string& path) = 0;
  // Opens an existing file of the directory for writing only, as open_write
  // with LastLink::kRefuse does: a symbolic link there is kAccessDenied.
  virtual Opened open_write_at(int directory, const std::string& name) = 0;
  // Creates a new empty file in the directory with ordinary permissions and
  // opens it for writing; kExists when the name is taken, by a dangling
  // link too.
  virtual Opened create_at(int directory, const std::string& name) = 0;
  // Creates a new empty file in the directory that no one but the running
  // user may open, and opens it for writing, locked as lock() does it;
  // kExists when the name is taken.
  virtual Opened create_private_at(int directory, const std::string& name) = 0;
  // Gives `from` the name `to` in one step, over whatever file has that name
  // (a link there is replaced, not followed).
  virtual Fault rename_at(int directory, const std::string& from, const std::string& to) = 0;
  // Writes the directory's entries (a rename made in it) through to the
  // disk; a host or a file system that has nothing to sync there passes.
  virtual Fault sync_directory(int directory) = 0;
  virtual Fault remove_at(int directory, const std::string& name) = 0;
  // The names in the directory, in byte order; empty when it cannot be read.
  virtual std::vector<std::string> list_at(int directory) = 0;
  // Takes the name away only when it names a regular file of the running
  // user's that no one holds locked; true when it went.
  virtual bool remove_leftover_at(int directory, const std::string& name) = 0;
  // Gives the open file permission bits as FileId::permissions tells them,
  // or with -1 those a new file gets.
  virtual Fault give_permissions(int handle, std::int32_t permissions) = 0;

  virtual Transferred read(int handle, std::uint8_t* buffer, std::size_t size) = 0;
  virtual Transferred write(int handle, const std::uint8_t* buffer, std::size_t size) = 0;
  // Cuts the file to length zero; the position stays where it was.
  virtual Fault truncate(int handle) = 0;
  // Gives the file `length` bytes, cutting what lies past them; the position
  // stays where it was.
  virtual Fault set_length(int handle, std::uint64_t length) = 0;
  virtual Fault seek(int handle, std::uint64_t offset) = 0;
  // Waits for an exclusive advisory lock on the open file; it goes with the
  // close. A host that has no such locks says so with a fault. The wait is
  // a few seconds at most (kLocked after): a lock another user holds never
  // holds a run for ever.
  virtual Fault lock(int handle) = 0;
  virtual FileId identify(int handle) = 0;
  virtual Fault close(int handle) = 0;
};

}  // namespace adagious::platform
