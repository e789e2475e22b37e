#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "error/error.h"
#include "platform/file_system.h"

namespace adagious::keptfile {

// Whether a name is one a new file beside a kept file is given: a leading
// dot, so that no DOS name reaches it, and the program's own pattern.
bool is_new_file_name(std::string_view name);

// Why a path is refused that leads through a symbolic link another user
// could have put there, as standard error and the check say it.
std::string unsafe_link_reason(const std::string& link);

// Whether a file the run found is one it must never write: a file it read,
// or one it guards.
using GuardTest = std::function<bool(const platform::FileId&)>;

// The one way a file the operator keeps is written. Every failure raises
// its error number; nothing returns a status.
//
// The path is resolved once, to the directory that holds the file (held
// open) and the file's name there; every later step works in that
// directory, so no link or directory changed meanwhile moves the writing
// elsewhere. A symbolic link on the way is followed only where no other
// user can have put it there (FileSystem::find_place()); otherwise the open
// raises kPathFileAccessError (75) with the link as the reason.
//
// The file is replaced whole where a new file can keep what the operator
// set up: the bytes go to a new file beside it, made for this run alone
// (a fresh short name, no one else may open it), which commit() writes
// through to the disk, gives the old file's permission bits and renames
// over the old name, so a reader sees the old file or the new one and a
// failure at any point leaves the old one as it was. A symbolic link stays,
// and the file it leads to is replaced. Two runs at once each publish a
// whole file; the last rename stays. The file is written in place instead,
// as the open decides from the file it finds, before anything is written:
// when it is no regular file (a device), has more than one name, sits in a
// directory the run cannot create a file in, or has an owner or group a new
// file cannot be given. In place, it keeps its old contents until the first
// write; only then is it cut to length zero, under a lock that a run waits
// for a few seconds at most. On a host where a file held open by another
// program cannot be replaced, the new file's bytes are written in place at
// the commit, into the file the open found and no other (where the name
// leads elsewhere by then, the commit fails with the lock's fault), the new
// file gone first and the old one never cut before the whole text has room
// (a full disk fails there, the old file as it was); a file of more than
// kHeldMost bytes is not held for that, and its commit fails there with the
// lock's fault, the old file as it was.
//
// New files that runs killed on the way left in the directory are removed
// at the open, where they are the running user's regular files that no
// run holds; anything else at such a name stays.
class KeptFile {
 public:
  // Opens the file at `host_path` for writing, which `guarded` must not
  // refuse (kPathFileAccessError, 75, and nothing changed). A missing file is
  // created; open faults give kTooManyFiles (67), kPermissionDenied (70),
  // kPathFileAccessError (75), kPathNotFound (76) and the like, and a
  // symbolic link to nothing kPathFileAccessError; a refusal says why where
  // its number does not (read-only to this user, no terminal to open).
  static std::unique_ptr<KeptFile> open(platform::FileSystem& file_system,
                                        const std::string& host_path, const GuardTest& guarded);
  ~KeptFile();
  KeptFile(const KeptFile&) = delete;
  KeptFile& operator=(const KeptFile&) = delete;

  // Hands bytes to the host; the first write cuts a file written in place.
  // Raises the cut's faults; what the host stored, and its fault, are told.
  platform::Transferred write(const std::uint8_t* bytes, std::size_t count);
  // The new file takes the old one's place, synced first; a file written in
  // place has nothing to do. Raises the sync and rename faults. Once the
  // rename is made the file is published: the directory's sync after it
  // raises nothing, and its fault is told by unconfirmed().
  void commit();
  // Ends the file: a new file that did not take the old one's place is
  // dropped, and the handles closed. Raises the close's fault, but for a
  // file published whole, whose close fault unconfirmed() tells.
  void close();
  // For a file published whole: the error of the first step after the
  // rename that failed (the directory's sync, the close), when one did.
  // The file is in place with every byte synced, but the disk has not
  // confirmed its name, so a power cut may yet take it back.
  std::optional<error::ErrorNumber> unconfirmed() const { return unconfirmed_; }
  // The same, with no fault told: the old file stays as it was.
  void drop();

  int handle() const { return handle_; }
  // Whether the bytes go to a new file beside the old one, which stays as
  // it was until the commit (else the old one is cut at the first write).
  bool replaces_whole() const { return !new_name_.empty(); }

  // The most bytes of a file replaced whole that are also held in memory,
  // to be written in place should the new file be kept from the old one's
  // place.
  static constexpr std::size_t kHeldMost = std::size_t{1} << 20;
  // A file replaced whole has its bytes' writeback started each time this
  // many more were handed over, so that the sync at the commit waits only
  // for the last of them; a file smaller than this costs no call.
  static constexpr std::uint64_t kWritebackStep = std::uint64_t{8} << 20;

 private:
  explicit KeptFile(platform::FileSystem& file_system) : file_system_(file_system) {}
  void open_at(const GuardTest& guarded);
  bool create_new_file(int model);
  void remove_leftovers();
  void write_in_place();
  void close_directory();

  platform::FileSystem& file_system_;
  int directory_ = -1;
  std::string name_;  // The file's name in directory_.
  int handle_ = -1;
  bool cut_pending_ = true;
  // Replaced whole: the new file's name while it has not taken the old
  // one's place, the permission bits it gets then, and every byte handed
  // over, for writing in place when it cannot be replaced.
  std::string new_name_;
  std::int32_t permissions_ = -1;
  platform::FileId replaced_;  // The file found at the open, which it replaces.
  std::string written_;
  bool held_whole_ = true;          // Every byte handed over is in written_.
  std::uint64_t handed_over_ = 0;   // The bytes the host stored so far.
  std::uint64_t written_back_ = 0;  // Of those, the ones whose writeback has started.
  bool published_ = false;          // Renamed into the old one's place.
  std::optional<error::ErrorNumber> unconfirmed_;
};

}  // namespace adagious::keptfile
