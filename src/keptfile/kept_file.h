#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace adagious::keptfile {

// The new file that replaces the file at `host_path` whole: beside it, and
// named so that no DOS name reaches it (a leading dot, two more dots).
std::string replacement_path(const std::string& host_path);

// Whether a file the run found is one it must never write: a file it read,
// or one it guards.
using GuardTest = std::function<bool(const platform::FileId&)>;

// The one way a file the operator keeps is written. Every failure raises
// its error number; nothing returns a status.
//
// The file is replaced whole where the host lets a new file keep what the
// operator set up: the bytes go to a new file beside it (replacement_path()),
// which commit() writes through to the disk and renames over the old name,
// so a reader sees the old file or the new one and a failure at any point
// leaves the old one as it was. A symbolic link stays, and the file it leads
// to is replaced. The file is written in place instead when it is no regular
// file (a device), has more than one name, sits in a directory the run
// cannot create a file in, or has an owner or group a new file cannot be
// given; and where another program holds it open so that it cannot be
// replaced. In place, it keeps its old contents until the first write; only
// then is it cut to length zero. A missing file is made the same way, as a
// new file renamed to a name that must still be free.
//
// A file being written holds an exclusive advisory lock (on the new file
// beside it, when it is replaced whole), so two runs at once write one after
// the other.
class KeptFile {
 public:
  // Opens the file at `host_path` for writing, which `guarded` must not
  // refuse (kPathFileAccessError, 75, and nothing changed). A missing file is
  // created; open faults give kTooManyFiles (67), kPermissionDenied (70),
  // kPathFileAccessError (75), kPathNotFound (76) and the like, and a
  // symbolic link to nothing kPathFileAccessError.
  static std::unique_ptr<KeptFile> open(platform::FileSystem& file_system,
                                        const std::string& host_path, const GuardTest& guarded);
  ~KeptFile();
  KeptFile(const KeptFile&) = delete;
  KeptFile& operator=(const KeptFile&) = delete;

  // Hands bytes to the host; the first write cuts a file written in place.
  // Raises the cut's faults; what the host stored, and its fault, are told.
  platform::Transferred write(const std::uint8_t* bytes, std::size_t count);
  // The new file takes the old one's place, synced first; a file written in
  // place has nothing to do. Raises the sync and rename faults.
  void commit();
  // Ends the file: a new file that did not take the old one's place is
  // dropped, and the handle closed. Raises the close's fault.
  void close();
  // The same, with no fault told: the old file stays as it was.
  void drop();

  int handle() const { return handle_; }

 private:
  explicit KeptFile(platform::FileSystem& file_system) : file_system_(file_system) {}
  bool take_replacement(const std::string& target, int model);
  void write_in_place(const std::string& path, const std::string& bytes);

  platform::FileSystem& file_system_;
  int handle_ = -1;
  bool cut_pending_ = true;
  // Replaced whole: the new file the bytes go to, the file it is to take
  // the place of (links resolved), whether that one is there, and every
  // byte handed over, for writing in place when it cannot be replaced.
  std::string replacement_;
  std::string target_;
  bool target_exists_ = false;
  std::string written_;
};

}  // namespace adagious::keptfile
