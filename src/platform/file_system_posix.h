/*
 * Carries out the host file system with POSIX calls, a handle being the file descriptor itself.
 * The class adds no data members: the working directory, umask and file offsets it works with
 * belong to the process or the kernel. Callers must close each handle they get, as no destructor
 * here does.
 */
#pragma once

#include "platform/file_system.h"

namespace adagious::platform {

// Maps a POSIX errno value onto a fault.
Fault fault_from_errno(int error);

class PosixFileSystem final : public FileSystem {
 public:
  // Only 0 and upper-case 'C' give the drive; 'c' gets kNoDevice.
  Drive drive(char letter) override;
  DeviceName device_name(std::string_view) override { return DeviceName::kNone; }
  std::string_view reserved_characters() override { return {}; }
  std::vector<std::string> list_directory(const std::string& path) override;
  Located locate(const std::string& path) override;
  FileId identify_path(const std::string& path) override;
  // For a missing "/a/b" the answer is whether "/a" grants both write and search permission.
  bool writable(const std::string& path) override;
  Opened open_read(const std::string& path) override;
  Opened open_write(const std::string& path, LastLink last_link) override;
  Fault copy_attributes(int handle, int model) override;
  Fault sync(int handle) override;
  void start_writeback(int handle, std::uint64_t offset, std::uint64_t length) override;
  Fault remove(const std::string& path) override;
  Fault change_directory(const std::string& path) override;
  Opened hold(const std::string& path) override;
  Opened duplicate(int handle) override;
  Place find_place(const std::string& path) override;
  Opened open_write_at(int directory, const std::string& name) override;
  Opened create_at(int directory, const std::string& name) override;
  Opened create_private_at(int directory, const std::string& name) override;
  Fault rename_at(int directory, const std::string& from, const std::string& to) override;
  Fault sync_directory(int directory) override;
  Fault remove_at(int directory, const std::string& name) override;
  std::vector<std::string> list_at(int directory) override;
  bool remove_leftover_at(int directory, const std::string& name) override;
  // A negative value sets the process-wide umask to 0 for a moment to read it, so no other thread
  // may create files meanwhile.
  Fault give_permissions(int handle, std::int32_t permissions) override;
  Transferred read(int handle, std::uint8_t* buffer, std::size_t size) override;
  Transferred write(int handle, const std::uint8_t* buffer, std::size_t size) override;
  Fault truncate(int handle) override;
  Fault set_length(int handle, std::uint64_t length) override;
  Fault seek(int handle, std::uint64_t offset) override;
  // A held lock is tried 500 times with 499 pauses of 10 ms, about 4.99 seconds, before kLocked.
  Fault lock(int handle) override;
  FileId identify(int handle) override;
  Fault close(int handle) override;
};

}  // namespace adagious::platform
