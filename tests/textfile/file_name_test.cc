/*
 * Turns DOS-style file names into host paths, or into run error numbers, against an in-memory
 * tree, and compares the outcome with what is expected. The table tests of whole names go through
 * resolve, which folds both outcomes into one string, so a path and an error can sit in the same
 * column. The tests of short forms and of refusal reasons call the lower functions directly,
 * because resolve would hide what they look at. Rows that build a file system build it afresh, so
 * no row depends on another's state.
 */
#include "textfile/file_name.h"

#include <string>

#include <gtest/gtest.h>

#include "error/error.h"
#include "memory_file_system.h"

namespace adagious::textfile {
namespace {

using testkit::MemoryFileSystem;

// The host path a name resolves to, or "#n" for the error number it raises.
std::string resolve(MemoryFileSystem& file_system, const std::string& name, Purpose purpose) {
  // Parsing and finding share one try block, so a name refused by its spelling and one refused by
  // the tree come back in the same form. An exception of another type is not caught here and fails
  // the test.
  try {
    return find_host_path(parse_file_name(name, file_system), purpose, file_system);
  } catch (const error::RunError& failure) {
    // The expected host paths in these tables start with a slash, so the leading # cannot be
    // mistaken for one.
    return "#" + std::to_string(static_cast<int>(failure.number));
  }
}

// The odd names are here to be reached by a shorter form: logon7.bbs-old is cut to logon7.bbs, and
// displayfiles to displayf.ile. Changing them breaks the rows that rely on that cut.
MemoryFileSystem host_tree() {
  MemoryFileSystem file_system;
  file_system.add_file("/work/adagious.cfg", "");
  file_system.add_directory("/work/display");
  file_system.add_file("/work/display/logon7.bbs-old", "");
  file_system.add_directory("/work/displayfiles");
  file_system.add_directory("/srv");
  file_system.add_directory("/srv/bbs");
  file_system.add_directory("/srv/bbs/display");
  file_system.add_file("/srv/bbs/display/logon7.bbs", "");
  file_system.add_directory("/srv/bbs/util");
  return file_system;
}

// Relative names start from /work. A part that matches an entry takes the entry's own spelling, so
// ADAGIOUS.CFG gives adagious.cfg, while a part that matches nothing keeps the spelling it was
// given, as NOPE.TXT does.
TEST(FileName, ResolvesOntoTheHost) {
  struct Case {
    Purpose purpose;
    std::string name;
    std::string expected;
  };
  // The two paths straddle the length limit. At 129 bytes the name passes the name rules and fails
  // later with 76, since its directories do not exist; one byte more is refused as a name, with
  // 64.
  std::string path129 = "C:";
  std::string path130 = "C:";
  for (int i = 0; i < 13; ++i) {
    path129 += "\\AAAAAAAA";
    path130 += "\\AAAAAAAA";
  }
  path129 += "\\AAAAAAA.B";   // 3 + 13 * 9 + 9 = 129 bytes.
  path130 += "\\AAAAAAAA.B";  // 130 bytes.
  constexpr Purpose kRead = Purpose::kReading;
  constexpr Purpose kWrite = Purpose::kWriting;
  // The purpose can change the answer: DISPLAY\LOGON7.BBS read finds logon7.bbs-old, but written
  // it names a new file, so the longer-named one is not overwritten. Without a dot, characters
  // nine to eleven become the extension and the rest is dropped, as ABCDEFGHIJKLMN gives
  // ABCDEFGH.IJK; with a dot, nine characters before it are refused, as in ABCDEFGHI.TXT. From
  // /work one step up reaches the root, so ..\..\X climbs too far and gives 64.
  const Case cases[] = {
      {kRead, "ADAGIOUS.CFG", "/work/adagious.cfg"},
      {kRead, "adagious.cfg", "/work/adagious.cfg"},
      {kRead, "C:ADAGIOUS.CFG", "/work/adagious.cfg"},
      {kRead, "c:\\WORK\\Adagious.Cfg", "/work/adagious.cfg"},
      {kRead, "/work/./adagious.cfg", "/work/adagious.cfg"},
      {kRead, "C:\\SRV\\BBS\\DISPLAY\\LOGON7.BBS", "/srv/bbs/display/logon7.bbs"},
      {kRead, "/srv/bbs/display/logon7.bbs", "/srv/bbs/display/logon7.bbs"},
      {kRead, "..\\srv\\bbs\\display\\logon7.bbs", "/srv/bbs/display/logon7.bbs"},
      {kRead, "DISPLAYF.ILE\\X", "/work/displayfiles/X"},
      {kRead, "displayfiles\\x", "/work/displayfiles/x"},
      {kRead, "DISPLAY\\LOGON7.BBS", "/work/display/logon7.bbs-old"},
      {kWrite, "DISPLAY\\LOGON7.BBS", "/work/display/LOGON7.BBS"},
      {kWrite, "display/logon7.bbs", "/work/display/logon7.bbs"},
      {kWrite, "daily.bbsx", "/work/daily.bbs"},
      {kWrite, "ABCDEFGHIJKLMN", "/work/ABCDEFGH.IJK"},
      {kWrite, "trailing.", "/work/trailing"},
      {kRead, "NOPE.TXT", "/work/NOPE.TXT"},
      {kWrite, "NOTHERE\\X.BBS", "#76"},
      {kWrite, "ADAGIOUS.CFG\\X.BBS", "#76"},  // A file on the way.
      {kRead, "*\\A", "#76"},
      {kRead, path129, "#76"},
      {kRead, path130, "#64"},
      {kRead, "", "#52"},
      {kRead, "D:OUT.BBS", "#68"},
      {kWrite, "D:\\OUT.BBS", "#68"},
      {kRead, "A\\\\B", "#64"},
      {kRead, "DISPLAY\\", "#64"},
      {kRead, "C:\\", "#75"},
      {kRead, "..", "#75"},
      {kRead, ".", "#75"},
      {kRead, "DISPLAY", "#75"},
      {kRead, "..\\..\\X", "#64"},
      {kRead, "\\..\\X", "#64"},
      {kRead, "A*.BBS", "#64"},
      {kRead, "A?", "#64"},
      {kRead, "A+B", "#64"},
      {kRead, "A<B", "#64"},
      {kRead, "A|B", "#64"},
      {kRead, "A\"B", "#64"},
      {kRead, "A:B", "#68"},  // A relative name on drive A:.
      {kRead, "AB:C", "#64"},
      {kRead, "A\x01", "#64"},
      {kRead, "...", "#64"},
      {kWrite, " ", "#64"},  // Blanks only: one rule on every host.
      {kWrite, "   ", "#64"},
      {kWrite, "DISPLAY\\  \\X", "#64"},
      {kRead, ".A", "#64"},
      {kRead, "..A", "#64"},
      {kRead, "ABCDEFGHI.TXT", "#64"},
      {kRead, "A.B.C", "#64"},
      {kRead, "1:X", "#64"},
  };
  for (const Case& c : cases) {
    // The trace shows the name but not the purpose; the two DISPLAY\LOGON7.BBS rows are told apart
    // by their expected paths.
    SCOPED_TRACE(c.name);
    MemoryFileSystem file_system = host_tree();
    EXPECT_EQ(resolve(file_system, c.name, c.purpose), c.expected);
  }
}

// A part that, case aside, is the exact name of an entry takes that entry,
// though others shape to the same eight-plus-three name; where several do
// and none is spelled so, the name is refused, never one taken at random.
TEST(FileName, ExactNamesWinOverShortForms) {
  struct Case {
    Purpose purpose;
    std::string name;
    std::string expected;
  };
  constexpr Purpose kRead = Purpose::kReading;
  constexpr Purpose kWrite = Purpose::kWriting;
  // An exact directory match settles the search even when the file is missing from it:
  // display-2025\logon.bbs stays in display-2025, although LOGON.BBS exists in display-2024.
  const Case cases[] = {
      {kWrite, "display-2025\\qotd.bbs", "/work/display-2025/qotd.bbs"},
      {kWrite, "../work/display-2025/qotd.bbs", "/work/display-2025/qotd.bbs"},
      {kWrite, "DISPLAY-2025\\QOTD.BBS", "/work/display-2025/qotd.bbs"},
      {kRead, "display-2024\\logon.bbs", "/work/display-2024/LOGON.BBS"},
      {kRead, "display-2025\\logon.bbs", "/work/display-2025/logon.bbs"},  // Not there.
      {kWrite, "display-2026\\qotd.bbs", "#75"},  // Both shape to DISPLAY-.202.
      {kRead, "DISPLAY-.202\\qotd.bbs", "#75"},
      {kRead, "archive.bbs-2024", "/work/archive.bbs-2024"},
      {kRead, "archive.bbs", "#75"},  // Both shape to ARCHIVE.BBS.
      {kRead, "archive.bbs-2026", "#75"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Entries come in colliding pairs: both directories are cut to display-.202 and both archives
    // to archive.bbs. With one of a pair removed, the short form would no longer be ambiguous and
    // the 75 rows would lose their meaning.
    MemoryFileSystem file_system;
    file_system.add_directory("/work/display-2024");
    file_system.add_file("/work/display-2024/LOGON.BBS", "");
    file_system.add_directory("/work/display-2025");
    file_system.add_file("/work/display-2025/qotd.bbs", "");
    file_system.add_file("/work/archive.bbs-2024", "");
    file_system.add_file("/work/archive.bbs-2025", "");
    EXPECT_EQ(resolve(file_system, c.name, c.purpose), c.expected);
  }
}

// Drive letters are the host's: each drive has its own root and current
// directory, and one the host does not have is refused with 68, after the
// name rules.
TEST(FileName, DrivesAreTheHostsOwn) {
  struct Case {
    const char* name;
    std::string expected;
  };
  // A name without a backslash after the colon starts from the drive's current directory, one with
  // it from the drive's root. So D:..\OUT.BBS climbs from /mnt/d/bbs to /mnt/d, while
  // D:\..\OUT.BBS has nowhere to climb.
  const Case cases[] = {
      {"D:OUT.BBS", "/mnt/d/bbs/OUT.BBS"},
      {"d:display\\out.bbs", "/mnt/d/bbs/display/out.bbs"},
      {"D:\\BBS\\OUT.BBS", "/mnt/d/bbs/OUT.BBS"},
      {"D:..\\OUT.BBS", "/mnt/d/OUT.BBS"},
      {"D:\\..\\OUT.BBS", "#64"},  // Above the drive's root.
      {"C:OUT.BBS", "/work/OUT.BBS"},
      {"OUT.BBS", "/work/OUT.BBS"},
      {"E:OUT.BBS", "#68"},
      {"E:\\OUT.BBS", "#68"},
      {"E:\\OUT*.BBS", "#64"},  // A bad name is a bad name on any drive.
      {"F:OUT.BBS", "#68"},     // A drive whose current directory is unknown.
      {"F:\\OUT.BBS", "/mnt/f/OUT.BBS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem file_system = host_tree();
    file_system.add_directory("/mnt");
    file_system.add_directory("/mnt/d");
    file_system.add_directory("/mnt/d/bbs");
    file_system.add_directory("/mnt/d/bbs/display");
    file_system.add_directory("/mnt/f");
    // The first string is the drive's root, the second its current directory.
    file_system.other_drives['D'] = {"/mnt/d/", "/mnt/d/bbs"};
    // An empty current directory blocks just the relative form: F:OUT.BBS gives 68, but F:\OUT.BBS
    // still resolves from the root.
    file_system.other_drives['F'] = {"/mnt/f/", ""};
    EXPECT_EQ(resolve(file_system, c.name, Purpose::kWriting), c.expected);
  }
}

// Case does not matter, and a device name is refused as a directory part as well as in last place.
// NULL.BBS shows that a name merely beginning like a device is accepted.
TEST(FileName, TheHostsDeviceNamesAreBadFileNames) {
  MemoryFileSystem file_system = host_tree();
  file_system.device_names = {{"NUL", platform::DeviceName::kNull},
                              {"NUL.BBS", platform::DeviceName::kNull},
                              {"COM1.BBS", platform::DeviceName::kOther}};
  EXPECT_EQ(resolve(file_system, "nul", Purpose::kWriting), "#64");
  EXPECT_EQ(resolve(file_system, "display\\Nul.bbs", Purpose::kWriting), "#64");
  EXPECT_EQ(resolve(file_system, "COM1.BBS\\X", Purpose::kWriting), "#64");
  EXPECT_EQ(resolve(file_system, "NULL.BBS", Purpose::kWriting), "/work/NULL.BBS");
}

// A Ctrl-Z byte is a control character in a name, but on a host whose names
// are code page 437 it stands for a command-line character the code page
// lacks, and the refusal says that.
TEST(FileName, TheSubstituteByteIsALackedCharacterOnlyWhereNamesAreCodePage437) {
  const auto reason = [](MemoryFileSystem& file_system) {
    try {
      // The full stop ends the hex escape; a hex digit straight after 1A would be read as part of
      // it.
      parse_file_name("display\\z\x1A.bbs", file_system);
    } catch (const error::RunError& failure) {
      EXPECT_EQ(failure.number, error::ErrorNumber::kBadFileName);
      return failure.reason;
    }
    // Reached when nothing was raised, so a missing refusal shows up as a text mismatch. The
    // explicit std::string matters, since both returns of the lambda must deduce the same type.
    return std::string("taken");
  };
  MemoryFileSystem utf8_names = host_tree();
  EXPECT_EQ(reason(utf8_names), "a control character, which no DOS name holds");
  MemoryFileSystem code_page_names = host_tree();
  // The encoding is the one difference between the two trees, so it alone accounts for the changed
  // reason.
  code_page_names.encoding = platform::NameEncoding::kCodePage437;
  EXPECT_EQ(reason(code_page_names),
            "a character that code page 437 lacks, which names here cannot hold");
}

TEST(FileName, HostDirectoriesAboveTheWorkingDirectoryAreNotChecked) {
  MemoryFileSystem file_system = host_tree();
  // This directory breaks the rules for typed names by its length, its two dots and its plus sign.
  // It must still pass, because the user typed none of it; the rules apply to the given name.
  const std::string long_directory = "/" + std::string(200, 'd') + "/a.b.c d+e";
  file_system.add_directory("/" + std::string(200, 'd'));
  file_system.add_directory(long_directory);
  file_system.cwd = long_directory;
  EXPECT_EQ(resolve(file_system, "QUOTE.BBS", Purpose::kWriting), long_directory + "/QUOTE.BBS");
  EXPECT_EQ(resolve(file_system, "..\\QUOTE.BBS", Purpose::kWriting),
            "/" + std::string(200, 'd') + "/QUOTE.BBS");
}

TEST(FileName, ShortForms) {
  struct Case {
    const char* component;
    const char* shaped;  // Null: no short form.
  };
  // Letter case survives the cut, and displayfiles loses its last letter: eight, then three, then
  // the s is dropped.
  constexpr Case kCases[] = {
      {"LOGON7.BBS", "LOGON7.BBS"},
      {"displayfiles", "displayf.ile"},
      {"a.bbsx", "a.bbs"},
      {"ABCDEFGH", "ABCDEFGH"},
      {"ABCDEFGHI", "ABCDEFGH.I"},
      {"logon7.bbs-old", "logon7.bbs"},
      {"ABCDEFGHI.X", nullptr},
      {"A.B.C", nullptr},
      {"A.", "A"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.component);
    const std::optional<std::string> shaped = short_form(c.component);
    // A null expectation needs its own branch, as comparing a string with a null pointer is
    // undefined.
    if (c.shaped == nullptr) {
      EXPECT_FALSE(shaped);
    } else {
      // The fatal form leaves the test before an empty optional would be dereferenced below.
      ASSERT_TRUE(shaped);
      EXPECT_EQ(*shaped, c.shaped);
    }
  }
}

}  // namespace
}  // namespace adagious::textfile
