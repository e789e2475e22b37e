#include "platform/file_system_win32.h"

#include <string>
#include <windows.h>

#include <gtest/gtest.h>

namespace adagious::platform {
namespace {

// A fresh directory under the current one, as a host path; gone afterwards.
class Scratch {
 public:
  Scratch() {
    const Drive here = file_system.drive(0);
    path = here.current + "/fs-test-" + std::to_string(::GetCurrentProcessId());
    ::CreateDirectoryW(wide(path).c_str(), nullptr);
  }
  ~Scratch() {
    for (const std::string& name : file_system.list_directory(path)) {
      ::DeleteFileW(wide(path + "/" + name).c_str());
      ::RemoveDirectoryW(wide(path + "/" + name).c_str());
    }
    ::RemoveDirectoryW(wide(path).c_str());
  }
  static std::wstring wide(const std::string& host) {
    std::wstring out;
    for (const char16_t c : utf16_from_cp437(host)) {
      out += c == u'/' ? L'\\' : static_cast<wchar_t>(c);
    }
    return out;
  }
  // Makes the file with these bytes.
  void add(const std::string& name, const std::string& bytes) {
    const Opened file = file_system.create(path + "/" + name);
    ASSERT_EQ(file.fault, Fault::kNone) << name;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    ASSERT_EQ(file_system.write(file.handle, data, bytes.size()).count, bytes.size());
    ASSERT_EQ(file_system.close(file.handle), Fault::kNone);
  }
  std::string read(const std::string& name) {
    const Opened file = file_system.open_read(path + "/" + name);
    std::string bytes(4096, '\0');
    const Transferred got =
        file_system.read(file.handle, reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
    file_system.close(file.handle);
    bytes.resize(got.count);
    return bytes;
  }

  Win32FileSystem file_system;
  std::string path;
};

// The rule that the bulletin never replaces an input rests on file ids:
// one file under two spellings is one file, two files are two.
TEST(Win32FileSystem, OneFileHasOneIdWhateverTheSpelling) {
  Scratch scratch;
  scratch.add("ADAGIOUS.DAT", "one\r\n");
  scratch.add("OTHER.DAT", "one\r\n");
  const FileId id = scratch.file_system.identify_path(scratch.path + "/ADAGIOUS.DAT");
  EXPECT_NE(id.inode, 0U);
  EXPECT_TRUE(id.regular);
  EXPECT_TRUE(id.same_file(scratch.file_system.identify_path(scratch.path + "/adagious.dat")));
  EXPECT_FALSE(id.same_file(scratch.file_system.identify_path(scratch.path + "/OTHER.DAT")));
  const Opened open = scratch.file_system.open_read(scratch.path + "/Adagious.Dat");
  ASSERT_EQ(open.fault, Fault::kNone);
  EXPECT_TRUE(id.same_file(scratch.file_system.identify(open.handle)));
  scratch.file_system.close(open.handle);
}

TEST(Win32FileSystem, OpensTellTheirFaults) {
  Scratch scratch;
  scratch.add("TAKEN.BBS", "x");
  ::CreateDirectoryW(Scratch::wide(scratch.path + "/DIR").c_str(), nullptr);
  Win32FileSystem& fs = scratch.file_system;
  EXPECT_EQ(fs.open_read(scratch.path + "/DIR").fault, Fault::kIsDirectory);
  EXPECT_EQ(fs.open_write(scratch.path + "/DIR", LastLink::kRefuse).fault, Fault::kIsDirectory);
  EXPECT_EQ(fs.create(scratch.path + "/TAKEN.BBS").fault, Fault::kExists);
  EXPECT_EQ(fs.open_read(scratch.path + "/NONE.BBS").fault, Fault::kNotFound);
  EXPECT_EQ(fs.create(scratch.path + "/NOWHERE/X.BBS").fault, Fault::kPathNotFound);
  EXPECT_EQ(fs.locate(scratch.path + "/DIR").kind, EntryKind::kDirectory);
  EXPECT_EQ(fs.locate(scratch.path + "/taken.bbs").kind, EntryKind::kFile);
  EXPECT_EQ(fs.locate(scratch.path + "/NONE.BBS").kind, EntryKind::kMissing);
}

// No text mode anywhere: CR, LF, Ctrl-Z and NUL go through as they are, and
// a cut keeps the position where the next write goes.
TEST(Win32FileSystem, BytesGoThroughAsTheyAre) {
  Scratch scratch;
  const std::string bytes("a\r\nb\nc\x1A\0d\xFE", 10);
  scratch.add("BYTES.BBS", bytes);
  EXPECT_EQ(scratch.read("BYTES.BBS"), bytes);

  Win32FileSystem& fs = scratch.file_system;
  const Opened file = fs.open_write(scratch.path + "/BYTES.BBS", LastLink::kRefuse);
  ASSERT_EQ(file.fault, Fault::kNone);
  EXPECT_EQ(fs.lock(file.handle), Fault::kNone);
  const std::uint8_t two[] = {'x', 'y'};
  fs.write(file.handle, two, 2);
  EXPECT_EQ(fs.truncate(file.handle), Fault::kNone);
  fs.write(file.handle, two, 2);
  fs.close(file.handle);
  EXPECT_EQ(scratch.read("BYTES.BBS"), std::string("\0\0xy", 4));
}

TEST(Win32FileSystem, DrivesAreTheHostsDrives) {
  Win32FileSystem fs;
  const Drive here = fs.drive(0);
  ASSERT_EQ(here.fault, Fault::kNone);
  const std::string root{here.letter, ':', '/'};
  EXPECT_EQ(here.root, root);
  EXPECT_TRUE(here.current.starts_with(here.root)) << here.current;
  EXPECT_EQ(fs.drive(here.letter).current, here.current);
  const DWORD present = ::GetLogicalDrives();
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if ((present & (1U << (letter - 'A'))) == 0) {
      EXPECT_EQ(fs.drive(letter).fault, Fault::kNoDevice) << letter;
      break;
    }
  }
}

TEST(Win32FileSystem, DeviceNamesAreTold) {
  Win32FileSystem fs;
  for (const char* name : {"NUL", "NUL.BBS", "CON", "PRN.TXT", "AUX", "COM1", "LPT9.BBS"}) {
    EXPECT_TRUE(fs.is_device_name(name)) << name;
  }
  for (const char* name : {"NULL", "COM0", "COM10", "CONSOLE.BBS", "DAILY.BBS", "LPT"}) {
    EXPECT_FALSE(fs.is_device_name(name)) << name;
  }
}

TEST(Win32FileSystem, NamesGoBetweenCodePage437AndUtf16) {
  std::string all;
  for (int byte = 0x20; byte <= 0xFF; ++byte) {
    all += static_cast<char>(byte);
  }
  EXPECT_EQ(cp437_from_utf16(utf16_from_cp437(all)), all);
  EXPECT_EQ(utf16_from_cp437("caf\x82"), u"caf\u00E9");
  EXPECT_FALSE(cp437_from_utf16(u"\u4E2D").has_value());

  Scratch scratch;
  scratch.add("CAF\x90.BBS", "x");  // 0x90 is É.
  const std::vector<std::string> names = scratch.file_system.list_directory(scratch.path);
  EXPECT_EQ(names, std::vector<std::string>{"CAF\x90.BBS"});
}

}  // namespace
}  // namespace adagious::platform
