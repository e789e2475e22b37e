/*
 * Runs the Windows file system against the real disk and checks what it did through its own calls
 * and through direct Win32 ones. Tests that need files build a Scratch, which owns both the file
 * system and a directory, and give host paths with forward slashes and names in code page 437.
 * Win32 calls made beside it need the same path passed through Scratch::wide first. Handles are
 * closed before the Scratch goes, since its destructor can clear only what Windows lets it delete.
 */
#include "platform/file_system_win32.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <windows.h>

#include <gtest/gtest.h>

namespace adagious::platform {
namespace {

// A fresh directory under the current one, as a host path; gone afterwards.
class Scratch {
 public:
  // Drive 0 is the current drive, and its current directory is an absolute path. The process id
  // keeps test processes running at the same time out of each other's directories.
  Scratch() {
    const Drive here = file_system.drive(0);
    path = here.current + "/fs-test-" + std::to_string(::GetCurrentProcessId());
    ::CreateDirectoryW(wide(path).c_str(), nullptr);
  }
  // Each name is tried both as a file and as a directory, and the call of the wrong kind simply
  // fails. This goes one level deep: a subdirectory that still holds something stays, so a test
  // that nests directories must empty them itself.
  ~Scratch() {
    for (const std::string& name : file_system.list_directory(path)) {
      ::DeleteFileW(wide(path + "/" + name).c_str());
      ::RemoveDirectoryW(wide(path + "/" + name).c_str());
    }
    ::RemoveDirectoryW(wide(path).c_str());
  }
  // Decodes code page 437 and turns slashes into backslashes. It adds no long-path prefix, so a
  // caller whose path may pass MAX_PATH puts that in front of the result.
  static std::wstring wide(const std::string& host) {
    std::wstring out;
    for (const char16_t c : utf16_from_cp437(host)) {
      out += c == u'/' ? L'\\' : static_cast<wchar_t>(c);
    }
    return out;
  }
  // Makes the file with these bytes.
  void add(const std::string& name, const std::string& bytes) {
    // Create refuses a name already taken, so a test that adds the same name twice must remove the
    // file in between.
    const Opened file = file_system.create(path + "/" + name);
    ASSERT_EQ(file.fault, Fault::kNone) << name;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    ASSERT_EQ(file_system.write(file.handle, data, bytes.size()).count, bytes.size());
    ASSERT_EQ(file_system.close(file.handle), Fault::kNone);
  }
  // Makes a single read of at most 4096 bytes, so longer contents would come back cut. The string
  // shrinks to the count read, which keeps NUL bytes in the file apart from the unused buffer.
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

// A new file that replaces another takes what attrib set on it.
TEST(Win32FileSystem, ReplacementKeepsHiddenAndSystem) {
  Scratch scratch;
  scratch.add("OLD.BBS", "old\r\n");
  const std::wstring old_path = Scratch::wide(scratch.path + "/OLD.BBS");
  ASSERT_NE(::SetFileAttributesW(old_path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
            0);
  const Opened old_file = scratch.file_system.open_read(scratch.path + "/OLD.BBS");
  const Place place = scratch.file_system.find_place(scratch.path + "/NEW.BBS");
  ASSERT_EQ(place.fault, Fault::kNone);
  const Opened made = scratch.file_system.create_private_at(place.directory, place.name);
  ASSERT_EQ(made.fault, Fault::kNone);
  // The attributes pass from handle to handle, with no path involved. They are read back by name
  // only after the handles are closed.
  EXPECT_EQ(scratch.file_system.copy_attributes(made.handle, old_file.handle), Fault::kNone);
  scratch.file_system.close(made.handle);
  scratch.file_system.close(old_file.handle);
  scratch.file_system.close(place.directory);
  const DWORD attributes = ::GetFileAttributesW(Scratch::wide(scratch.path + "/NEW.BBS").c_str());
  // Only the two bits under test are compared, as Windows may set others, such as the archive bit,
  // on a new file.
  EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  ::SetFileAttributesW(old_path.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::SetFileAttributesW(Scratch::wide(scratch.path + "/NEW.BBS").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The rule that the bulletin never replaces an input rests on file ids:
// one file under two spellings is one file, two files are two.
TEST(Win32FileSystem, OneFileHasOneIdWhateverTheSpelling) {
  Scratch scratch;
  scratch.add("ADAGIOUS.DAT", "one\r\n");
  // Holds the same bytes as the first file, so the contents cannot be what tells the two apart.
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

// A missing last name and a missing directory on the way are different faults: NONE.BBS gives
// kNotFound, NOWHERE/X.BBS gives kPathNotFound. Directories are refused with a fault of their own,
// for reading and for writing.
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
  // The length is given because the text holds a NUL, at which a plain C string would end.
  const std::string bytes("a\r\nb\nc\x1A\0d\xFE", 10);
  scratch.add("BYTES.BBS", bytes);
  EXPECT_EQ(scratch.read("BYTES.BBS"), bytes);

  Win32FileSystem& fs = scratch.file_system;
  const Opened file = fs.open_write(scratch.path + "/BYTES.BBS", LastLink::kRefuse);
  ASSERT_EQ(file.fault, Fault::kNone);
  EXPECT_EQ(fs.lock(file.handle), Fault::kNone);
  const std::uint8_t two[] = {'x', 'y'};
  fs.write(file.handle, two, 2);
  // Truncate cuts the file to nothing but leaves the position at 2. The next write lands there and
  // Windows fills the gap with zeros, hence two NULs before xy; a cut at the position would have
  // left xyxy.
  EXPECT_EQ(fs.truncate(file.handle), Fault::kNone);
  fs.write(file.handle, two, 2);
  fs.close(file.handle);
  EXPECT_EQ(scratch.read("BYTES.BBS"), std::string("\0\0xy", 4));
}

// A length set cuts the bytes past it and keeps the position, where the
// next write goes.
TEST(Win32FileSystem, LengthSetCutsAndKeepsThePosition) {
  Scratch scratch;
  scratch.add("CUT.BBS", "abcdef");
  Win32FileSystem& fs = scratch.file_system;
  const Opened file = fs.open_write(scratch.path + "/CUT.BBS", LastLink::kRefuse);
  ASSERT_EQ(file.fault, Fault::kNone);
  // From abcdef, the length of 3 leaves abc, and the x written at position 1 makes axc. A position
  // moved to the new end would give abcx instead.
  ASSERT_EQ(fs.seek(file.handle, 1), Fault::kNone);
  EXPECT_EQ(fs.set_length(file.handle, 3), Fault::kNone);
  const std::uint8_t x[] = {'x'};
  fs.write(file.handle, x, 1);
  fs.close(file.handle);
  EXPECT_EQ(scratch.read("CUT.BBS"), "axc");
}

TEST(Win32FileSystem, DrivesAreTheHostsDrives) {
  Win32FileSystem fs;
  const Drive here = fs.drive(0);
  ASSERT_EQ(here.fault, Fault::kNone);
  const std::string root{here.letter, ':', '/'};
  EXPECT_EQ(here.root, root);
  EXPECT_TRUE(here.current.starts_with(here.root)) << here.current;
  // Asking by letter must give the same current directory as asking for drive 0.
  EXPECT_EQ(fs.drive(here.letter).current, here.current);
  const DWORD present = ::GetLogicalDrives();
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    // Bit 0 of the mask is A, bit 3 is D. The first letter without a drive is enough for the
    // check, and where all 26 are in use nothing is checked.
    if ((present & (1U << (letter - 'A'))) == 0) {
      EXPECT_EQ(fs.drive(letter).fault, Fault::kNoDevice) << letter;
      break;
    }
  }
}

// In code page 437, 0xFD is a superscript two, which Windows takes as a port digit, while 0xFC is
// a superscript n, which it does not. COM0 and COM10 are ordinary names because a port has one
// digit, from 1 to 9.
TEST(Win32FileSystem, DeviceNamesAreTold) {
  Win32FileSystem fs;
  // Windows drops blanks and dots at the end of a name part before it looks.
  for (const char* name : {"NUL", "NUL.BBS", "CON", "PRN.TXT", "AUX", "COM1", "LPT9.BBS",
                           "NUL .BBS", "NUL ", "AUX .BBS", "COM1 .BBS", "PRN .TXT", "LPT1 .BBS",
                           "CON .BBS", "CONOUT$", "CONIN$", "NUL.", "COM\xFD", "LPT\xFD.BBS"}) {
    EXPECT_TRUE(fs.is_device_name(name)) << name;
  }
  for (const char* name :
       {"NULL", "COM0", "COM10", "CONSOLE.BBS", "DAILY.BBS", "LPT", "CONIN", "N UL", "COM\xFC"}) {
    EXPECT_FALSE(fs.is_device_name(name)) << name;
  }
}

TEST(Win32FileSystem, DeviceNamesAreToldByWhatTheyLeadTo) {
  Win32FileSystem fs;
  // Blanks, dots and extensions must not change the kind, so NUL .TXT is still the null device and
  // CONOUT$. still the console.
  const std::pair<const char*, DeviceName> cases[] = {
      {"NUL", DeviceName::kNull},         {"NUL .TXT", DeviceName::kNull},
      {"CON", DeviceName::kConsole},      {"CONIN$", DeviceName::kConsole},
      {"CONOUT$.", DeviceName::kConsole}, {"PRN", DeviceName::kOther},
      {"AUX.ANS", DeviceName::kOther},    {"COM9", DeviceName::kOther},
      {"LPT\xFD", DeviceName::kOther},    {"CLOCK$", DeviceName::kOther},
      {"NULL", DeviceName::kNone},        {"CONSOLE", DeviceName::kNone}};
  for (const auto& [name, kind] : cases) {
    EXPECT_EQ(fs.device_name(name), kind) << name;
  }
}

TEST(Win32FileSystem, ReservedCharactersAreTheOnesWindowsRefuses) {
  Win32FileSystem fs;
  // 0x01 and 0x1F are the two ends of the control range without NUL. Characters are reported as
  // numbers because some of them do not print.
  for (const char c : std::string_view("<>:\"|?*\x01\x1F")) {
    EXPECT_NE(fs.reserved_characters().find(c), std::string_view::npos) << int{c};
  }
  for (const char c : std::string_view(" .-_$~'&+,;=[]{}\x7F\x80\xFF")) {
    EXPECT_EQ(fs.reserved_characters().find(c), std::string_view::npos) << int{c};
  }
}

// The round trip over 0x20 to 0xFF shows that no two of these bytes share a character. A character
// outside the code page gives no value rather than a substitute.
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
  // The name went to disk as UTF-16 and must come back from the listing as the same single byte.
  const std::vector<std::string> names = scratch.file_system.list_directory(scratch.path);
  EXPECT_EQ(names, std::vector<std::string>{"CAF\x90.BBS"});
}

// A file is replaced whole by a rename over it; one that another program
// holds open cannot be, and says so with a sharing fault, on which the
// caller writes it in place.
TEST(Win32FileSystem, RenameOverAFileHeldOpenTellsASharingFault) {
  Scratch scratch;
  const std::string bulletin = scratch.path + "/DAILY.BBS";
  const std::string beside = scratch.path + "/.DAILY.BBS.adagious-new";
  // The first round's reader allows deletion, the second's does not. Only the second must block
  // the rename on every Windows version.
  for (const DWORD sharing : {DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE},
                              DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
    SCOPED_TRACE(sharing);
    scratch.add("DAILY.BBS", "old");
    const Opened replacement = scratch.file_system.create(beside);
    ASSERT_EQ(replacement.fault, Fault::kNone);
    const auto* data = reinterpret_cast<const std::uint8_t*>("new");
    ASSERT_EQ(scratch.file_system.write(replacement.handle, data, 3).count, 3U);
    ASSERT_EQ(scratch.file_system.sync(replacement.handle), Fault::kNone);
    // Opened by a direct Win32 call so that the test can choose the sharing mode.
    const HANDLE reader = ::CreateFileW(Scratch::wide(bulletin).c_str(), GENERIC_READ, sharing,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // One that lets itself be deleted may be replaced, by the newer rules.
    const Fault renamed = scratch.file_system.rename(beside, bulletin);
    // A reader that shares deletion may let the rename through, so success passes there. Any
    // refusal, in either round, must be kLocked.
    if ((sharing & FILE_SHARE_DELETE) == 0 || renamed != Fault::kNone) {
      EXPECT_EQ(renamed, Fault::kLocked);
    }
    ::CloseHandle(reader);
    EXPECT_EQ(scratch.file_system.close(replacement.handle), Fault::kNone);
    // A refused rename must leave the old bytes whole.
    EXPECT_EQ(scratch.read("DAILY.BBS"), renamed == Fault::kNone ? "new" : "old");
    // Both names are cleared because the next round creates them again, and create refuses a taken
    // name. After a rename that succeeded, the first is already gone.
    scratch.file_system.remove(beside);
    scratch.file_system.remove(bulletin);
  }
}

// Host paths past MAX_PATH reach their files: a file in directories nested
// past 260 characters is created, listed, found, read and replaced.
TEST(Win32FileSystem, PathsPastMaxPathReachTheirFiles) {
  Scratch scratch;
  std::string directory = scratch.path;
  std::vector<std::string> made;
  // Each step adds 25 characters, so the loop ends with a path of 300 to 324, well past the limit
  // of 260.
  while (directory.size() < 300) {
    directory += "/directory-of-a-long-path";
    // The prefix lifts the length limit but also stops Windows from converting slashes, so the
    // path behind it must be absolute and already hold backslashes.
    const std::wstring wide = L"\\\\?\\" + Scratch::wide(directory);
    ASSERT_NE(::CreateDirectoryW(wide.c_str(), nullptr), 0) << directory;
    made.push_back(directory);
  }
  const std::string file = directory + "/DAILY.BBS";
  const Opened created = scratch.file_system.create(file);
  ASSERT_EQ(created.fault, Fault::kNone);
  const auto* data = reinterpret_cast<const std::uint8_t*>("old");
  ASSERT_EQ(scratch.file_system.write(created.handle, data, 3).count, 3U);
  ASSERT_EQ(scratch.file_system.close(created.handle), Fault::kNone);
  EXPECT_EQ(scratch.file_system.locate(file).kind, EntryKind::kFile);
  std::vector<std::string> names = scratch.file_system.list_directory(directory);
  // The dot entries are dropped so that the comparison holds whether or not the listing gives
  // them.
  std::erase_if(names, [](const std::string& name) { return name == "." || name == ".."; });
  EXPECT_EQ(names, std::vector<std::string>{"DAILY.BBS"});
  const Opened beside = scratch.file_system.create(directory + "/.DAILY.BBS.new");
  ASSERT_EQ(beside.fault, Fault::kNone);
  ASSERT_EQ(
      scratch.file_system.write(beside.handle, reinterpret_cast<const std::uint8_t*>("new"), 3)
          .count,
      3U);
  // The new file's handle is still open here, so the rename must work on a file its own writer
  // holds.
  EXPECT_EQ(scratch.file_system.rename(directory + "/.DAILY.BBS.new", file), Fault::kNone);
  EXPECT_EQ(scratch.file_system.close(beside.handle), Fault::kNone);
  const Opened reading = scratch.file_system.open_read(file);
  ASSERT_EQ(reading.fault, Fault::kNone);
  std::uint8_t bytes[8] = {};
  EXPECT_EQ(scratch.file_system.read(reading.handle, bytes, sizeof bytes).count, 3U);
  EXPECT_EQ(std::string(bytes, bytes + 3), "new");
  scratch.file_system.close(reading.handle);
  EXPECT_EQ(scratch.file_system.remove(file), Fault::kNone);
  // Deepest first, after the file itself is removed, because Windows removes only empty
  // directories.
  for (auto it = made.rbegin(); it != made.rend(); ++it) {
    ::RemoveDirectoryW((L"\\\\?\\" + Scratch::wide(*it)).c_str());
  }
}

}  // namespace
}  // namespace adagious::platform
