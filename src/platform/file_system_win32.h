#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace adagious::platform {

// Maps a Win32 error code (GetLastError()) onto a fault.
Fault fault_from_win32(unsigned long error);

// Names in code page 437, as the program holds them, and in UTF-16, as
// Windows does. A name with a character that code page 437 lacks has no
// form of ours.
std::u16string utf16_from_cp437(std::string_view bytes);
std::optional<std::string> cp437_from_utf16(std::u16string_view text);
// One character's code page 437 byte, if it has one.
std::optional<char> cp437_byte(char16_t character);

// The Windows file system. Host paths are code page 437 bytes with '/'
// between the parts: "C:/BBS/DISPLAY/DAILY.BBS". Drive letters are the
// host's own drives. Files are opened with full sharing, as DOS programs
// beside the BBS expect.
class Win32FileSystem final : public FileSystem {
 public:
  ~Win32FileSystem() override;

  Drive drive(char letter) override;
  DeviceName device_name(std::string_view component) override;
  std::string_view reserved_characters() override;
  NameEncoding name_encoding() override { return NameEncoding::kCodePage437; }
  std::vector<std::string> list_directory(const std::string& path) override;
  Located locate(const std::string& path) override;
  FileId identify_path(const std::string& path) override;
  bool writable(const std::string& path) override;
  Opened open_read(const std::string& path) override;
  Opened open_write(const std::string& path, LastLink last_link) override;
  Fault copy_attributes(int handle, int model) override;
  Fault sync(int handle) override;
  // Windows' cache writes a file behind on its own and has no call that
  // starts it for a range without waiting: nothing to do.
  void start_writeback(int, std::uint64_t, std::uint64_t) override {}
  Fault remove(const std::string& path) override;
  Fault change_directory(const std::string& path) override;
  Opened hold(const std::string& path) override;
  Opened duplicate(int handle) override;
  Place find_place(const std::string& path) override;
  Opened open_write_at(int directory, const std::string& name) override;
  Opened create_at(int directory, const std::string& name) override;
  Opened create_private_at(int directory, const std::string& name) override;
  Fault rename_at(int directory, const std::string& from, const std::string& to) override;
  // The rename writes through to the disk (MOVEFILE_WRITE_THROUGH).
  Fault sync_directory(int) override { return Fault::kNone; }
  Fault remove_at(int directory, const std::string& name) override;
  std::vector<std::string> list_at(int directory) override;
  bool remove_leftover_at(int directory, const std::string& name) override;
  Fault give_permissions(int, std::int32_t) override { return Fault::kNone; }
  Transferred read(int handle, std::uint8_t* buffer, std::size_t size) override;
  Transferred write(int handle, const std::uint8_t* buffer, std::size_t size) override;
  Fault truncate(int handle) override;
  Fault set_length(int handle, std::uint64_t length) override;
  Fault seek(int handle, std::uint64_t offset) override;
  Fault lock(int handle) override;
  FileId identify(int handle) override;
  Fault close(int handle) override;

  // The steps of create_at() and rename_at() by path, as the directories
  // held open are here: a new empty file made and opened for writing
  // (kExists when the name is taken), and `from` given the name `to` over
  // whatever file has it (kLocked when another program holds that file
  // open so that it cannot be replaced).
  Opened create(const std::string& path);
  Fault rename(const std::string& from, const std::string& to);

 private:
  Opened keep(void* handle);
  void* native(int handle) const;

  // The path of `name` in the directory held open on `directory`.
  std::string path_at(int directory, const std::string& name) const;

  std::vector<void*> handles_;         // By handle number; null when free.
  std::map<int, std::string> places_;  // The paths of the directories held open.
};

}  // namespace adagious::platform
