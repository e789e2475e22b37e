// The daily job with --also: each other form of the bulletin written in the
// same run, from the same pick, each whole.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/run_sequence.h"
#include "exporter/formats.h"
#include "fake_host.h"

namespace adagious::driver {
namespace {

using testkit::FakeHost;

// Puts a configuration and thirty quotes into /work. The fourth configuration line is a bare name,
// and the tests find the bulletin beside the inputs as /work/DAILY.BBS.
void add_inputs(FakeHost& fake) {
  fake.file_system.add_file("/work/ADAGIOUS.CFG",
                            "@X0BQuote \xC4 of the day\r\nhead 2\r\nhead 3\r\nDAILY.BBS\r\n");
  std::string quotes;
  for (int i = 1; i <= 30; ++i) {
    // Each quote ends in text shaped like a code; the ascii form is expected to show it just as
    // the bulletin holds it.
    quotes += "quote " + std::to_string(i) + " @EXEC:x@\r\n";
  }
  fake.file_system.add_file("/work/ADAGIOUS.DAT", quotes);
}

// The display file's lines, as a file of CR LF lines holds them.
std::vector<std::string> lines_of(const std::string& file) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < file.size();) {
    // The last line needs its CR LF too: without one, find gives npos, and npos + 2 wraps round to
    // 1. "a\r\nb\r\n" has ends at 1 and 4, so the loop stops at 6 with two lines and no empty
    // third.
    const std::size_t end = file.find("\r\n", at);
    lines.push_back(file.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST(Also, EachFormIsTheBulletinOfTheSamePick) {
  FakeHost fake(false);
  add_inputs(fake);
  // A file already stands under this name, so the comparison below shows that the form replaces it
  // whole. "ASCII" in the arguments shows that a format's name may be in capitals.
  fake.file_system.add_file("/work/Q.ANS", "yesterday\r\n");
  EXPECT_EQ(run_program(fake.host, {"--also", "ansi=/work/Q.ANS", "--also", "ASCII=/work/Q.ASC",
                                    "--also", "html=/work/q.html"}),
            0);
  EXPECT_EQ(fake.terminal.errors, "");
  const std::string bulletin = fake.file_system.contents("/work/DAILY.BBS");
  const std::vector<std::string> lines = lines_of(bulletin);
  ASSERT_EQ(lines.size(), 16U);
  exporter::ExportOptions options;
  EXPECT_EQ(fake.file_system.contents("/work/Q.ANS"),
            exporter::export_lines(exporter::Format::kAnsi, lines, options));
  // The html form's title is the first header line without its colour code. It is set only now, as
  // the ansi form above is compared under the default options.
  options.title = "Quote \xC4 of the day";
  EXPECT_EQ(fake.file_system.contents("/work/q.html"),
            exporter::export_lines(exporter::Format::kHtml, lines, options));
  // The ascii form whole: the pick's quote and the header in 7 bits.
  const std::string ascii = fake.file_system.contents("/work/Q.ASC");
  // The test does not know which quote was picked, so it reads it back from the bulletin. The
  // search is for a small q, which passes over the "Quote" of the header.
  const std::size_t quote_at = bulletin.find("quote ");
  ASSERT_NE(quote_at, std::string::npos);
  const std::string quote = bulletin.substr(quote_at, bulletin.find("@X03'", quote_at) - quote_at);
  EXPECT_EQ(ascii, "\r\n\r\n\r\n\r\n\r\n\r\nQuote - of the day\r\nhead 2\r\nhead 3\r\n\r\n '" +
                       quote + "'\r\n\r\n* Adagious v10.0 Copyright (C) 2026 *\r\n" +
                       std::string(37, '-') + "\r\n\r\n\r\n");
}

TEST(Also, AFailingFormIsAnErrorAndLeavesItsFileAsItWas) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string error_line;
  };
  // The first row names the bulletin in small letters and is still refused, so a difference in
  // case does not get past the check. In each row the exit status is the number of the error.
  const Case cases[] = {
      {"over the bulletin",
       {"--also", "plain=/work/daily.bbs"},
       75,
       "adagious: error 75 (Path/File access error) at 100: /work/daily.bbs (names DAILY.BBS, "
       "which the run reads and never writes over)\n"},
      {"over the configuration",
       {"--also", "ansi=/work/Q.ANS", "--also", "plain=/work/ADAGIOUS.CFG"},
       75,
       "adagious: error 75 (Path/File access error) at 100: /work/ADAGIOUS.CFG (names "
       "ADAGIOUS.CFG, which the run reads and never writes over)\n"},
      {"into a directory that is not there",
       {"--also", "ascii=/work/no/Q.ASC"},
       76,
       "adagious: error 76 (Path not found) at 100: /work/no/Q.ASC\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost fake(false);
    add_inputs(fake);
    EXPECT_EQ(run_program(fake.host, c.arguments), c.status);
    EXPECT_EQ(fake.terminal.errors, c.error_line);
    // The configuration must keep its text even when a form is aimed at it. add_inputs makes no
    // DAILY.BBS, so any text there comes from this run: the bulletin is written although the other
    // form fails.
    EXPECT_EQ(fake.file_system.contents("/work/ADAGIOUS.CFG").substr(0, 5), "@X0BQ");
    EXPECT_NE(fake.file_system.contents("/work/DAILY.BBS"), "");
  }
}

TEST(Also, TakesAFormatAndAFile) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  const std::string formats =
      "ansi, utf8, ctrl-a, pipe, pipe-renegade, pipe-enigma, plain, ascii, html or pcboard";
  // A missing =, an empty file name and an unknown format share one message, which repeats the
  // argument whole; --also with nothing after it has its own. Two forms may not share a file even
  // when their formats differ.
  const Case cases[] = {
      {{"--also", "ansi"}, "--also takes FORMAT=FILE, FORMAT " + formats + ", not ansi"},
      {{"--also", "ansi="}, "--also takes FORMAT=FILE, FORMAT " + formats + ", not ansi="},
      {{"--also", "ansy=Q.ANS"},
       "--also takes FORMAT=FILE, FORMAT " + formats + ", not ansy=Q.ANS"},
      {{"--also"}, "--also takes a format and a file"},
      {{"--also", "ansi=Q.ANS", "--also", "ascii=Q.ANS"},
       "--also names Q.ANS twice: one form would replace the other"},
      {{"--check", "--also", "ansi=Q.ANS"}, "--also and --check cannot be used together"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    FakeHost fake(false);
    // No input files are set up, yet the status is 2 and not the number of a file error, so the
    // arguments are judged first.
    EXPECT_EQ(run_program(fake.host, c.arguments), 2);
    // Only the first line of the error output is compared; what follows it is left open.
    EXPECT_EQ(fake.terminal.errors.substr(0, fake.terminal.errors.find('\n')),
              "adagious: " + c.error);
  }
}

}  // namespace
}  // namespace adagious::driver
