#include "check/check.h"

#include <string>

#include <gtest/gtest.h>

#include "fake_host.h"

namespace adagious::check {
namespace {

using testkit::FakeHost;

struct Checked {
  int status = -1;
  std::string report;
};

Checked check(FakeHost& fake) {
  textfile::Channels files(fake.file_system);
  Checked checked;
  checked.status = check_run(fake.host, files);
  checked.report = fake.terminal.output;
  files.close_all();
  return checked;
}

void add_configuration(FakeHost& fake, const std::string& path = "DAILY.BBS",
                       const std::string& headers = "@X0FHeader\r\n\r\n\r\n") {
  fake.file_system.add_file("/work/ADAGIOUS.CFG", headers + path + "\r\n");
}

TEST(Check, CleanFilesGiveOnlyTheSummary) {
  FakeHost fake(false);
  add_configuration(fake);
  fake.file_system.add_file("/work/ADAGIOUS.DAT", "one\r\ntwo @X0Cred\r\nthree\r\n");
  const Checked checked = check(fake);
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.report, "3 quotes; nothing found\n");
  EXPECT_EQ(fake.file_system.paths(),
            (std::vector<std::string>{"/", "/work", "/work/ADAGIOUS.CFG", "/work/ADAGIOUS.DAT"}));
}

TEST(Check, EachProblemWithItsLineNumbers) {
  const std::string wide(78, 'w');  // 78 + 3 framing columns: wraps.
  struct Case {
    const char* name;
    std::string quotes;
    std::string expected;  // A line of the report.
  };
  const Case cases[] = {
      {"LF inside", "a\r\nb\nc\r\n", "ADAGIOUS.DAT: line 2: warning: holds an LF inside the line"},
      {"LF CR inside", "a\r\nb\n\rc\r\n",
       "ADAGIOUS.DAT: line 2: warning: holds LF CR inside the line"},
      {"NUL", std::string("a\r\nb\0c\r\n", 8), "ADAGIOUS.DAT: line 2: warning: holds NUL bytes"},
      {"Ctrl-Z before the end",
       "a\r\nb\r\n\x1A"
       "c\r\n",
       "ADAGIOUS.DAT: line 3: warning: a Ctrl-Z ends the file here"},
      {"too wide", "a\r\n" + wide + "\r\n",
       "ADAGIOUS.DAT: line 2: warning: is wider than 80 columns"},
      {"codes are not columns", "a\r\n@X0F@X0B" + std::string(77, 'w') + "\r\n@X1Fx\r\n", ""},
      {"empty quote", "a\r\n\r\nb\r\n", "ADAGIOUS.DAT: line 2: warning: is empty"},
      {"exact repeats", "a\r\nb\r\na\r\nc\r\na\r\n",
       "ADAGIOUS.DAT: lines 3, 5: warning: repeats an earlier quote\n"},
      {"loose repeats", "Hello  World\r\nx\r\n hello world\r\n",
       "ADAGIOUS.DAT: line 3: warning: repeats an earlier quote but for case and blanks"},
      {"at the limit", std::string(32766, 'q') + "\r\n",
       "line 1: warning: is at the 32,766-byte limit"},
      {"malformed @X", "a@XG1\r\n", "ADAGIOUS.DAT: line 1: warning: holds a malformed @X code"},
      {"unknown code", "hi @USER@\r\nmail@bbs.org\r\n",
       "ADAGIOUS.DAT: line 1: warning: holds an @...@ code the bulletin does not use"},
      {"UTF-8", "caf\xC3\xA9\r\n", "ADAGIOUS.DAT: line 1: warning: looks like UTF-8"},
      {"control bytes", "a\x1B[2Jb\r\nc\x07\r\n",
       "ADAGIOUS.DAT: lines 1, 2: warning: holds ESC, BEL or backspace bytes"},
      {"LF-only file", "a\nb\nc\n", "ADAGIOUS.DAT: warning: looks saved with LF line ends"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost fake(false);
    add_configuration(fake);
    fake.file_system.add_file("/work/ADAGIOUS.DAT", c.quotes);
    const Checked checked = check(fake);
    if (c.expected.empty()) {
      EXPECT_EQ(checked.status, 0) << checked.report;
    } else {
      EXPECT_EQ(checked.status, 1);
      EXPECT_NE(checked.report.find(c.expected), std::string::npos) << checked.report;
    }
  }
}

// A repeat must be found whichever way each line is looked at: a plain
// line is hashed word by word as it is read, any other is loosened first.
TEST(Check, RepeatsAreFoundWhereverTheWordsAndLineEndsFall) {
  enum class Found { kNone, kExact, kLoose };
  struct Case {
    const char* first;
    const char* second;
    Found found;
  };
  const Case cases[] = {
      {"abcdefg", "ABCDEFG", Found::kLoose},     // Shorter than a word.
      {"abcdefgh", "ABCDEFGH ", Found::kLoose},  // A blank past a whole word.
      {"abcdefghijklmno ", "ABCDEFGHIJKLMNO", Found::kLoose},
      {"time waits  for", "TIME WAITS FOR", Found::kLoose},  // Two blanks.
      {"\tword", "WORD", Found::kLoose},                     // A tab in front.
      {" lead", "LEAD", Found::kLoose},
      {"@X0Fab", "@X0FAB", Found::kLoose},  // A code: not plain.
      {"caf\xC3\xA9 au lait", "CAF\xC3\xA9  AU LAIT", Found::kLoose},
      {"Same line", "Same line", Found::kExact},
      {"a b", "ab", Found::kNone},
      {"abcdefgh", "abcdefgi", Found::kNone},
      {"zz", "ZZ  Z", Found::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " | " + c.second);
    FakeHost fake(false);
    add_configuration(fake);
    fake.file_system.add_file("/work/ADAGIOUS.DAT",
                              std::string(c.first) + "\r\n" + c.second + "\r\n");
    const std::string report = check(fake).report;
    const bool exact =
        report.find("line 2: warning: repeats an earlier quote\n") != std::string::npos;
    const bool loose =
        report.find("line 2: warning: repeats an earlier quote but for case and blanks") !=
        std::string::npos;
    EXPECT_EQ(exact, c.found == Found::kExact) << report;
    EXPECT_EQ(loose, c.found == Found::kLoose) << report;
  }
}

TEST(Check, RepeatsAmongManyQuotesAreAllFound) {
  FakeHost fake(false);
  add_configuration(fake);
  std::string quotes;
  for (int i = 1; i <= 30000; ++i) {
    const int number = i == 10001 ? 5 : i == 20001 ? 77 : i == 29999 ? 5 : i;
    quotes += "quote number " + std::to_string(number) + (i == 20001 ? " \r\n" : "\r\n");
  }
  fake.file_system.add_file("/work/ADAGIOUS.DAT", quotes);
  const std::string report = check(fake).report;
  EXPECT_NE(report.find("lines 10001, 29999: warning: repeats an earlier quote\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("line 20001: warning: repeats an earlier quote but for case"),
            std::string::npos)
      << report;
}

TEST(Check, ManyOfAKindShowTheFirstFiveAndACount) {
  FakeHost fake(false);
  add_configuration(fake);
  std::string quotes;
  for (int i = 0; i < 12; ++i) {
    quotes += "\r\n";
  }
  fake.file_system.add_file("/work/ADAGIOUS.DAT", quotes);
  const Checked checked = check(fake);
  EXPECT_NE(checked.report.find("lines 1, 2, 3, 4, 5 and 7 more: warning: is empty"),
            std::string::npos)
      << checked.report;
}

TEST(Check, HeaderLinesAndTheBulletinPath) {
  struct Case {
    const char* name;
    std::string headers;
    std::string path;
    int status;
    std::string expected;
  };
  const Case cases[] = {
      {"wide header", std::string(81, 'h') + "\r\n\r\n\r\n", "DAILY.BBS", 1,
       "ADAGIOUS.CFG: line 1: warning: is wider than 80 columns"},
      {"bad name", "\r\n\r\n\r\n", "quoteoftheday.bbs", 64,
       "bulletin path quoteoftheday.bbs: error: a run fails with error 64 (Bad file name)"},
      {"shortened name", "\r\n\r\n\r\n", "q.html", 1,
       "bulletin path q.html: warning: q.html is written as q.htm"},
      {"missing directory", "\r\n\r\n\r\n", "NOWHERE\\DAILY.BBS", 76,
       "error: a run fails with error 76 (Path not found)"},
      {"the quote file", "\r\n\r\n\r\n", "adagious.dat", 75, "error: names ADAGIOUS.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost fake(false);
    add_configuration(fake, c.path, c.headers);
    fake.file_system.add_file("/work/ADAGIOUS.DAT", "one\r\n");
    const Checked checked = check(fake);
    EXPECT_EQ(checked.status, c.status);
    EXPECT_NE(checked.report.find(c.expected), std::string::npos) << checked.report;
  }
}

TEST(Check, FailuresOfTheRunGiveTheirNumbers) {
  struct Case {
    const char* name;
    std::string quotes;
    bool writable;
    int status;
  };
  const Case cases[] = {
      {"no quote", "", true, 62},
      {"a line of 32,767 bytes", "a\r\n" + std::string(32767, 'q') + "\r\n", true, 5},
      {"a bulletin this user cannot write", "one\r\n", false, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost fake(false);
    add_configuration(fake);
    fake.file_system.add_file("/work/ADAGIOUS.DAT", c.quotes);
    fake.file_system.read_only = !c.writable;
    EXPECT_EQ(check(fake).status, c.status);
  }
}

}  // namespace
}  // namespace adagious::check
