#include "importer/importer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "check/check.h"
#include "expect_raises.h"
#include "fake_host.h"
#include "importer/code_page.h"
#include "importer/import_run.h"

namespace adagious::importer {
namespace {

using testkit::FakeHost;

// The file a run of the importer writes: CR LF lines.
std::string quote_file(const std::vector<std::string>& quotes) {
  std::string file;
  for (const std::string& quote : quotes) {
    file += quote + "\r\n";
  }
  return file;
}

struct Case {
  const char* name;
  std::string bytes;
  ImportOptions options;
  std::string quotes;  // The file written.
  std::string report;
};

TEST(Import, EachKindOfTextGivesItsQuotesAndReport) {
  ImportOptions fortune;
  fortune.layout = Layout::kFortune;
  ImportOptions lines;
  lines.layout = Layout::kLines;
  ImportOptions narrow;
  narrow.max_width = 19;
  ImportOptions every;
  every.every_line = true;
  const std::string wide(80, 'w');
  const Case cases[] = {
      {"a fortune file",
       "A rolling stone\n  gathers no moss.\n\t\t-- Proverb\n%\nWaste not,\twant not.\n%\n\n%\n"
       "A rolling stone gathers no moss. -- Proverb\n%\n",
       {},
       "A rolling stone gathers no moss. -- Proverb\r\nWaste not, want not.\r\n",
       "t: read as a fortune file in ASCII, 4 quotes\n"
       "t: line 7: warning: dropped: is empty\n"
       "t: line 9: warning: dropped: repeats an earlier quote\n"
       "2 quotes; 0 errors, 2 warnings\n"
       "read 4 quotes, wrote 2, dropped 2\n"},
      {"an LF list",
       "one\ntwo\n\nthree",
       {},
       "one\r\ntwo\r\nthree\r\n",
       "t: read as one quote a line in ASCII, 4 quotes\n"
       "t: line 3: warning: dropped: is empty\n"
       "3 quotes; 0 errors, 1 warning\n"
       "read 4 quotes, wrote 3, dropped 1\n"},
      {"a CR LF list",
       "one\r\ntwo\r\n\r\nthree\r\n",
       {},
       "one\r\ntwo\r\nthree\r\n",
       "t: read as one quote a line in ASCII, 4 quotes\n"
       "t: line 3: warning: dropped: is empty\n"
       "3 quotes; 0 errors, 1 warning\n"
       "read 4 quotes, wrote 3, dropped 1\n"},
      {"UTF-8 with curly quotes, dashes and accents",
       "\xE2\x80\x9C"
       "Caf\xC3\xA9 au lait\xE2\x80\x9D \xE2\x80\x94 na\xC3\xAFve\xE2\x80\xA6\n"
       "\xC3\x80 la carte, \xC2\xBD price, 5\xC2\xA0\xC2\xA3\n",
       {},
       "\"Caf\x82 au lait\" -- na\x8Bve...\r\nA la carte, \xAB price, 5 \x9C\r\n",
       "t: read as one quote a line in UTF-8, 2 quotes\n"
       "2 quotes; nothing found\n"
       "read 2 quotes, wrote 2, dropped 0\n"},
      {"control bytes, NUL, Ctrl-Z, an escape sequence and overstrikes",
       std::string("a\tb\0c\x1A\r\n\x1B[1;31mred\x1B[0m\x07\r\n", 25) +
           "_\b_\bU_\bNlucky fl'\bechettes\r\n",
       {},
       "a bc\r\nred\r\nUNlucky flechettes\r\n",
       "t: read as one quote a line in ASCII, 3 quotes\n"
       "t: lines 1, 2, 3: warning: held control bytes, which were left out\n"
       "3 quotes; 0 errors, 3 warnings\n"
       "read 3 quotes, wrote 3, dropped 0\n"},
      {"escape sequences with private parameters, as a terminal program writes",
       "\x1B[?25lno cursor\x1B[?25h\n\x1B[?1049hthe other screen\x1B[>4;1m\n",
       {},
       "no cursor\r\nthe other screen\r\n",
       "t: read as one quote a line in ASCII, 2 quotes\n"
       "t: lines 1, 2: warning: held control bytes, which were left out\n"
       "2 quotes; 0 errors, 2 warnings\n"
       "read 2 quotes, wrote 2, dropped 0\n"},
      {"characters code page 437 cannot show",
       "ok\n\xE4\xB8\xAD\xE6\x96\x87\n\xF0\x9F\x98\x80 smile\nfine \xE2\x88\x9A\n",
       {},
       "ok\r\nfine \xFB\r\n",
       "t: read as one quote a line in UTF-8, 4 quotes\n"
       "t: line 2: warning: dropped: holds U+4E2D, which code page 437 cannot show\n"
       "t: line 3: warning: dropped: holds U+1F600, which code page 437 cannot show\n"
       "2 quotes; 0 errors, 2 warnings\n"
       "read 4 quotes, wrote 2, dropped 2\n"},
      {"bytes that are not UTF-8 in a text forced to be", "caf\xE9\n",
       [] {
         ImportOptions utf8;
         utf8.encoding = Encoding::kUtf8;
         return utf8;
       }(),
       "",
       "t: read as one quote a line in UTF-8, 1 quote\n"
       "t: line 1: warning: dropped: holds bytes that are not UTF-8\n"
       "0 quotes; 0 errors, 1 warning\n"
       "read 1 quote, wrote 0, dropped 1\n"},
      {"code page 437 bytes as they are",
       "caf\x82\n",
       {},
       "caf\x82\r\n",
       "t: read as one quote a line in code page 437, 1 quote\n"
       "1 quote; nothing found\n"
       "read 1 quote, wrote 1, dropped 0\n"},
      {"a fortune file read one quote a line", "a\n%\nb\n", lines, "a\r\n%\r\nb\r\n",
       "t: read as one quote a line in ASCII, 3 quotes\n"
       "3 quotes; nothing found\n"
       "read 3 quotes, wrote 3, dropped 0\n"},
      {"lines read as one fortune", "a\nb\n", fortune, "a b\r\n",
       "t: read as a fortune file in ASCII, 1 quote\n"
       "1 quote; nothing found\n"
       "read 1 quote, wrote 1, dropped 0\n"},
      {"wide quotes kept and told",
       wide + "\n" + wide.substr(0, 77) + "\n",
       {},
       wide + "\r\n" + wide.substr(0, 77) + "\r\n",
       "t: read as one quote a line in ASCII, 2 quotes\n"
       "t: line 1: warning: is wider than 80 columns once framed: kept, but a caller's screen "
       "wraps it\n"
       "2 quotes; 0 errors, 1 warning\n"
       "read 2 quotes, wrote 2, dropped 0\n"},
      {"narrower than asked for", "seventeen columns\nsixteen columns!\n@X0Fcoded @X0Eshort\n",
       narrow, "sixteen columns!\r\n@X0Fcoded @X0Eshort\r\n",
       "t: read as one quote a line in ASCII, 3 quotes\n"
       "t: line 1: warning: dropped: is wider than 19 columns once framed\n"
       "2 quotes; 0 errors, 1 warning\n"
       "read 3 quotes, wrote 2, dropped 1\n"},
      {"every line told", "\n\n\n\n\n\n\nx\n", every, "x\r\n",
       "t: read as one quote a line in ASCII, 8 quotes\n"
       "t: lines 1, 2, 3, 4, 5, 6, 7: warning: dropped: is empty\n"
       "1 quote; 0 errors, 7 warnings\n"
       "read 8 quotes, wrote 1, dropped 7\n"},
      {"a quote as long as a run takes",
       std::string(32766, 'x') + "\n",
       {},
       std::string(32766, 'x') + "\r\n",
       "t: read as one quote a line in ASCII, 1 quote\n"
       "t: line 1: warning: is wider than 80 columns once framed: kept, but a caller's screen "
       "wraps it\n"
       "1 quote; 0 errors, 1 warning\n"
       "read 1 quote, wrote 1, dropped 0\n"},
      {"a line longer than a run takes",
       std::string(32767, 'x') + "\nok\n",
       {},
       "ok\r\n",
       "t: read as one quote a line in ASCII, 2 quotes\n"
       "t: line 1: warning: dropped: is longer than the 32,766 bytes a run takes\n"
       "1 quote; 0 errors, 1 warning\n"
       "read 2 quotes, wrote 1, dropped 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Imported imported = import_quotes({{"t", c.bytes}}, c.options);
    EXPECT_EQ(quote_file(imported.quotes), c.quotes);
    EXPECT_EQ(imported.report, c.report);
  }
}

TEST(Import, RepeatsAcrossFilesAreDroppedAfterTheFirst) {
  const Imported imported = import_quotes({{"a", "same\nother\n"}, {"b", "same\n"}}, {});
  EXPECT_EQ(quote_file(imported.quotes), "same\r\nother\r\n");
  EXPECT_EQ(imported.report,
            "a: read as one quote a line in ASCII, 2 quotes\n"
            "b: read as one quote a line in ASCII, 1 quote\n"
            "b: line 1: warning: dropped: repeats an earlier quote\n"
            "2 quotes; 0 errors, 1 warning\n"
            "read 3 quotes, wrote 2, dropped 1\n");
}

TEST(CodePage, CharactersGoToTheirByteOrAStandIn) {
  struct Row {
    char32_t code_point;
    std::optional<std::string> bytes;
  };
  const Row rows[] = {
      {U'a', "a"},      {0x00E9, "\x82"}, {0x00FC, "\x81"},       {0x00A3, "\x9C"},
      {0x00BD, "\xAB"}, {0x2500, "\xC4"}, {0x2588, "\xDB"},       {0x03C0, "\xE3"},
      {0x2018, "'"},    {0x2019, "'"},    {0x201D, "\""},         {0x2013, "-"},
      {0x2014, "--"},   {0x2026, "..."},  {0x00A0, " "},          {0xFEFF, ""},
      {0x00C0, "A"},    {0x2122, "(TM)"}, {0x4E2D, std::nullopt}, {0x263A, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<unsigned>(row.code_point));
    EXPECT_EQ(to_code_page_437(row.code_point), row.bytes);
  }
}

// Well-formed UTF-8 only: the shortest form, no code point past U+10FFFF
// and none of the UTF-16 surrogates, which stand for no character.
TEST(CodePage, TheDecoderTakesWellFormedUtf8Only) {
  struct Row {
    std::string bytes;
    std::optional<char32_t> code_point;
    std::size_t length;
  };
  const Row rows[] = {
      {"a", U'a', 1},
      {"\xC3\xA9", 0x00E9, 2},
      {"\xE2\x80\x99", 0x2019, 3},
      {"\xED\x9F\xBF", 0xD7FF, 3},        // The last code point before the surrogates.
      {"\xED\xA0\x80", std::nullopt, 1},  // U+D800, the first surrogate.
      {"\xED\xBF\xBF", std::nullopt, 1},  // U+DFFF, the last one.
      {"\xEE\x80\x80", 0xE000, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"\xF4\x90\x80\x80", std::nullopt, 1},  // Past U+10FFFF.
      {"\xC0\xAF", std::nullopt, 1},          // '/' in two bytes.
      {"\xE0\x80\xAF", std::nullopt, 1},      // And in three.
      {"\x80", std::nullopt, 1},
      {"\xE2\x80", std::nullopt, 1},  // Cut short.
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.bytes));
    const Decoded decoded = decode_utf8(row.bytes);
    EXPECT_EQ(decoded.code_point, row.code_point);
    EXPECT_EQ(decoded.length, row.length);
  }
  // A text with a surrogate in it is no UTF-8, so it is read as code page 437.
  EXPECT_FALSE(looks_like_utf8("caf\xC3\xA9 \xED\xA0\x80"));
  EXPECT_TRUE(looks_like_utf8("caf\xC3\xA9 \xED\x9F\xBF"));
}

// Runs --import over the files of `fake`.
int import(FakeHost& fake, const ImportRequest& request) {
  textfile::Channels files(fake.file_system);
  const int status = import_run(fake.host, files, request);
  files.close_all();
  return status;
}

TEST(ImportRun, WritesToStandardOutputOrTheOutputFileWhole) {
  FakeHost fake(false);
  fake.file_system.add_file("/work/list.txt", "one\ntwo\n");
  fake.file_system.add_file("/work/ADAGIOUS.DAT", "old\r\n");
  EXPECT_EQ(import(fake, {{"/work/list.txt"}, std::nullopt, {}}), 0);
  EXPECT_EQ(fake.terminal.output, "one\r\ntwo\r\n");
  EXPECT_EQ(fake.terminal.errors,
            "/work/list.txt: read as one quote a line in ASCII, 2 quotes\n"
            "2 quotes; nothing found\n"
            "read 2 quotes, wrote 2, dropped 0\n");
  fake.terminal.output.clear();
  EXPECT_EQ(import(fake, {{"/work/list.txt"}, "ADAGIOUS.DAT", {}}), 0);
  EXPECT_EQ(fake.terminal.output, "");
  EXPECT_EQ(fake.file_system.contents("/work/ADAGIOUS.DAT"), "one\r\ntwo\r\n");
  EXPECT_EQ(fake.file_system.paths(),
            (std::vector<std::string>{"/", "/work", "/work/ADAGIOUS.DAT", "/work/list.txt"}));
}

TEST(ImportRun, FailuresLeaveTheOutputAsItWas) {
  struct Failure {
    const char* name;
    std::vector<std::string> inputs;
    std::string output;
    bool fail_writes;
    error::ErrorNumber number;
  };
  const Failure failures[] = {
      {"the output is an input",
       {"/work/list.txt", "/work/ADAGIOUS.DAT"},
       "adagious.dat",
       false,
       error::ErrorNumber::kPathFileAccessError},
      {"the output is the configuration",
       {"/work/list.txt"},
       "ADAGIOUS.CFG",
       false,
       error::ErrorNumber::kPathFileAccessError},
      {"a write fails",
       {"/work/list.txt"},
       "ADAGIOUS.DAT",
       true,
       error::ErrorNumber::kDeviceIoError},
      {"no quote to write",
       {"/work/empty.txt"},
       "ADAGIOUS.DAT",
       false,
       error::ErrorNumber::kInputPastEndOfFile},
      {"an input is missing",
       {"/work/missing.txt"},
       "ADAGIOUS.DAT",
       false,
       error::ErrorNumber::kFileNotFound},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    FakeHost fake(false);
    fake.file_system.add_file("/work/list.txt", "one\ntwo\n");
    fake.file_system.add_file("/work/empty.txt", "\n\n");
    fake.file_system.add_file("/work/ADAGIOUS.DAT", "old\r\n");
    fake.file_system.add_file("/work/ADAGIOUS.CFG", "cfg\r\n");
    if (f.fail_writes) {
      fake.file_system.fail = [](testkit::Call call) {
        return call == testkit::Call::kWrite ? platform::Fault::kIoError : platform::Fault::kNone;
      };
    }
    testkit::expect_raises(f.number, [&] { import(fake, {f.inputs, f.output, {}}); });
    fake.file_system.fail = [](testkit::Call) { return platform::Fault::kNone; };
    EXPECT_EQ(fake.file_system.contents("/work/ADAGIOUS.DAT"), "old\r\n");
    EXPECT_EQ(fake.file_system.contents("/work/ADAGIOUS.CFG"), "cfg\r\n");
    EXPECT_EQ(fake.file_system.paths(),
              (std::vector<std::string>{"/", "/work", "/work/ADAGIOUS.CFG", "/work/ADAGIOUS.DAT",
                                        "/work/empty.txt", "/work/list.txt"}));
  }
}

// What an import writes, the check finds nothing in but the wide quotes it
// kept.
TEST(ImportRun, WhatItWritesPassesTheCheck) {
  FakeHost fake(false);
  fake.file_system.add_file(
      "/work/fortunes",
      "A \xE2\x80\x9Cquote\xE2\x80\x9D\n%\n\tindented\x1B[0m\n\t\t-- Someone\n%\n" +
          std::string(90, 'w') + "\n%\nHello\n%\n\n%\nHello\n%\n@X0Fcoded\n%\n");
  fake.file_system.add_file("/work/ADAGIOUS.CFG", "Header\r\n\r\n\r\nDAILY.BBS\r\n");
  EXPECT_EQ(import(fake, {{"/work/fortunes"}, "ADAGIOUS.DAT", {}}), 1);
  fake.terminal.output.clear();
  textfile::Channels files(fake.file_system);
  EXPECT_EQ(check::check_run(fake.host, files), 1);
  files.close_all();
  EXPECT_EQ(fake.terminal.output,
            "ADAGIOUS.DAT: line 3: warning: is 93 columns framed (90 + 3) once the codes are "
            "left out: a caller's screen has 80 and wraps it\n"
            "5 quotes; 0 errors, 1 warning\n");
}

}  // namespace
}  // namespace adagious::importer
