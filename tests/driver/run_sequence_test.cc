/*
 * Drives the program's run through a fake host and compares exit status, screen cells, redirected
 * bytes, standard error and files with exact expectations. A test seeds the fake file system, may
 * install a fault hook, calls run() or run_program(), then reads back what the fake recorded. The
 * same screen is checked in two forms: as 80-column rows on a console and as one byte stream when
 * output is redirected. File contents and path lists are compared after failures too, so a run
 * that stops must leave the old files as they were. Parsing of the command line is tested
 * directly, without a host.
 */
#include "driver/run_sequence.h"

#include <string>

#include <gtest/gtest.h>

#include "driver/options.h"
#include "fake_host.h"

namespace adagious::driver {
namespace {

using platform::Fault;
using testkit::Call;
using testkit::FakeHost;

// The box strings are raw code page 437 bytes: one corner or side, 78 fill bytes and one more
// corner or side, which makes exactly the 80 columns that row_text() is compared with.
const std::string kBoxTop = "\xDA" + std::string(78, '\xC4') + "\xBF";
const std::string kBoxMiddle = "\xB3" + std::string(78, ' ') + "\xB3";
const std::string kBoxBottom = "\xC0" + std::string(78, '\xC4') + "\xD9";
// The title is 76 characters long, so a side, a space, the title, a space and a side fill an
// 80-column row. A change in its length breaks the framed row in NormalRunScreen.
const std::string kTitle =
    "\x10\x10\x10\x10 \xFE Adagious v10.0 For TriBBS \xFE Adagious Team \xFE Copyright (C) 2026 "
    "\xFE \x11\x11\x11\x11";
// The order matters: expect_error_screen() pairs these entries with row offsets by index, and the
// redirected tests join them by index with blank lines between the groups.
const std::string kHelp[] = {
    "/DOC Inflates ADAGIOUS.DOC & FILE_ID.DIZ",
    "You Must Make The Following Files In Order For Adagious To Work!",
    "ADAGIOUS.CFG - First 3 Lines Are Top Of Quote Bulletin...",
    "             - 4th Line Is Full Path To *.BBS Bulletin To Create",
    "ADAGIOUS.DAT - Each Line Has A Quote Of The Day!",
    "             - Each Quote Cannot Be More Than 1 Line Long!",
    "Both Files But Be In The Same Directory As ADAGIOUS.EXE",
};

// Fills a line up to the 80 columns of a screen row. The text must not be longer than 80
// characters, because the subtraction is unsigned and would wrap round to a huge count.
std::string padded(const std::string& text) {
  return text + std::string(80 - text.size(), ' ');
}

// Gives the lines "quote 1" to "quote 10", so the number in the text equals the line number and a
// wrong pick shows at once. The first line takes 9 bytes with its CR LF, which a later test relies
// on to cut it off.
std::string ten_quotes() {
  std::string data;
  for (int i = 1; i <= 10; ++i) {
    data += "quote " + std::to_string(i) + "\r\n";
  }
  return data;
}

void add_inputs(FakeHost& fake, const std::string& bulletin_path = "daily.bbs") {
  fake.file_system.add_file("/work/ADAGIOUS.CFG",
                            "head 1\r\nhead 2\r\nhead 3\r\n" + bulletin_path + "\r\n");
  fake.file_system.add_file("/work/ADAGIOUS.DAT", ten_quotes());
}

// The help screen's rows start `first` rows below the error line.
void expect_error_screen(const FakeHost& fake, int error_row, const std::string& error_line) {
  EXPECT_EQ(fake.terminal.row_text(error_row), padded(error_line));
  // Together with the blank offsets below, these cover the twelve rows after the error line
  // without a gap. With the error on row 4, the first help line is on row 6 and the last on row
  // 15.
  const int offsets[] = {2, 3, 5, 6, 8, 9, 11};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(fake.terminal.row_text(error_row + offsets[i]), padded(kHelp[i]));
  }
  for (const int blank : {1, 4, 7, 10, 12}) {
    EXPECT_EQ(fake.terminal.row_text(error_row + blank), std::string(80, ' '));
  }
  // The cursor must rest at the start of the row after the last blank one: an error on row 4
  // leaves it on row 17.
  EXPECT_EQ(fake.terminal.end_row, error_row + 13);
  EXPECT_EQ(fake.terminal.end_column, 1);
}

TEST(CommandLine, SwitchTest) {
  struct Case {
    const char* text;
    bool documentation;
  };
  // A switch is matched without regard to case, after leading spaces but not after a tab, and a CR
  // ends the text. A trailing space or a second word makes it no switch at all. The last literal
  // is split because c is a hex digit and would otherwise be read as part of the \x8E escape.
  constexpr Case kCases[] = {
      {"/DOC", true},
      {"/DIZ", true},
      {"/doc", true},
      {"/Diz", true},
      {"   /DOC", true},
      {"/DOC\rjunk", true},
      {"/DOC ", false},
      {"/DOCS", false},
      {"/DOC /DIZ", false},
      {"-DOC", false},
      {"DOC", false},
      {"\t/DOC", false},
      {"", false},
      {"/D\x8E"
       "c",
       false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(selects_documentation(c.text), c.documentation);
  }
  // Leading spaces go, while the tab and the inner spaces stay. ASCII letters are raised to
  // capitals but the byte 0xE1 is left alone.
  EXPECT_EQ(command_line_text("  a/b\tc  \xE1"), "A/B\tC  \xE1");
}

TEST(RunSequence, NormalRunScreen) {
  FakeHost fake(true);
  add_inputs(fake);
  EXPECT_EQ(run(fake.host, ""), 0);
  const auto& shown = fake.terminal;
  EXPECT_EQ(shown.row_text(1), kBoxTop);
  // A side and a space at both ends take 4 columns, which with the title's 76 make 80.
  EXPECT_EQ(shown.row_text(2), "\xB3 " + kTitle + " \xB3");
  EXPECT_EQ(shown.row_text(3), kBoxBottom);
  EXPECT_EQ(shown.row_text(4), std::string(80, ' '));
  EXPECT_EQ(shown.row_text(5), padded("\xFE #1 - Reading ADAGIOUS.DAT \xFE"));
  // The fake clock fixes the draw at 0x8CEFC3 / 2^24, about 0.5505. Times 10 that is 5.505, whose
  // floor 5 plus 1 gives quote 6.
  EXPECT_EQ(shown.row_text(6), padded("\xFE #2 - Using Quote 6 Of 10 \xFE"));
  EXPECT_EQ(shown.row_text(7), padded("\xFE #3 - Quote \x10 quote 6 \xFE"));
  // The screen shows the path in capitals, although the file checked further down is created as
  // daily.bbs, the way the configuration spells it.
  EXPECT_EQ(shown.row_text(8), padded("\xFE #4 - Making DAILY.BBS \xFE"));
  EXPECT_EQ(shown.row_text(9), std::string(80, ' '));
  EXPECT_EQ(shown.row_text(10), padded("\xFE #5 - Operation Complete!!! \xFE"));
  EXPECT_EQ(shown.row_text(11), std::string(80, ' '));
  EXPECT_EQ(shown.row_text(12), padded("\xFE E-Mail Me At -> sysop@example.org \xFE"));
  EXPECT_EQ(shown.row_text(13), std::string(80, ' '));
  EXPECT_EQ(shown.end_row, 14);
  EXPECT_EQ(shown.end_column, 1);

  // The frame is cyan; the title and everything after it light grey.
  const auto& row2 = shown.shown[1];
  // The cell array counts from 0 while row_text() counts from 1, so shown[1] is row 2. Indexes 2
  // to 77 hold the title, and the two cells at either end are the side and its space.
  EXPECT_EQ(row2[0].attribute, 3);
  EXPECT_EQ(row2[1].attribute, 3);
  EXPECT_EQ(row2[2].attribute, 7);
  EXPECT_EQ(row2[77].attribute, 7);
  EXPECT_EQ(row2[78].attribute, 3);
  EXPECT_EQ(row2[79].attribute, 3);
  EXPECT_EQ(shown.shown[0][40].attribute, 3);
  EXPECT_EQ(shown.shown[5][0].attribute, 7);

  EXPECT_TRUE(fake.file_system.exists("/work/daily.bbs"));
  EXPECT_TRUE(fake.terminal.began);
  // The break switch must be put back exactly once, and a good run must not wait for a key.
  EXPECT_EQ(fake.break_switch.restores, 1);
  EXPECT_EQ(fake.keyboard.waits, 0);
}

TEST(RunSequence, NormalRunRedirectedBytes) {
  FakeHost fake(false);
  add_inputs(fake);
  // Text that is not one of the switches still gives a normal run.
  EXPECT_EQ(run(fake.host, "anything"), 0);
  // Without a console the title cannot be placed inside the box, so the box comes out with an
  // empty middle and the title follows on a line of its own. Line #4 carries 75 trailing spaces in
  // the stream: with DAILY.BBS it is 14 + 9 + 2 + 75 = 100 characters long.
  const std::string expected = kBoxTop + "\r\n" + kBoxMiddle + "\r\n" + kBoxBottom + "\r\n" +
                               kTitle + "\r\n" +
                               "\xFE #1 - Reading ADAGIOUS.DAT \xFE\r\n"
                               "\xFE #2 - Using Quote 6 Of 10 \xFE\r\n"
                               "\xFE #3 - Quote \x10 quote 6 \xFE\r\n"
                               "\xFE #4 - Making DAILY.BBS \xFE" +
                               std::string(75, ' ') +
                               "\r\n"
                               "\r\n"
                               "\xFE #5 - Operation Complete!!! \xFE\r\n"
                               "\r\n"
                               "\xFE E-Mail Me At -> sysop@example.org \xFE\r\n"
                               "\r\n";
  EXPECT_EQ(fake.terminal.output, expected);
}

TEST(RunSequence, LongQuoteAndPathRunOnAndAreOverwritten) {
  FakeHost fake(true);
  const std::string path = "C:\\WORK\\" + std::string(8, 'p') + "\\" + std::string(8, 'q') + "\\" +
                           std::string(8, 'r') + "\\" + std::string(8, 's') + "\\X.BBS";
  // The DOS path C:\WORK\... is looked up below /work, and the directories have to exist already,
  // since a missing one is error 76. The names have 8 characters, the longest a DOS name allows
  // before its dot.
  fake.file_system.add_directory("/work/pppppppp");
  fake.file_system.add_directory("/work/pppppppp/qqqqqqqq");
  fake.file_system.add_directory("/work/pppppppp/qqqqqqqq/rrrrrrrr");
  fake.file_system.add_directory("/work/pppppppp/qqqqqqqq/rrrrrrrr/ssssssss");
  fake.file_system.add_file("/work/ADAGIOUS.CFG", "a\r\nb\r\nc\r\n" + path + "\r\n");
  // The prefix of line #3 takes 15 columns and the closing space and block 2, so 150 letters make
  // 167. Row 7 has room for 80 - 15 = 65 of them.
  fake.file_system.add_file("/work/ADAGIOUS.DAT", std::string(150, 'Q') + "\r\n");
  EXPECT_EQ(run(fake.host, ""), 0);
  // Line #3 (167 characters) fills rows 7 and 8 and 7 columns of row 9;
  // line #4 then covers row 8 and row 9 up to column 11 + 51.
  EXPECT_EQ(fake.terminal.row_text(7), "\xFE #3 - Quote \x10 " + std::string(65, 'Q'));
  EXPECT_EQ(fake.terminal.row_text(8).substr(0, 14), "\xFE #4 - Making ");
  // The seven columns that line #3 left here must be gone, which is the work of the spaces written
  // after line #4.
  EXPECT_EQ(fake.terminal.row_text(9), std::string(80, ' '));
  // Line #5 stands on row 10 just as after a short quote, so the overflow above must not push the
  // later lines down.
  EXPECT_EQ(fake.terminal.row_text(10), padded("\xFE #5 - Operation Complete!!! \xFE"));
  EXPECT_EQ(fake.terminal.end_row, 14);
  EXPECT_TRUE(fake.file_system.exists("/work/pppppppp/qqqqqqqq/rrrrrrrr/ssssssss/X.BBS"));
}

TEST(RunSequence, LargeCountsPrintInExponentFormAndStopAt2To24) {
  struct Case {
    std::size_t lines;
    const char* row6;
  };
  // At 12:00:00.00 the draw is 0x8CEFC3 / 2^24, so the pick is
  // floor(0x8CEFC3 * count / 2^24) + 1.
  const Case cases[] = {
      {12345678, "\xFE #2 - Using Quote 6796709 Of 1.234568E+07 \xFE"},
      {16777300, "\xFE #2 - Using Quote 9236420 Of 1.677722E+07 \xFE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    FakeHost fake(true);
    fake.file_system.add_file("/work/ADAGIOUS.CFG", "a\r\nb\r\nc\r\nDAILY.BBS\r\n");
    std::string quotes;
    // A line here is nothing but CR LF, two bytes, so the larger case builds a string of about
    // 33.5 million bytes. Reserving it first avoids repeated copying while it grows.
    quotes.reserve(2 * c.lines);
    for (std::size_t i = 0; i < c.lines; ++i) {
      quotes += "\r\n";
    }
    fake.file_system.add_file("/work/ADAGIOUS.DAT", std::move(quotes));
    EXPECT_EQ(run(fake.host, ""), 0);
    EXPECT_EQ(fake.terminal.row_text(6), padded(c.row6));
    // The picked line is empty, which leaves the spaces before and after it side by side.
    EXPECT_EQ(fake.terminal.row_text(7), padded("\xFE #3 - Quote \x10  \xFE"));
  }
}

TEST(RunSequence, FailuresShowTheErrorLineWhereTheStageStopped) {
  // A null pointer and an empty string mean different things here: a missing file is error 53,
  // while an empty quote file is error 62. The expected row tells how far the run came before it
  // stopped.
  struct Case {
    const char* name;
    const char* configuration;  // Null: no ADAGIOUS.CFG.
    const char* quotes;         // Null: no ADAGIOUS.DAT.
    int error_row;
    const char* error_line;
    int status;
  };
  // Row 4 means that the configuration failed, directly below the box. Row 7 means that line #1
  // was already shown, and row 11 that lines #1 to #4 were. The number after "At" changes from 0
  // to 100 once the quote file has been opened, and the exit status equals the error number.
  constexpr Case kCases[] = {
      {"no configuration", nullptr, "one\r\n", 4, "ERROR # 53 At 0 - HELP SCREEN", 53},
      {"short configuration", "a\r\nb\r\nc\r\n", "one\r\n", 4, "ERROR # 62 At 0 - HELP SCREEN", 62},
      {"no quote file", "a\r\nb\r\nc\r\nDAILY.BBS\r\n", nullptr, 7, "ERROR # 53 At 0 - HELP SCREEN",
       53},
      {"empty quote file", "a\r\nb\r\nc\r\nDAILY.BBS\r\n", "", 7, "ERROR # 62 At 100 - HELP SCREEN",
       62},
      {"missing bulletin directory", "a\r\nb\r\nc\r\nNOWHERE\\DAILY.BBS\r\n", "one\r\n", 11,
       "ERROR # 76 At 100 - HELP SCREEN", 76},
      {"bulletin is the quote file", "a\r\nb\r\nc\r\nadagious.dat\r\n", "one\r\n", 11,
       "ERROR # 75 At 100 - HELP SCREEN", 75},
      {"empty bulletin path", "a\r\nb\r\nc\r\n\r\n", "one\r\n", 11,
       "ERROR # 52 At 100 - HELP SCREEN", 52},
      {"stray LF in the path", "a\r\nb\r\nc\r\n\ndaily.bbs\r\n", "one\r\n", 11,
       "ERROR # 64 At 100 - HELP SCREEN", 64},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeHost fake(true);
    // An older bulletin is in place beforehand, so that a failing run which truncated or replaced
    // it would be noticed.
    fake.file_system.add_file("/work/daily.bbs", "old bulletin");
    if (c.configuration != nullptr) {
      fake.file_system.add_file("/work/ADAGIOUS.CFG", c.configuration);
    }
    if (c.quotes != nullptr) {
      fake.file_system.add_file("/work/ADAGIOUS.DAT", c.quotes);
    }
    EXPECT_EQ(run(fake.host, ""), c.status);
    expect_error_screen(fake, c.error_row, c.error_line);
    // On row 4 the line above is the bottom of the box, so the blank row is expected only for the
    // later stages.
    if (c.error_row > 4) {
      EXPECT_EQ(fake.terminal.row_text(c.error_row - 1), std::string(80, ' '));
    }
    EXPECT_EQ(fake.terminal.shown[static_cast<std::size_t>(c.error_row - 1)][0].attribute, 7);
    EXPECT_EQ(fake.file_system.contents("/work/daily.bbs"), "old bulletin");
    if (c.quotes != nullptr) {
      // This guards above all the case where the bulletin path names the quote file in another
      // letter case: the run has to refuse before it opens the file for writing.
      EXPECT_EQ(fake.file_system.contents("/work/ADAGIOUS.DAT"), c.quotes);
    }
    EXPECT_EQ(fake.file_system.open_handles(), 0);
    EXPECT_EQ(fake.keyboard.waits, 0);
  }
}

TEST(RunSequence, ErrorRunRedirectedBytes) {
  FakeHost fake(false);
  EXPECT_EQ(run(fake.host, ""), 53);
  // With no input files the run stops at the configuration, so no numbered line appears. The blank
  // lines between the help groups match the row offsets in expect_error_screen().
  std::string expected = kBoxTop + "\r\n" + kBoxMiddle + "\r\n" + kBoxBottom + "\r\n" + kTitle +
                         "\r\n\r\nERROR # 53 At 0 - HELP SCREEN\r\n\r\n" + kHelp[0] + "\r\n" +
                         kHelp[1] + "\r\n\r\n" + kHelp[2] + "\r\n" + kHelp[3] + "\r\n\r\n" +
                         kHelp[4] + "\r\n" + kHelp[5] + "\r\n\r\n" + kHelp[6] + "\r\n\r\n";
  EXPECT_EQ(fake.terminal.output, expected);
}

TEST(RunSequence, DocumentationRun) {
  for (const char* command : {"/DOC", " /diz"}) {
    SCOPED_TRACE(command);
    FakeHost fake(true);
    // The old file is longer than the new one on purpose. The result must be 330 bytes, so
    // leftovers of the 2000 would show up in the size check.
    fake.file_system.add_file("/work/FILE_ID.DIZ", std::string(2000, 'x'));
    EXPECT_EQ(run(fake.host, command), 0);
    EXPECT_EQ(fake.terminal.row_text(4), std::string(80, ' '));
    EXPECT_EQ(fake.terminal.row_text(5), padded("Inflating ADAGIOUS.DOC & FILE_ID.DIZ....."));
    EXPECT_EQ(fake.terminal.row_text(6), std::string(80, ' '));
    EXPECT_EQ(fake.terminal.row_text(7), padded("All Done!!!"));
    EXPECT_EQ(fake.terminal.row_text(8), std::string(80, ' '));
    // This screen is white, attribute 15, where a normal run uses light grey, attribute 7.
    EXPECT_EQ(fake.terminal.shown[4][0].attribute, 15);
    EXPECT_EQ(fake.terminal.end_row, 9);
    const std::string& doc = fake.file_system.contents("/work/ADAGIOUS.DOC");
    const std::string& diz = fake.file_system.contents("/work/FILE_ID.DIZ");
    EXPECT_EQ(std::count(doc.begin(), doc.end(), '\n'), 48);
    EXPECT_EQ(diz.size(), 10U * 33U);
    // The documentation run writes its two files and must not create a configuration.
    EXPECT_FALSE(fake.file_system.exists("/work/ADAGIOUS.CFG"));
  }
}

TEST(RunSequence, DocumentationRunFailureShowsRegion10000InWhite) {
  FakeHost fake(true);
  // The hook is asked with the kind of call and returns the fault to inject. Here opening for
  // writing is refused, which the run reports as error 75.
  fake.file_system.fail = [](Call call) {
    return call == Call::kOpenWrite ? Fault::kAccessDenied : Fault::kNone;
  };
  fake.file_system.add_file("/work/ADAGIOUS.DOC", "read-only");
  EXPECT_EQ(run(fake.host, "/DOC"), 75);
  expect_error_screen(fake, 7, "ERROR # 75 At 10000 - HELP SCREEN");
  EXPECT_EQ(fake.terminal.shown[6][0].attribute, 15);
  // Index 8 is row 9, the first help line, two rows below the error on row 7. The white of the
  // documentation run has to last into the help text.
  EXPECT_EQ(fake.terminal.shown[8][0].attribute, 15);
  EXPECT_EQ(fake.file_system.contents("/work/ADAGIOUS.DOC"), "read-only");
}

TEST(RunSequence, FailureWhileTheTrapClosesGivesTheFatalReport) {
  for (const bool console : {false, true}) {
    SCOPED_TRACE(console);
    FakeHost fake(console, console);
    // The hook fails each write, not just the first. The first failure is trapped and shown with
    // the help screen, and the next one, met while the trap closes the file, ends the run with the
    // fatal report.
    fake.file_system.fail = [](Call call) {
      return call == Call::kWrite ? Fault::kIoError : Fault::kNone;
    };
    EXPECT_EQ(run(fake.host, "/DOC"), 57);
    // 270F is 9999 in hexadecimal, the same number as the line named in the report.
    const std::string report =
        "Device I/O error in line 9999 of module ADAGIOUS at address 270F:0039";
    if (console) {
      EXPECT_EQ(fake.keyboard.waits, 1);
      EXPECT_EQ(fake.terminal.row_text(7), padded("ERROR # 57 At 10000 - HELP SCREEN"));
      // The error on row 7 leaves the cursor on row 20. One more line break puts the report on row
      // 21, and the key prompt comes two rows further down.
      EXPECT_EQ(fake.terminal.row_text(21), padded(report));
      EXPECT_EQ(fake.terminal.row_text(23), padded("Hit any key to return to system"));
    } else {
      // Redirected output has nobody to press a key, so the run must end without waiting.
      EXPECT_EQ(fake.keyboard.waits, 0);
      const std::string& out = fake.terminal.output;
      EXPECT_TRUE(out.ends_with(kHelp[6] + "\r\n\r\n\r\n" + report + "\r\n")) << out;
      // First and last match at the same place means that the help screen was not shown a second
      // time for the second failure.
      EXPECT_EQ(out.find("ERROR #"), out.rfind("ERROR #"));
    }
    EXPECT_EQ(fake.file_system.open_handles(), 0);
    EXPECT_EQ(fake.break_switch.restores, 1);
  }
}

TEST(RunSequence, StandardErrorTellsFailuresAndLineFeedsOnTheConsoleToo) {
  const std::string line_feed_warning =
      "adagious: warning: ADAGIOUS.DAT has LF line ends; save it with CR LF (unix2dos)\n";
  struct Case {
    const char* name;
    bool console;
    std::string quotes;  // Empty: no quote file.
    std::string bulletin_path;
    int status;
    std::string errors;
  };
  // The screen speaks code page 437 but standard error is UTF-8, so byte 0x84 in a path comes out
  // as U+00E4. In that case x is the file and the part before the backslash is the missing
  // directory. When a failure and the LF warning occur together, the failure is told first.
  const Case cases[] = {
      {"good run", false, ten_quotes(), "daily.bbs", 0, ""},
      {"missing quote file", false, "", "daily.bbs", 53,
       "adagious: error 53 (File not found) at 0: ADAGIOUS.DAT (not in /work)\n"},
      {"missing quote file on the console", true, "", "daily.bbs", 53,
       "adagious: error 53 (File not found) at 0: ADAGIOUS.DAT (not in /work)\n"},
      {"missing directory", false, ten_quotes(), "nowhere\\daily.bbs", 76,
       "adagious: error 76 (Path not found) at 100: nowhere\\daily.bbs (no directory /work/nowhere)\n"},
      {"name from code page 437", false, ten_quotes(), "\x84.bbs\\x", 76,
       "adagious: error 76 (Path not found) at 100: \u00E4.bbs\\x (no directory /work/\u00E4.bbs)\n"},
      // A run that goes well is silent there: a scheduler mails what it
      // writes. Beside a failure the LF line ends are told, as they may be
      // its cause.
      {"LF line ends", false, "one\ntwo\n", "daily.bbs", 0, ""},
      {"LF line ends on the console", true, "one\ntwo\n", "daily.bbs", 0, ""},
      {"LF line ends and a failure", false, "one\ntwo\n", "nowhere\\daily.bbs", 76,
       "adagious: error 76 (Path not found) at 100: nowhere\\daily.bbs (no directory "
       "/work/nowhere)\n" +
           line_feed_warning},
      // At noon the pick is quote 6 of 10.
      {"LF line ends in a line not picked", false, "odd\nline\r\n" + ten_quotes().substr(9),
       "daily.bbs", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost fake(c.console);
    fake.file_system.add_file("/work/ADAGIOUS.CFG",
                              "head 1\r\nhead 2\r\nhead 3\r\n" + c.bulletin_path + "\r\n");
    if (!c.quotes.empty()) {
      fake.file_system.add_file("/work/ADAGIOUS.DAT", c.quotes);
    }
    EXPECT_EQ(run(fake.host, ""), c.status);
    EXPECT_EQ(fake.terminal.errors, c.errors);
  }
}

TEST(RunSequence, FatalReportIsToldOnStandardErrorAfterTheTrappedFailure) {
  FakeHost fake(false);
  fake.file_system.fail = [](Call call) {
    return call == Call::kWrite ? Fault::kIoError : Fault::kNone;
  };
  EXPECT_EQ(run(fake.host, "/DOC"), 57);
  // Both failures are told, in the order they happened: the trapped one at 10000, then the fatal
  // one at 9999.
  EXPECT_EQ(fake.terminal.errors,
            "adagious: error 57 (Device I/O error) at 10000: ADAGIOUS.DOC\n"
            "adagious: error 57 (Device I/O error) at 9999: ADAGIOUS.DOC\n");
}

TEST(RunProgram, OptionsTouchNoFile) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* output_start;
    const char* errors_start;
  };
  // A request for help wins over /DOC beside it, but an unknown option wins over --help and gives
  // status 2.
  const Case cases[] = {
      {{"--help"}, 0, "Usage: adagious", ""},
      {{"-h"}, 0, "Usage: adagious", ""},
      {{"/?"}, 0, "Usage: adagious", ""},
      {{"/DOC", "--help"}, 0, "Usage: adagious", ""},
      {{"--version"},
       0,
       "adagious 10.0\nAdagious Team, Copyright (C) 2026\n"
       "License MIT: the terms are in the LICENSE file that comes with it.\n"
       "This is free software: you are free to change and redistribute it.\n"
       "There is NO WARRANTY, to the extent permitted by law.\n",
       ""},
      {{"-x"}, 2, "", "adagious: unknown option -x\nUsage: adagious"},
      {{"--help", "-"}, 2, "", "adagious: unknown option -\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    FakeHost fake(false);
    // The inputs are complete, so a run started by mistake would succeed and leave a bulletin. Its
    // absence shows that these options return before the run.
    add_inputs(fake);
    EXPECT_EQ(run_program(fake.host, c.arguments), c.status);
    EXPECT_TRUE(fake.terminal.output.starts_with(c.output_start)) << fake.terminal.output;
    EXPECT_TRUE(fake.terminal.errors.starts_with(c.errors_start)) << fake.terminal.errors;
    EXPECT_FALSE(fake.file_system.exists("/work/daily.bbs"));
    EXPECT_EQ(fake.terminal.draws, 0);
  }
}

// --dry-run shows what the run at this moment would write, and writes
// nothing; --quote N writes quote N, which must be a line of the file.
TEST(RunProgram, DryRunAndAGivenQuote) {
  FakeHost dry(false);
  add_inputs(dry);
  EXPECT_EQ(run_program(dry.host, {"--dry-run"}), 0);
  // The preview is UTF-8 with plain LF line ends, and the bulletin's @ codes are taken out. The
  // line that held nothing but such codes stays as an empty one, which with the five blank lines
  // after it gives the six line breaks at the start.
  EXPECT_EQ(
      dry.terminal.output,
      "\n\n\n\n\n\nhead 1\nhead 2\nhead 3\n\n 'quote 6'\n\n"
      "\xE2\x96\xA0 Adagious v10.0 Copyright (C) 2026 \xE2\x96\xA0\n" +
          [] {
            // U+2500 takes three bytes in UTF-8, so the rule of 37 characters is built in a loop.
            std::string rule;
            for (int i = 0; i < 37; ++i) {
              rule += "\xE2\x94\x80";
            }
            return rule;
          }() +
          "\n-- press a key --\n"
          "adagious: quote 6 of 10 for daily.bbs; nothing written\n");
  EXPECT_EQ(dry.terminal.errors, "");
  // The full path list is compared, so a stray file under another name would fail the test as
  // well.
  EXPECT_EQ(dry.file_system.paths(),
            (std::vector<std::string>{"/", "/work", "/work/ADAGIOUS.CFG", "/work/ADAGIOUS.DAT"}));

  FakeHost given(false);
  add_inputs(given);
  EXPECT_EQ(run_program(given.host, {"--quote", "9"}), 0);
  // The quote stands between colour codes in the written file, which the dry run above leaves out.
  EXPECT_NE(given.file_system.contents("/work/daily.bbs").find("@X0Fquote 9@X03"),
            std::string::npos);
  // The numbers just outside the valid range of 1 to 10, one on either side.
  for (const char* outside : {"0", "11"}) {
    SCOPED_TRACE(outside);
    FakeHost wrong(false);
    add_inputs(wrong);
    EXPECT_EQ(run_program(wrong.host, {"--quote", outside}), 5);
    EXPECT_EQ(wrong.terminal.errors, std::string("adagious: error 5 (Illegal function call) at "
                                                 "100 (quote ") +
                                         outside + " of 10 does not exist)\n");
    EXPECT_FALSE(wrong.file_system.exists("/work/daily.bbs"));
  }
}

// --dry-run fails where the run's open of the bulletin would, with the
// run's number and the reason, and shows no bulletin; the files stay as
// they were.
TEST(RunProgram, DryRunForeseesTheRunsRefusals) {
  struct Case {
    const char* bulletin_path;
    int status;
    std::string errors;  // The dry run's.
  };
  // The name checks follow DOS rules: quoteoftheday has 13 characters before the dot where 8 are
  // allowed. A path that names one of the two input files is refused, whatever its letter case,
  // since writing there would destroy the input.
  const Case cases[] = {
      {"quoteoftheday.bbs", 64,
       "adagious: error 64 (Bad file name): quoteoftheday.bbs ('quoteoftheday.bbs' has more "
       "than the eight characters a DOS name has before its dot)\n"},
      {"quote.of.day", 64,
       "adagious: error 64 (Bad file name): quote.of.day ('quote.of.day' has a second dot, "
       "which no DOS name has)\n"},
      {"adagious.dat", 75,
       "adagious: error 75 (Path/File access error): adagious.dat (names ADAGIOUS.DAT)\n"},
      {"ADAGIOUS.CFG", 75,
       "adagious: error 75 (Path/File access error): ADAGIOUS.CFG (names ADAGIOUS.CFG)\n"},
      {"", 52,
       "adagious: error 52 (Bad file name or number): ADAGIOUS.CFG (line 4, the bulletin "
       "path, is empty)\n"},
      {"nowhere\\daily.bbs", 76,
       "adagious: error 76 (Path not found): nowhere\\daily.bbs (no directory "
       "/work/nowhere)\n"},
      {"Q:\\DAILY.BBS", 68,
       "adagious: error 68 (Device unavailable): Q:\\DAILY.BBS (no such drive here)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bulletin_path);
    const std::string configuration =
        std::string("head 1\r\nhead 2\r\nhead 3\r\n") + c.bulletin_path + "\r\n";
    // The real run and the dry run get separate hosts with equal files, so that neither can
    // influence the other. Both must end with the same status.
    FakeHost ran(false);
    ran.file_system.add_file("/work/ADAGIOUS.CFG", configuration);
    ran.file_system.add_file("/work/ADAGIOUS.DAT", ten_quotes());
    EXPECT_EQ(run_program(ran.host, {}), c.status);
    FakeHost dry(false);
    dry.file_system.add_file("/work/ADAGIOUS.CFG", configuration);
    dry.file_system.add_file("/work/ADAGIOUS.DAT", ten_quotes());
    EXPECT_EQ(run_program(dry.host, {"--dry-run"}), c.status);
    EXPECT_EQ(dry.terminal.output, "");
    // Unlike the messages of a run, those of a dry run have no "at 100" after the error name.
    EXPECT_EQ(dry.terminal.errors, c.errors);
    EXPECT_EQ(dry.file_system.paths(),
              (std::vector<std::string>{"/", "/work", "/work/ADAGIOUS.CFG", "/work/ADAGIOUS.DAT"}));
    EXPECT_EQ(dry.file_system.contents("/work/ADAGIOUS.DAT"), ten_quotes());
  }
}

// -C DIR runs as if started in DIR; a DIR that is not there is error 76.
TEST(RunProgram, DirectoryOptionRunsThere) {
  FakeHost fake(false);
  fake.file_system.add_directory("/srv");
  fake.file_system.add_directory("/srv/bbs");
  fake.file_system.add_file("/srv/bbs/ADAGIOUS.CFG", "h1\r\nh2\r\nh3\r\nDAILY.BBS\r\n");
  fake.file_system.add_file("/srv/bbs/ADAGIOUS.DAT", "one\r\n");
  // The files exist only below /srv/bbs and /work has none, so the count of one quote proves that
  // the directory was changed before the files were read.
  EXPECT_EQ(run_program(fake.host, {"-C", "/srv/bbs", "--check"}), 0);
  EXPECT_EQ(fake.terminal.output, "1 quote; nothing found\n");
  FakeHost missing(false);
  EXPECT_EQ(run_program(missing.host, {"--directory=/nowhere"}), 76);
  EXPECT_EQ(missing.terminal.errors,
            "adagious: error 76 (Path not found): /nowhere (no such directory)\n");
  EXPECT_EQ(missing.terminal.output, "");
  // A fresh fake contains just these two directories, so the refused start has created nothing.
  EXPECT_EQ(missing.file_system.paths(), (std::vector<std::string>{"/", "/work"}));
}

TEST(RunProgram, OtherArgumentsAreJoinedIntoTheCommandLine) {
  FakeHost fake(false);
  EXPECT_EQ(run_program(fake.host, {"/DOC", "/DIZ"}), 53);  // Two switches: a normal run.
  FakeHost documentation(false);
  // The leading space inside the argument is kept when the arguments are joined, and the switch
  // test then skips it.
  EXPECT_EQ(run_program(documentation.host, {" /doc"}), 0);
  EXPECT_TRUE(documentation.file_system.exists("/work/ADAGIOUS.DOC"));
}

TEST(RunProgram, PreviewAndCheckTellTheirFailuresOnStandardErrorAndWriteNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool console;
    int status;
    const char* errors;
  };
  const Case cases[] = {
      {"no configuration",
       {"--preview"},
       false,
       53,
       "adagious: error 53 (File not found): ADAGIOUS.CFG (not in /work)\n"},
      {"no configuration, on the console",
       {"--preview"},
       true,
       53,
       "adagious: error 53 (File not found): ADAGIOUS.CFG (not in /work)\n"},
      {"a missing file",
       {"--preview", "NONE.BBS"},
       false,
       53,
       "adagious: error 53 (File not found): NONE.BBS (not in /work)\n"},
      {"two files",
       {"--preview", "A.BBS", "B.BBS"},
       false,
       2,
       "adagious: --preview takes one file at most\n"},
  };
  // The file system is left empty, which makes the comparison with the two starting directories
  // below a check that nothing was written.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost fake(c.console);
    EXPECT_EQ(run_program(fake.host, c.arguments), c.status);
    EXPECT_TRUE(fake.terminal.errors.starts_with(c.errors)) << fake.terminal.errors;
    EXPECT_EQ(fake.file_system.paths(), (std::vector<std::string>{"/", "/work"}));
    EXPECT_EQ(fake.file_system.open_handles(), 0);
  }
}

// A dated quote says on line #2 which file it came from; the rest of the
// screen and the bulletin are laid out as for any quote.
TEST(RunSequence, DatedQuoteScreenNamesItsFile) {
  // This run without a dated file supplies the expected text for the second one, so the test need
  // not repeat the whole screen.
  FakeHost plain(false);
  add_inputs(plain);
  EXPECT_EQ(run(plain.host, ""), 0);
  FakeHost fake(false);
  add_inputs(fake);
  // The first line is a remark, yet it counts as a line: the dated quote is therefore number 2 of
  // 2. The date and the space after it are not part of the quote.
  fake.file_system.add_file("/work/ADAGIOUS.DAY",
                            "; the clock's date is 2026-12-24\r\n12-24 Christmas Eve\r\n");
  EXPECT_EQ(run(fake.host, ""), 0);
  // The screen of the plain run, but for lines #2 and #3.
  const std::string plain_rows =
      "\xFE #2 - Using Quote 6 Of 10 \xFE\r\n\xFE #3 - Quote \x10 quote 6 \xFE\r\n";
  const std::string dated_rows =
      "\xFE #2 - Using Quote 2 Of 2 From ADAGIOUS.DAY \xFE\r\n"
      "\xFE #3 - Quote \x10 Christmas Eve \xFE\r\n";
  std::string expected = plain.terminal.output;
  // Stops the test here if the rows are not found, because replace() with npos as its position
  // would throw.
  ASSERT_NE(expected.find(plain_rows), std::string::npos);
  expected.replace(expected.find(plain_rows), plain_rows.size(), dated_rows);
  EXPECT_EQ(fake.terminal.output, expected);
  EXPECT_EQ(fake.terminal.errors, "");
  const std::string top =
      "@CLS@@MOREOFF@@BREAKOFF@\r\n\r\n\r\n\r\n\r\n\r\nhead 1\r\nhead 2\r\nhead 3\r\n\r\n"
      " @X03'@X0FChristmas Eve@X03'\r\n\r\n";
  EXPECT_EQ(fake.file_system.contents("/work/daily.bbs").substr(0, top.size()), top);
}

// The history is written after the bulletin, and a failing bulletin leaves
// the old history; a damaged history is told once on standard error.
TEST(RunSequence, HistoryComesAfterTheBulletin) {
  FakeHost fake(false);
  add_inputs(fake);
  // The file breaks off inside its first entry and has no END line, so the run must warn, go on
  // and start a new history.
  fake.file_system.add_file("/work/ADAGIOUS.HIS", "ADAGIOUS HISTORY 1\r\n2026-12-2");
  DayOptions day;
  day.no_repeat_days = 365;
  EXPECT_EQ(run(fake.host, "", std::nullopt, {}, day), 0);
  EXPECT_EQ(fake.terminal.errors,
            "adagious: warning: ADAGIOUS.HIS is cut short; the history starts afresh\n");
  // The new file holds one entry, for quote 6 of the DAT file on the clock's date, and its last
  // line gives the number of entries, here 1.
  EXPECT_EQ(fake.file_system.contents("/work/ADAGIOUS.HIS"),
            "ADAGIOUS HISTORY 1\r\n2026-12-24 DAT 6 e592bb1893d82539\r\nEND 1\r\n");

  // This has to be a copy taken before the second run, or the comparison at the end would prove
  // nothing.
  const std::string history = fake.file_system.contents("/work/ADAGIOUS.HIS");
  fake.file_system.fail = [](Call call) {
    return call == Call::kWrite ? Fault::kDiskFull : Fault::kNone;
  };
  // The hook now fails the writes with a full disk, so the bulletin is not finished, the run ends
  // with error 61 and the history must keep its bytes.
  EXPECT_EQ(run(fake.host, "", std::nullopt, {}, day), 61);
  EXPECT_EQ(fake.file_system.contents("/work/ADAGIOUS.HIS"), history);
}

TEST(CommandLine, OptionsOfTheDaysQuote) {
  struct Case {
    std::vector<std::string> arguments;
    Request request;
    std::string text = {};  // The usage error.
    // No value means that the option was not given. This differs from --no-repeat without a
    // number, which stands for 365 days.
    std::optional<std::uint32_t> days = std::nullopt;
    bool once = false;
    std::string date = {};
    bool wrap = false;
  };
  // Dates are checked against the calendar: 2028-02-29 passes because 2028 is a leap year, while
  // 2027-02-29 is refused. Options that concern the day's quote are also refused beside --check or
  // --preview, and the message names both options.
  const Case cases[] = {
      {{"--no-repeat"}, Request::kRun, "", 365},
      {{"--no-repeat=30", "--once-a-day"}, Request::kRun, "", 30, true},
      {{"--once-a-day", "--dry-run", "--date", "2027-12-25"},
       Request::kDryRun,
       "",
       {},
       true,
       "2027-12-25"},
      {{"--date=2028-02-29", "--wrap"}, Request::kRun, "", {}, false, "2028-02-29", true},
      {{"--wrap=yes"}, Request::kUsageError, "--wrap takes no argument"},
      {{"--no-repeat=0"},
       Request::kUsageError,
       "--no-repeat takes a number of days from 1 to 99999, not 0"},
      {{"--no-repeat=x"},
       Request::kUsageError,
       "--no-repeat takes a number of days from 1 to 99999, not x"},
      {{"--date", "2027-02-29"},
       Request::kUsageError,
       "--date takes a date that exists, YYYY-MM-DD, not 2027-02-29"},
      {{"--date"}, Request::kUsageError, "--date takes a date, YYYY-MM-DD"},
      {{"--once-a-day", "--check"},
       Request::kUsageError,
       "--once-a-day and --check cannot be used together"},
      {{"--preview", "--date", "2027-01-01"},
       Request::kUsageError,
       "--date and --preview cannot be used together"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const CommandLine line = parse_command_line(c.arguments);
    EXPECT_EQ(line.request, c.request);
    if (c.request == Request::kUsageError) {
      EXPECT_EQ(line.text, c.text);
      // After a usage error just the message is compared; the parsed day options are left
      // unchecked.
      continue;
    }
    EXPECT_EQ(line.day.no_repeat_days, c.days);
    EXPECT_EQ(line.day.once_a_day, c.once);
    // The parsed date is turned back into text for the comparison, and a missing date is
    // represented by an empty string.
    EXPECT_EQ(line.day.date ? calendar::date_text(*line.day.date) : "", c.date);
    EXPECT_EQ(line.day.wrap, c.wrap);
  }
}

}  // namespace
}  // namespace adagious::driver
