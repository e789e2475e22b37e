#include "platform/file_system_posix.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/posix_calls.h"

namespace adagious::platform {

Fault fault_from_errno(int error) {
  switch (error) {
    case 0:
      return Fault::kNone;
    case ENOENT:
      return Fault::kNotFound;
    case EEXIST:
      return Fault::kExists;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return Fault::kPathNotFound;
    case EACCES:
    case EPERM:
      return Fault::kAccessDenied;
    case EISDIR:
      return Fault::kIsDirectory;
    case ETXTBSY:
    case EBUSY:
    case EAGAIN:
    case EDEADLK:
      return Fault::kLocked;
    case EROFS:
      return Fault::kWriteProtected;
    case EMFILE:
    case ENFILE:
      return Fault::kNoHandle;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return Fault::kDiskFull;
    case ENOMEDIUM:
      return Fault::kNotReady;
    case EMEDIUMTYPE:
      return Fault::kUnknownMedium;
    case ENXIO:
    case ENODEV:
      return Fault::kNoDevice;
    case EIO:
      return Fault::kIoError;
    default:
      return Fault::kOther;
  }
}

namespace {

using posix::last_fault;
using posix::retry;

// Files the program creates get read and write for everyone less the umask,
// as every tool's files do.
constexpr mode_t kCreateMode = 0666;

Opened open_file(const std::string& path, int flags) {
  const int handle =
      retry([&] { return ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, kCreateMode); });
  if (handle < 0) {
    // O_NOFOLLOW refuses a link in the last part with ELOOP.
    if (errno == ELOOP && (flags & O_NOFOLLOW) != 0) {
      return {-1, Fault::kAccessDenied};
    }
    return {-1, last_fault()};
  }
  return {handle, Fault::kNone};
}

// Opens with O_NONBLOCK, so that a FIFO that nobody reads fails at once
// (ENXIO, kNoDevice) rather than holding the run, then clears the flag, so
// that writes wait as they do.
Opened open_without_waiting(const std::string& path, int flags) {
  const Opened opened = open_file(path, flags | O_NONBLOCK);
  if (opened.fault == Fault::kNone && ::fcntl(opened.handle, F_SETFL, 0) != 0) {
    const Fault fault = last_fault();
    ::close(opened.handle);
    return {-1, fault};
  }
  return opened;
}

FileId file_id(const struct stat& info) {
  constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
  return {static_cast<std::uint64_t>(info.st_dev),
          static_cast<std::uint64_t>(info.st_ino),
          static_cast<std::uint64_t>(info.st_size),
          info.st_mtim.tv_sec * kNanosPerSecond + info.st_mtim.tv_nsec,
          info.st_ctim.tv_sec * kNanosPerSecond + info.st_ctim.tv_nsec,
          S_ISREG(info.st_mode),
          static_cast<std::uint32_t>(info.st_nlink),
          static_cast<std::int32_t>(info.st_mode & 07777)};
}

// The directory part of a host path, "/" for a file in the root.
std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

}  // namespace

// The host is one drive, C:, whose root is "/" and whose current directory
// is the process's working directory.
Drive PosixFileSystem::drive(char letter) {
  if (letter != 0 && letter != 'C') {
    return {letter, {}, {}, Fault::kNoDevice};
  }
  std::unique_ptr<char, decltype(&std::free)> path(::getcwd(nullptr, 0), &std::free);
  std::string current = path && path.get()[0] == '/' ? path.get() : "";
  return {'C', "/", std::move(current), Fault::kNone};
}

std::vector<std::string> PosixFileSystem::list_directory(const std::string& path) {
  std::vector<std::string> names;
  struct CloseDirectory {
    void operator()(DIR* directory) const { ::closedir(directory); }
  };
  std::unique_ptr<DIR, CloseDirectory> directory(::opendir(path.c_str()));
  if (!directory) {
    return names;
  }
  while (const dirent* entry = ::readdir(directory.get())) {
    names.emplace_back(entry->d_name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

Located PosixFileSystem::locate(const std::string& path) {
  struct stat info {};
  const bool link = ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
  if (::stat(path.c_str(), &info) != 0) {
    const Fault fault = last_fault();
    if (fault == Fault::kNotFound) {
      return {EntryKind::kMissing, Fault::kNone, link};
    }
    return {EntryKind::kMissing, fault, link};
  }
  EntryKind kind = EntryKind::kFile;
  if (S_ISDIR(info.st_mode)) {
    kind = EntryKind::kDirectory;
  } else if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) {
    kind = EntryKind::kDevice;
  } else if (S_ISFIFO(info.st_mode)) {
    kind = EntryKind::kPipe;
  } else if (S_ISSOCK(info.st_mode)) {
    kind = EntryKind::kSocket;
  }
  return {kind, Fault::kNone, link};
}

Opened PosixFileSystem::open_read(const std::string& path) {
  return open_file(path, O_RDONLY);
}

Opened PosixFileSystem::open_write(const std::string& path, LastLink last_link) {
  // A FIFO with a reader is written as a device.
  return open_without_waiting(path, O_WRONLY | (last_link == LastLink::kFollow ? 0 : O_NOFOLLOW));
}

Fault PosixFileSystem::copy_attributes(int handle, int model) {
  struct stat wanted {};
  struct stat has {};
  if (::fstat(model, &wanted) != 0 || ::fstat(handle, &has) != 0) {
    return last_fault();
  }
  if ((wanted.st_uid != has.st_uid || wanted.st_gid != has.st_gid) &&
      retry([&] { return ::fchown(handle, wanted.st_uid, wanted.st_gid); }) != 0) {
    return last_fault();
  }
  return Fault::kNone;
}

Fault PosixFileSystem::give_permissions(int handle, std::int32_t permissions) {
  mode_t mode = static_cast<mode_t>(permissions) & 07777;
  if (permissions < 0) {
    // What a new file gets: kCreateMode less the umask, which can only be
    // read by setting it.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = kCreateMode & ~mask;
  }
  return retry([&] { return ::fchmod(handle, mode); }) == 0 ? Fault::kNone : last_fault();
}

Fault PosixFileSystem::sync(int handle) {
  if (retry([&] { return ::fsync(handle); }) == 0 || errno == EINVAL || errno == EROFS) {
    return Fault::kNone;  // EINVAL, EROFS: nothing behind it to sync.
  }
  return last_fault();
}

void PosixFileSystem::start_writeback(int handle, std::uint64_t offset, std::uint64_t length) {
#ifdef SYNC_FILE_RANGE_WRITE
  // Linux: the range's dirty pages are queued for the disk, and the call
  // returns. A failure here is the sync's to find and tell.
  ::sync_file_range(handle, static_cast<off_t>(offset), static_cast<off_t>(length),
                    SYNC_FILE_RANGE_WRITE);
#else
  // Elsewhere the host writes behind on its own time.
  static_cast<void>(handle);
  static_cast<void>(offset);
  static_cast<void>(length);
#endif
}

Fault PosixFileSystem::remove(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? Fault::kNone : last_fault();
}

Fault PosixFileSystem::change_directory(const std::string& path) {
  return ::chdir(path.c_str()) == 0 ? Fault::kNone : last_fault();
}

Transferred PosixFileSystem::read(int handle, std::uint8_t* buffer, std::size_t size) {
  const ssize_t count = retry([&] { return ::read(handle, buffer, size); });
  if (count < 0) {
    return {0, last_fault()};
  }
  return {static_cast<std::size_t>(count), Fault::kNone};
}

Transferred PosixFileSystem::write(int handle, const std::uint8_t* buffer, std::size_t size) {
  // A short write is continued; the fault that stops it is reported with the
  // number of bytes the host did store.
  std::size_t stored = 0;
  while (stored < size) {
    const ssize_t count = retry([&] { return ::write(handle, buffer + stored, size - stored); });
    if (count < 0) {
      return {stored, last_fault()};
    }
    if (count == 0) {
      return {stored, Fault::kDiskFull};
    }
    stored += static_cast<std::size_t>(count);
  }
  return {stored, Fault::kNone};
}

Fault PosixFileSystem::truncate(int handle) {
  struct stat info {};
  if (::fstat(handle, &info) != 0) {
    return last_fault();
  }
  // Devices and pipes have no length to cut; writing to them simply starts anew.
  if (!S_ISREG(info.st_mode)) {
    return Fault::kNone;
  }
  return retry([&] { return ::ftruncate(handle, 0); }) == 0 ? Fault::kNone : last_fault();
}

Fault PosixFileSystem::set_length(int handle, std::uint64_t length) {
  if (length > static_cast<std::uint64_t>(LLONG_MAX)) {
    return Fault::kOther;
  }
  const auto size = static_cast<off_t>(length);
  return retry([&] { return ::ftruncate(handle, size); }) == 0 ? Fault::kNone : last_fault();
}

Fault PosixFileSystem::seek(int handle, std::uint64_t offset) {
  if (offset > static_cast<std::uint64_t>(LLONG_MAX)) {
    return Fault::kOther;
  }
  return ::lseek(handle, static_cast<off_t>(offset), SEEK_SET) < 0 ? last_fault() : Fault::kNone;
}

Fault PosixFileSystem::lock(int handle) {
  // Five seconds at most, asked every ten milliseconds.
  constexpr int kTries = 500;
  constexpr timespec kPause{0, 10'000'000};
  for (int tries = 1;; ++tries) {
    if (retry([&] { return ::flock(handle, LOCK_EX | LOCK_NB); }) == 0) {
      return Fault::kNone;
    }
    if (errno != EWOULDBLOCK || tries == kTries) {
      return last_fault();
    }
    ::nanosleep(&kPause, nullptr);
  }
}

FileId PosixFileSystem::identify_path(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? file_id(info) : FileId{};
}

bool PosixFileSystem::writable(const std::string& path) {
  if (::access(path.c_str(), W_OK) == 0) {
    return true;
  }
  if (errno != ENOENT) {
    return false;
  }
  return ::access(directory_of(path).c_str(), W_OK | X_OK) == 0;
}

FileId PosixFileSystem::identify(int handle) {
  struct stat info {};
  return ::fstat(handle, &info) == 0 ? file_id(info) : FileId{};
}

Fault PosixFileSystem::close(int handle) {
  // The descriptor is released even when close reports a fault, so it is
  // never retried.
  return ::close(handle) == 0 ? Fault::kNone : last_fault();
}

}  // namespace adagious::platform
