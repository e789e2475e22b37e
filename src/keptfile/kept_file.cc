#include "keptfile/kept_file.h"

#include "error/error.h"
#include "error/fault_table.h"

namespace adagious::keptfile {

namespace {

using error::ErrorNumber;
using error::Operation;
using error::raise_error;
using error::raise_fault;
using platform::Fault;

}  // namespace

std::string replacement_path(const std::string& host_path) {
  const std::size_t slash = host_path.rfind('/');
  return host_path.substr(0, slash + 1) + "." + host_path.substr(slash + 1) + ".adagious-new";
}

KeptFile::~KeptFile() {
  // close() or drop() ends every file; this only returns a descriptor left
  // by a test that stopped early.
  if (handle_ >= 0) {
    file_system_.close(handle_);
  }
}

std::unique_ptr<KeptFile> KeptFile::open(platform::FileSystem& file_system, const std::string& path,
                                         const GuardTest& guarded) {
  std::unique_ptr<KeptFile> opened(new KeptFile(file_system));
  for (bool again = true;; again = false) {
    // A link there now is written through; one that appears from here on
    // is refused.
    const bool link = file_system.locate(path).link;
    const platform::LastLink last_link =
        link ? platform::LastLink::kFollow : platform::LastLink::kRefuse;
    platform::Opened file = file_system.open_write(path, last_link);
    if (file.fault == Fault::kNotFound) {
      if (link) {
        // A link to nothing: writing through it would create a file under
        // another name, perhaps elsewhere.
        raise_error(ErrorNumber::kPathFileAccessError);
      }
      if (again && opened->take_replacement(path, -1)) {
        if (file_system.identify_path(path).inode == 0) {
          break;
        }
        // Another run made the file while this one waited: it is an
        // existing file now, opened once more.
        file_system.remove(opened->replacement_);
        file_system.close(opened->handle_);
        opened->handle_ = -1;
        opened->replacement_.clear();
        opened->cut_pending_ = true;
        continue;
      }
      file = file_system.create(path);
      if (file.fault == Fault::kExists) {
        file = file_system.open_write(path, platform::LastLink::kRefuse);
      } else if (file.fault != Fault::kNone) {
        raise_fault(Operation::kCreate, file.fault);
      }
    }
    if (file.fault != Fault::kNone) {
      raise_fault(Operation::kOpenWrite, file.fault);
    }
    // The test is made on what was opened, not on the name, so that no
    // spelling, link or swap lets it be a file this run has read or guards.
    const platform::FileId id = file_system.identify(file.handle);
    if (guarded(id)) {
      file_system.close(file.handle);
      raise_error(ErrorNumber::kPathFileAccessError);
    }
    if (id.regular && id.links == 1) {
      const std::string target = link ? file_system.resolve_links(path) : path;
      bool replaced = false;
      try {
        replaced = !target.empty() && opened->take_replacement(target, file.handle);
      } catch (const error::RunError&) {
        file_system.close(file.handle);
        throw;
      }
      if (replaced) {
        // The open only asked whether the file may be written.
        if (const Fault fault = file_system.close(file.handle); fault != Fault::kNone) {
          opened->drop();
          raise_fault(Operation::kClose, fault);
        }
        opened->target_exists_ = true;
        break;
      }
    }
    // A second run at the same time waits here until the first has closed
    // the file, so it always holds one whole text. Where the host has no
    // such locks, the run goes on without.
    file_system.lock(file.handle);
    opened->handle_ = file.handle;
    break;
  }
  return opened;
}

bool KeptFile::take_replacement(const std::string& target, int model) {
  const std::string path = replacement_path(target);
  for (;;) {
    const platform::Opened file = file_system_.open_replacement(path);
    if (file.fault == Fault::kAccessDenied) {
      return false;  // No new file here: written in place.
    }
    if (file.fault != Fault::kNone) {
      raise_fault(Operation::kCreate, file.fault);
    }
    // A run writing the same file holds this lock until its new file has
    // taken the old one's place, and a run that was killed left one that
    // nobody holds, which is taken over.
    file_system_.lock(file.handle);
    const platform::FileId id = file_system_.identify(file.handle);
    if (!id.same_file(file_system_.identify_path(path))) {
      file_system_.close(file.handle);  // The run waited for renamed it; a new one is made.
      continue;
    }
    if (id.links != 1) {
      // A second name of some other file: never cut, only taken away.
      const Fault removed = file_system_.remove(path);
      file_system_.close(file.handle);
      if (removed != Fault::kNone) {
        return false;
      }
      continue;
    }
    const Fault cut = file_system_.truncate(file.handle);
    const Fault given =
        cut == Fault::kNone ? file_system_.copy_attributes(file.handle, model) : Fault::kNone;
    if (cut != Fault::kNone || given != Fault::kNone) {
      file_system_.remove(path);
      file_system_.close(file.handle);
      if (given == Fault::kAccessDenied) {
        return false;  // An owner a new file cannot have: written in place.
      }
      raise_fault(Operation::kWrite, cut != Fault::kNone ? cut : given);
    }
    handle_ = file.handle;
    replacement_ = path;
    target_ = target;
    cut_pending_ = false;  // The new file is empty already.
    return true;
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
  if (!replacement_.empty()) {
    written_.append(bytes, bytes + count);
  }
  return file_system_.write(handle_, bytes, count);
}

void KeptFile::commit() {
  if (replacement_.empty()) {
    return;
  }
  if (const Fault fault = file_system_.sync(handle_); fault != Fault::kNone) {
    raise_fault(Operation::kWrite, fault);
  }
  // Still under the lock: a run waiting for it finds the new file gone from
  // its name and makes another.
  Fault fault = file_system_.rename(replacement_, target_, target_exists_);
  if (fault == Fault::kLocked) {
    // Held open by another program in a way that keeps it from being
    // replaced: written in place, as a file with more names is.
    write_in_place(target_, written_);
    fault = file_system_.remove(replacement_);
  }
  if (fault != Fault::kNone) {
    raise_fault(Operation::kWrite, fault);
  }
  replacement_.clear();
}

void KeptFile::write_in_place(const std::string& path, const std::string& bytes) {
  platform::Opened file = file_system_.open_write(path, platform::LastLink::kFollow);
  if (file.fault == Fault::kNotFound) {
    file = file_system_.create(path);
  }
  if (file.fault != Fault::kNone) {
    raise_fault(Operation::kOpenWrite, file.fault);
  }
  file_system_.lock(file.handle);
  Fault fault = file_system_.truncate(file.handle);
  if (fault == Fault::kNone) {
    const platform::Transferred stored = file_system_.write(
        file.handle, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    fault = stored.count < bytes.size() && stored.fault == Fault::kNone ? Fault::kDiskFull
                                                                        : stored.fault;
  }
  const Fault closed = file_system_.close(file.handle);
  if (fault != Fault::kNone) {
    raise_fault(Operation::kWrite, fault);
  }
  if (closed != Fault::kNone) {
    raise_fault(Operation::kClose, closed);
  }
}

void KeptFile::close() {
  if (!replacement_.empty()) {
    file_system_.remove(replacement_);  // Dropped: the old file stays.
  }
  const int handle = handle_;
  handle_ = -1;
  if (const Fault fault = file_system_.close(handle); fault != Fault::kNone) {
    raise_fault(Operation::kClose, fault);
  }
}

void KeptFile::drop() {
  if (!replacement_.empty()) {
    file_system_.remove(replacement_);  // The old file stays as it was.
    replacement_.clear();
  }
  if (handle_ >= 0) {
    file_system_.close(handle_);
    handle_ = -1;
  }
}

}  // namespace adagious::keptfile
