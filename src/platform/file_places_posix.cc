// The places a kept file is written in: a directory held open and a name in
// it, resolved once, link by link.

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/file_system_posix.h"
#include "platform/posix_calls.h"

namespace adagious::platform {

namespace {

using posix::last_fault;
using posix::retry;

// The most symbolic links one path may lead through, as the kernel allows.
constexpr int kMostLinks = 40;

// One part of a path still to be walked, and whether a symbolic link's
// text gave it.
struct Part {
  std::string name;
  bool from_link = false;
};

void push_parts(std::deque<Part>& parts, const std::string& path, bool from_link) {
  std::deque<Part> added;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    std::string name = path.substr(start, slash - start);
    if (!name.empty() && name != ".") {
      added.push_back({std::move(name), from_link});
    }
    start = slash + 1;
  }
  parts.insert(parts.begin(), added.begin(), added.end());
}

// Whether a symbolic link may be followed: it is the running user's or
// root's, or the directory holding it lets no one but its owner write, so
// that no other user can have put it there.
bool safe_link(const struct stat& link, int directory) {
  if (link.st_uid == ::geteuid() || link.st_uid == 0) {
    return true;
  }
  struct stat holder {};
  return ::fstat(directory, &holder) == 0 && (holder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string link_text(int link) {
  std::string text(4096, '\0');
  const ssize_t length = ::readlinkat(link, "", text.data(), text.size());
  text.resize(length < 0 ? 0 : static_cast<std::size_t>(length));
  return text;
}

// A handle on the directory a place's handle names that can be read and
// synced: a place opened for its path alone (one the user may not read,
// or reached through links) has none of its own.
int open_listing(int directory) {
  return retry(
      [&] { return ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY); });
}

// A place's directory opened so that it can be listed and synced through
// the same handle, which saves a second open of it at the sweep and at the
// rename; where the user may not read it, it is opened for its path alone.
// `resolve` as openat2 takes it.
int open_place_directory(int at, const char* path, std::uint64_t resolve) {
  open_how how{};
  how.resolve = resolve;
  const auto open = [&](std::uint64_t flags) {
    how.flags = flags | O_DIRECTORY | O_CLOEXEC;
    // With nothing to resolve differently, openat does the same, also on
    // hosts without openat2 (kernels before 5.6, user-mode emulators).
    return resolve == 0 ? retry([&] { return ::openat(at, path, static_cast<int>(how.flags)); })
                        : static_cast<int>(retry(
                              [&] { return ::syscall(SYS_openat2, at, path, &how, sizeof how); }));
  };
  const int readable = open(O_RDONLY | O_NOCTTY);
  return readable < 0 && errno == EACCES ? open(O_PATH) : readable;
}

// The directory a path names when no part of it is a symbolic link, in one
// call: what most paths are, which then need no walk part by part. -1 when
// there is a link on the way, or the host cannot tell so.
int open_linkless_directory(const std::string& path) {
  return open_place_directory(AT_FDCWD, path.c_str(), RESOLVE_NO_SYMLINKS);
}

}  // namespace

Opened PosixFileSystem::hold(const std::string& path) {
  const int handle = ::open(path.c_str(), O_PATH | O_CLOEXEC);
  return handle < 0 ? Opened{-1, last_fault()} : Opened{handle, Fault::kNone};
}

Opened PosixFileSystem::duplicate(int handle) {
  const int copy = ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
  return copy < 0 ? Opened{-1, last_fault()} : Opened{copy, Fault::kNone};
}

Place PosixFileSystem::find_place(const std::string& path) {
  std::deque<Part> parts;
  std::string walked = path.starts_with('/') ? "/" : "";  // As the path names the directory.
  // A directory reached with no link on the way leaves the last part alone
  // to look at.
  const std::size_t slash = path.rfind('/');
  int directory = slash == std::string::npos || slash == 0
                      ? -1
                      : open_linkless_directory(path.substr(0, slash));
  if (directory >= 0) {
    walked = path.substr(0, slash + 1);
    push_parts(parts, path.substr(slash + 1), false);
  } else if (slash == std::string::npos) {
    // A name alone: the working directory, with no link to follow on the way.
    push_parts(parts, path, false);
    directory = open_place_directory(AT_FDCWD, ".", 0);
  } else {
    push_parts(parts, path, false);
    directory = ::open(path.starts_with('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  if (directory < 0) {
    return {-1, {}, last_fault(), {}};
  }
  const auto fail = [&](Fault fault, std::string link) {
    ::close(directory);
    return Place{-1, {}, fault, std::move(link)};
  };
  int links = 0;
  while (!parts.empty()) {
    const Part part = parts.front();
    parts.pop_front();
    if (parts.empty()) {
      // The last part is looked at by name first: anything but a link ends
      // the walk there, and the open for writing refuses a link that takes
      // its place meanwhile.
      struct stat last {};
      const int found = ::fstatat(directory, part.name.c_str(), &last, AT_SYMLINK_NOFOLLOW);
      if (found != 0 && errno == ENOENT) {
        if (part.from_link) {
          return fail(Fault::kAccessDenied, {});  // A link to nothing.
        }
        return {directory, part.name, Fault::kNone, {}};
      }
      if (found == 0 && !S_ISLNK(last.st_mode)) {
        return {directory, part.name, Fault::kNone, {}};
      }
    }
    // O_PATH with O_NOFOLLOW opens a link itself, so the link looked at is
    // the one read, whatever changes at the name meanwhile.
    const int entry = retry(
        [&] { return ::openat(directory, part.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC); });
    if (entry < 0) {
      if (errno == ENOENT && part.from_link) {
        return fail(Fault::kAccessDenied, {});  // A link to nothing.
      }
      if (errno == ENOENT && parts.empty()) {
        return {directory, part.name, Fault::kNone, {}};
      }
      return fail(errno == ENOENT ? Fault::kPathNotFound : last_fault(), {});
    }
    struct stat info {};
    if (::fstat(entry, &info) != 0) {
      const Fault fault = last_fault();
      ::close(entry);
      return fail(fault, {});
    }
    if (S_ISLNK(info.st_mode)) {
      const std::string text = safe_link(info, directory) ? link_text(entry) : std::string();
      ::close(entry);
      if (text.empty()) {
        return fail(Fault::kAccessDenied, walked + part.name);
      }
      if (++links > kMostLinks) {
        return fail(Fault::kPathNotFound, {});
      }
      push_parts(parts, text, true);
      if (text.starts_with('/')) {
        const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (root < 0) {
          return fail(last_fault(), {});
        }
        ::close(directory);
        directory = root;
        walked.assign(1, '/');  // Not = "/": GCC 12 for ARM64 warns of an overlap there.
      }
      continue;
    }
    if (parts.empty()) {
      ::close(entry);
      return {directory, part.name, Fault::kNone, {}};
    }
    if (!S_ISDIR(info.st_mode)) {
      ::close(entry);
      return fail(Fault::kPathNotFound, {});
    }
    ::close(directory);
    directory = entry;
    walked += part.name + "/";
  }
  // The path named a directory ("/", "."): its name in itself.
  return {directory, ".", Fault::kNone, {}};
}

Opened PosixFileSystem::open_write_at(int directory, const std::string& name) {
  // O_NONBLOCK: a FIFO that nobody reads fails at once (ENXIO) rather than
  // holding the run; the flag is cleared after, so that writes wait.
  const int handle = retry([&] {
    return ::openat(directory, name.c_str(),
                    O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  });
  if (handle < 0) {
    return {-1, errno == ELOOP ? Fault::kAccessDenied : last_fault()};
  }
  if (::fcntl(handle, F_SETFL, 0) != 0) {
    const Fault fault = last_fault();
    ::close(handle);
    return {-1, fault};
  }
  return {handle, Fault::kNone};
}

Opened PosixFileSystem::create_at(int directory, const std::string& name) {
  const int handle = retry([&] {
    return ::openat(directory, name.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
  });
  return handle < 0 ? Opened{-1, last_fault()} : Opened{handle, Fault::kNone};
}

Opened PosixFileSystem::create_private_at(int directory, const std::string& name) {
  for (;;) {
    // 0600 whatever the umask: no other user can open it between its making
    // and the mode it gets at the end.
    const int handle = retry([&] {
      return ::openat(directory, name.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    });
    if (handle < 0) {
      return {-1, last_fault()};
    }
    // Locked at once, as a run's own new file that remove_leftover_at()
    // passes by (a file system without locks lets it go unlocked); one that
    // a run took for a leftover before the lock is made anew. A file that
    // cannot be looked at, or whose name cannot, is taken away again.
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      ::close(handle);
      continue;
    }
    struct stat held {};
    struct stat named {};
    const bool looked = ::fstat(handle, &held) == 0;
    const int found = looked ? ::fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) : -1;
    if (found == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
      return {handle, Fault::kNone};
    }
    if (!looked || (found != 0 && errno != ENOENT)) {
      const Fault fault = last_fault();
      ::unlinkat(directory, name.c_str(), 0);
      ::close(handle);
      return {-1, fault};
    }
    ::close(handle);
  }
}

Fault PosixFileSystem::rename_at(int directory, const std::string& from, const std::string& to) {
  return ::renameat(directory, from.c_str(), directory, to.c_str()) == 0 ? Fault::kNone
                                                                         : last_fault();
}

Fault PosixFileSystem::sync_directory(int directory) {
  int synced = retry([&] { return ::fsync(directory); });
  if (synced != 0 && errno == EBADF) {
    // A handle for the path alone syncs nothing: one that can be read is
    // opened for it. A directory the user may not read cannot be synced by
    // them at all, which costs only that.
    const int listing = open_listing(directory);
    if (listing < 0) {
      return Fault::kNone;
    }
    synced = retry([&] { return ::fsync(listing); });
    const int error = errno;
    ::close(listing);
    errno = error;
  }
  // EINVAL, EROFS: a file system with nothing to sync there.
  return synced == 0 || errno == EINVAL || errno == EROFS ? Fault::kNone : last_fault();
}

Fault PosixFileSystem::remove_at(int directory, const std::string& name) {
  return ::unlinkat(directory, name.c_str(), 0) == 0 ? Fault::kNone : last_fault();
}

std::vector<std::string> PosixFileSystem::list_at(int directory) {
  std::vector<std::string> names;
  // Read from its start through the place's own handle where it can be
  // read (a handle for the path alone cannot be sought, EBADF), else
  // through a handle of its own.
  int listing = directory;
  if (::lseek(directory, 0, SEEK_SET) != 0) {
    listing = open_listing(directory);
    if (listing < 0) {
      return names;
    }
  }
  constexpr std::size_t kBlockSize = 32768;
  const auto block = std::make_unique<char[]>(kBlockSize);
  for (;;) {
    const ssize_t filled = retry([&] { return ::getdents64(listing, block.get(), kBlockSize); });
    if (filled <= 0) {
      break;
    }
    // The kernel's records, each its length and then its name, ended by NUL.
    for (ssize_t at = 0; at < filled;) {
      const char* record = block.get() + at;
      decltype(dirent64::d_reclen) length = 0;
      std::memcpy(&length, record + offsetof(dirent64, d_reclen), sizeof length);
      if (length <= offsetof(dirent64, d_name)) {
        break;
      }
      const char* name = record + offsetof(dirent64, d_name);
      names.emplace_back(name, ::strnlen(name, length - offsetof(dirent64, d_name)));
      at += length;
    }
  }
  if (listing != directory) {
    ::close(listing);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool PosixFileSystem::remove_leftover_at(int directory, const std::string& name) {
  const int handle = retry([&] {
    return ::openat(directory, name.c_str(),
                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  });
  if (handle < 0) {
    return false;
  }
  struct stat held {};
  struct stat named {};
  // Removed under its lock, and only while the name is still the file
  // looked at.
  const bool removed = ::fstat(handle, &held) == 0 && S_ISREG(held.st_mode) &&
                       held.st_uid == ::geteuid() && ::flock(handle, LOCK_EX | LOCK_NB) == 0 &&
                       ::fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                       named.st_dev == held.st_dev && named.st_ino == held.st_ino &&
                       ::unlinkat(directory, name.c_str(), 0) == 0;
  ::close(handle);
  return removed;
}

}  // namespace adagious::platform
