#include "keptfile/kept_file.h"

#include <random>

#include "error/error.h"
#include "error/fault_table.h"

namespace adagious::keptfile {

namespace {

using error::ErrorNumber;
using error::Operation;
using error::raise_error;
using error::raise_fault;
using platform::Fault;

constexpr std::string_view kNewFilePrefix = ".adagious.";
constexpr std::string_view kNewFileSuffix = ".new";
constexpr std::size_t kNewFileTagLength = 8;
constexpr std::string_view kTagCharacters = "abcdefghijklmnopqrstuvwxyz0123456789";

// A fresh name for a new file: 22 bytes whatever the target's name, so any
// name the host takes has a new file beside it.
std::string new_file_name() {
  static std::mt19937_64 source{std::random_device{}()};
  std::string name(kNewFilePrefix);
  std::uniform_int_distribution<std::size_t> pick(0, kTagCharacters.size() - 1);
  for (std::size_t i = 0; i < kNewFileTagLength; ++i) {
    name += kTagCharacters[pick(source)];
  }
  name += kNewFileSuffix;
  return name;
}

// Why the open of `host_path` failed with `number`, where the number alone
// does not tell: a file this user may not write or make, a device or FIFO
// with nothing behind it, a socket. Empty where it cannot tell.
std::string refusal_reason(platform::FileSystem& file_system, const std::string& host_path,
                           ErrorNumber number) {
  const platform::EntryKind kind = file_system.locate(host_path).kind;
  if (number == ErrorNumber::kDeviceUnavailable) {
    // /dev/tty for a run without a terminal, a FIFO opened without waiting.
    if (kind == platform::EntryKind::kPipe) {
      return "a FIFO that no program reads";
    }
    if (kind == platform::EntryKind::kSocket) {
      return "a socket, which is no file to write";
    }
    return kind == platform::EntryKind::kDevice ? "no such device here: no terminal to open"
                                                : std::string();
  }
  if (number != ErrorNumber::kPathFileAccessError || file_system.writable(host_path)) {
    return {};
  }
  return kind == platform::EntryKind::kMissing ? "this user may not make files in its directory"
                                               : "read-only to this user";
}

}  // namespace

bool is_new_file_name(std::string_view name) {
  if (name.size() != kNewFilePrefix.size() + kNewFileTagLength + kNewFileSuffix.size() ||
      !name.starts_with(kNewFilePrefix) || !name.ends_with(kNewFileSuffix)) {
    return false;
  }
  const std::string_view tag = name.substr(kNewFilePrefix.size(), kNewFileTagLength);
  return tag.find_first_not_of(kTagCharacters) == std::string_view::npos;
}

std::string unsafe_link_reason(const std::string& link) {
  return "leads through " + link + ", a symbolic link another user could have put there";
}

KeptFile::~KeptFile() {
  // close() or drop() ends every file; this only ends one whose open
  // failed, or that a test left.
  drop();
}

std::unique_ptr<KeptFile> KeptFile::open(platform::FileSystem& file_system,
                                         const std::string& host_path, const GuardTest& guarded) {
  std::unique_ptr<KeptFile> opened(new KeptFile(file_system));
  const platform::Place place = file_system.find_place(host_path);
  if (place.fault == Fault::kAccessDenied && !place.refused_link.empty()) {
    raise_error(ErrorNumber::kPathFileAccessError, unsafe_link_reason(place.refused_link));
  }
  if (place.fault == Fault::kAccessDenied) {
    // A link to nothing: writing through it would create a file under
    // another name, perhaps elsewhere.
    raise_error(ErrorNumber::kPathFileAccessError);
  }
  if (place.fault != Fault::kNone) {
    raise_fault(Operation::kOpenWrite,
                place.fault == Fault::kNotFound ? Fault::kPathNotFound : place.fault);
  }
  opened->directory_ = place.directory;
  opened->name_ = place.name;
  try {
    opened->open_at(guarded);
  } catch (error::RunError& failure) {
    if (failure.reason.empty()) {
      failure.reason = refusal_reason(file_system, host_path, failure.number);
    }
    throw;
  }
  return opened;
}

void KeptFile::open_at(const GuardTest& guarded) {
  platform::Opened found = file_system_.open_write_at(directory_, name_);
  if (found.fault == Fault::kNotFound) {
    // None there yet.
    remove_leftovers();
    if (create_new_file(-1)) {
      return;
    }
    // No new file here: the file is made in place.
    const platform::Opened made = file_system_.create_at(directory_, name_);
    if (made.fault == Fault::kNone) {
      handle_ = made.handle;
      file_system_.lock(handle_);
      return;
    }
    if (made.fault != Fault::kExists) {
      raise_fault(Operation::kCreate, made.fault);
    }
    found = file_system_.open_write_at(directory_, name_);  // Made by another meanwhile.
  }
  if (found.fault != Fault::kNone) {
    raise_fault(Operation::kOpenWrite, found.fault);
  }
  handle_ = found.handle;
  // The test is made on what was opened, not on the name, so that no
  // spelling, link or swap lets it be a file this run has read or guards.
  const platform::FileId id = file_system_.identify(handle_);
  if (guarded(id)) {
    raise_error(ErrorNumber::kPathFileAccessError);
  }
  // No name at all: another run renamed its new file over this one since
  // the open. Its name is replaced as any other, never written in place.
  if (id.regular && id.links <= 1) {
    remove_leftovers();
    if (create_new_file(handle_)) {
      permissions_ = id.permissions;
      replaced_ = id;
      return;
    }
  }
  // In place. A second run at the same time waits here until the first has
  // closed the file, so it always holds one whole text; where the host has
  // no such locks, or another holds it for long, the run goes on without.
  file_system_.lock(handle_);
}

bool KeptFile::create_new_file(int model) {
  constexpr int kTries = 8;
  for (int tries = 1;; ++tries) {
    const std::string name = new_file_name();
    const platform::Opened made = file_system_.create_private_at(directory_, name);
    if (made.fault == Fault::kExists && tries < kTries) {
      continue;
    }
    if (made.fault == Fault::kAccessDenied) {
      return false;  // A directory this user may not write: written in place.
    }
    if (made.fault != Fault::kNone) {
      raise_fault(Operation::kCreate, made.fault);
    }
    const Fault given =
        model >= 0 ? file_system_.copy_attributes(made.handle, model) : Fault::kNone;
    if (given != Fault::kNone) {
      file_system_.remove_at(directory_, name);
      file_system_.close(made.handle);
      if (given == Fault::kAccessDenied) {
        return false;  // An owner a new file cannot have: written in place.
      }
      raise_fault(Operation::kWrite, given);
    }
    if (model >= 0) {
      // The open only asked what the file is and whether it may be written.
      const int found = handle_;
      handle_ = made.handle;
      new_name_ = name;
      if (const Fault fault = file_system_.close(found); fault != Fault::kNone) {
        raise_fault(Operation::kClose, fault);
      }
    }
    handle_ = made.handle;
    new_name_ = name;
    cut_pending_ = false;  // The new file is empty already.
    return true;
  }
}

void KeptFile::remove_leftovers() {
  // Earlier releases named the new file after the file it replaced.
  const std::string named_after = "." + name_ + ".adagious-new";
  for (const std::string& name : file_system_.list_at(directory_)) {
    if (is_new_file_name(name) || name == named_after) {
      file_system_.remove_leftover_at(directory_, name);
    }
  }
}

platform::Transferred KeptFile::write(const std::uint8_t* bytes, std::size_t count) {
  if (cut_pending_) {
    // The old contents go only now, so a failure before the first write
    // leaves an existing file as it was.
    cut_pending_ = false;
    const Fault fault = file_system_.truncate(handle_);
    if (fault != Fault::kNone) {
      raise_fault(Operation::kWrite, fault);
    }
  }
  if (count == 0) {
    return {};
  }
  if (!new_name_.empty() && held_whole_) {
    // A big file (an import of millions of quotes) is not held twice.
    held_whole_ = written_.size() + count <= kHeldMost;
    if (held_whole_) {
      written_.append(bytes, bytes + count);
    } else {
      std::string().swap(written_);
    }
  }
  const platform::Transferred stored = file_system_.write(handle_, bytes, count);
  handed_over_ += stored.count;
  if (!new_name_.empty() && handed_over_ - written_back_ >= kWritebackStep) {
    file_system_.start_writeback(handle_, written_back_, handed_over_ - written_back_);
    written_back_ = handed_over_;
  }
  return stored;
}

void KeptFile::commit() {
  if (new_name_.empty()) {
    return;
  }
  if (const Fault fault = file_system_.sync(handle_); fault != Fault::kNone) {
    raise_fault(Operation::kWrite, fault);
  }
  if (const Fault fault = file_system_.give_permissions(handle_, permissions_);
      fault != Fault::kNone) {
    raise_fault(Operation::kWrite, fault);
  }
  const Fault fault = file_system_.rename_at(directory_, new_name_, name_);
  if (fault == Fault::kLocked && held_whole_) {
    // Held open by another program in a way that keeps it from being
    // replaced: written in place, as a file with more names is. The new
    // file goes first, so that the space it takes is free for the old one
    // to grow into.
    const int made = handle_;
    handle_ = -1;
    const Fault closed = file_system_.close(made);
    const Fault removed = file_system_.remove_at(directory_, new_name_);
    new_name_.clear();
    if (closed != Fault::kNone || removed != Fault::kNone) {
      raise_fault(Operation::kWrite, closed != Fault::kNone ? closed : removed);
    }
    write_in_place();
    return;
  }
  if (fault != Fault::kNone) {
    raise_fault(Operation::kWrite, fault);
  }
  new_name_.clear();
  // In place, every byte synced: the run has done its job, and a later
  // fault is told beside it rather than turned into its failure.
  published_ = true;
  if (const Fault synced = file_system_.sync_directory(directory_); synced != Fault::kNone) {
    unconfirmed_ = error::error_for(Operation::kWrite, synced);
  }
}

namespace {

// Writes `bytes` at `offset`; the fault of a write that stored less.
Fault write_at(platform::FileSystem& file_system, int handle, std::uint64_t offset,
               std::string_view bytes) {
  if (const Fault fault = file_system.seek(handle, offset); fault != Fault::kNone) {
    return fault;
  }
  const platform::Transferred stored =
      file_system.write(handle, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return stored.count < bytes.size() && stored.fault == Fault::kNone ? Fault::kDiskFull
                                                                     : stored.fault;
}

}  // namespace

void KeptFile::write_in_place() {
  // Only into the file the open found and the guards passed, or, where
  // there was none, into one made now that no one else can have made:
  // where the name leads elsewhere by now (a link changed, another file put
  // in its place), the refusal of the replace stands.
  const bool made = replaced_.inode == 0;
  const platform::Opened file = made ? file_system_.create_at(directory_, name_)
                                     : file_system_.open_write_at(directory_, name_);
  if (file.fault == Fault::kExists) {
    raise_fault(Operation::kWrite, Fault::kLocked);
  }
  if (file.fault != Fault::kNone) {
    raise_fault(made ? Operation::kCreate : Operation::kOpenWrite, file.fault);
  }
  if (!made && !file_system_.identify(file.handle).same_file(replaced_)) {
    file_system_.close(file.handle);
    raise_fault(Operation::kWrite, Fault::kLocked);
  }
  file_system_.lock(file.handle);
  // Never cut before the whole text has room: the part past the old end is
  // written first, and a disk too full for it leaves the old file as it
  // was. Only then do the old bytes give way, where no new space is needed,
  // and the end is set.
  const std::string_view text = written_;
  const platform::FileId found = file_system_.identify(file.handle);
  const std::uint64_t old_length = found.size;
  // A length the host cannot tell is no place to start from.
  Fault fault = found.inode == 0 ? Fault::kIoError : Fault::kNone;
  if (fault == Fault::kNone && text.size() > old_length) {
    fault = write_at(file_system_, file.handle, old_length, text.substr(old_length));
    if (fault != Fault::kNone) {
      file_system_.set_length(file.handle, old_length);
    }
  }
  if (fault == Fault::kNone) {
    fault = write_at(file_system_, file.handle, 0, text.substr(0, old_length));
  }
  if (fault == Fault::kNone && text.size() < old_length) {
    fault = file_system_.set_length(file.handle, text.size());
  }
  const Fault closed = file_system_.close(file.handle);
  if (fault != Fault::kNone && made) {
    file_system_.remove_at(directory_, name_);  // Made here, and never whole.
  }
  if (fault != Fault::kNone) {
    raise_fault(Operation::kWrite, fault);
  }
  if (closed != Fault::kNone) {
    raise_fault(Operation::kClose, closed);
  }
}

void KeptFile::close() {
  if (!new_name_.empty()) {
    file_system_.remove_at(directory_, new_name_);  // Dropped: the old file stays.
    new_name_.clear();
  }
  close_directory();
  const int handle = handle_;
  handle_ = -1;
  if (handle < 0) {
    return;  // Written in place at the commit, and closed there.
  }
  const Fault fault = file_system_.close(handle);
  if (fault == Fault::kNone) {
    return;
  }
  // After the rename the file is published whatever the close says; its
  // fault is told all the same.
  if (published_) {
    if (!unconfirmed_) {
      unconfirmed_ = error::error_for(Operation::kClose, fault);
    }
    return;
  }
  raise_fault(Operation::kClose, fault);
}

void KeptFile::drop() {
  if (!new_name_.empty()) {
    file_system_.remove_at(directory_, new_name_);  // The old file stays as it was.
    new_name_.clear();
  }
  close_directory();
  if (handle_ >= 0) {
    file_system_.close(handle_);
    handle_ = -1;
  }
}

void KeptFile::close_directory() {
  if (directory_ >= 0) {
    file_system_.close(directory_);
    directory_ = -1;
  }
}

}  // namespace adagious::keptfile
