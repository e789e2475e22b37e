/*
 * Pins down the history file's text format from both sides: what is written for given records, and
 * what the reader says of good, cut, damaged and foreign text. The writer's output is fed back to
 * the reader, so the two must change together. Further tests look the file up beside the quotes on
 * a fake host, where case, directories and read errors matter, and find the record of a date.
 */
#include "history/history.h"

#include <string>

#include <gtest/gtest.h>

#include "fake_host.h"

namespace adagious::history {
namespace {

// The writer gives its lines without line ends; joining them with CR LF makes the text as the
// expected files have it.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\r\n";
  }
  return text;
}

// With no bytes to take in, the digest is FNV-1a's 64-bit start value. Each byte counts, a
// trailing blank too, so quotes that look alike on screen can have different digests.
TEST(History, DigestIsFnv1aOfTheBytes) {
  EXPECT_EQ(quote_digest(""), 0xcbf29ce484222325ULL);
  EXPECT_EQ(quote_digest("a"), 0xaf63dc4c8601ec8cULL);
  EXPECT_EQ(quote_digest("foobar"), 0x85944171f73967e8ULL);
  EXPECT_NE(quote_digest("quote 1"), quote_digest("quote 1 "));
}

TEST(History, WritesAHeaderARecordALineAndTheCount) {
  History history;
  // The first digest starts with zeros to show that it is padded to 16 digits; the reader refuses
  // one of 15.
  history.records = {{{2026, 12, 22}, Source::kQuotes, 6, 0x00c0ffee12345678ULL},
                     {{2027, 1, 2}, Source::kDatedQuotes, 14, 0xfedcba9876543210ULL}};
  EXPECT_EQ(joined(history_lines(history)),
            "ADAGIOUS HISTORY 1\r\n"
            "2026-12-22 DAT 6 00c0ffee12345678\r\n"
            "2027-01-02 DAY 14 fedcba9876543210\r\n"
            "END 2\r\n");
  // An empty history still has its header and "END 0", which sets it apart from a file cut off
  // after the header.
  EXPECT_EQ(joined(history_lines({})), "ADAGIOUS HISTORY 1\r\nEND 0\r\n");
}

TEST(History, ReadsWhatItWroteAndTellsDamage) {
  const std::string good =
      "ADAGIOUS HISTORY 1\r\n"
      "2026-12-22 DAT 6 00c0ffee12345678\r\n"
      "2027-01-02 DAY 14 fedcba9876543210\r\n"
      "END 2\r\n";
  struct Case {
    std::string text;
    std::string problem;
  };
  const Case cases[] = {
      {good, ""},
      {"ADAGIOUS HISTORY 1\nEND 0\n", ""},
      {"ADAGIOUS HISTORY 1\n2026-12-22 DAT 6 00c0ffee12345678\nEND 1\n", ""},
      {good.substr(0, good.size() - 2), "is cut short"},  // The last line end gone.
      {good.substr(0, good.find("END")), "is cut short"},
      {good.substr(0, good.find("2027") + 12), "is cut short"},  // Inside a record.
      {"ADAGIOUS HISTORY 1\r\n", "is cut short"},
      {"ADAGIOUS HISTORY 1\r\nEND 1\r\n", "is cut short"},
      {good + "2027-01-03 DAT 1 0000000000000001\r\n", "is cut short"},
      {"", "is no history file"},
      {"\x7f"
       "ELF\x02\x01\x01",
       "is no history file"},
      {"ADAGIOUS HISTORY 2\r\nEND 0\r\n", "is no history file"},
      {"quote 1\r\nquote 2\r\n", "is no history file"},
      {"ADAGIOUS HISTORY 1\r\n2026-02-30 DAT 6 00c0ffee12345678\r\nEND 1\r\n",
       "is damaged at line 2"},
      {"ADAGIOUS HISTORY 1\r\n2026-12-22 DAT 0 00c0ffee12345678\r\nEND 1\r\n",
       "is damaged at line 2"},
      {"ADAGIOUS HISTORY 1\r\n2026-12-22 TXT 6 00c0ffee12345678\r\nEND 1\r\n",
       "is damaged at line 2"},
      {"ADAGIOUS HISTORY 1\r\n2026-12-22 DAT 6 00c0ffee1234567\r\nEND 1\r\n",
       "is damaged at line 2"},
      {"ADAGIOUS HISTORY 1\r\n2026-12-22 DAT 6 00c0ffee12345678 x\r\nEND 1\r\n",
       "is damaged at line 2"},
      {"ADAGIOUS HISTORY 1\r\n2026-12-22 DAT -6 00c0ffee12345678\r\nEND 1\r\n",
       "is damaged at line 2"},
      {"ADAGIOUS HISTORY 1\r\n\r\nEND 0\r\n", "is damaged at line 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Reading reading = parse_history(c.text);
    EXPECT_EQ(reading.problem, c.problem);
    // With a problem told, no records are handed out, not even the good ones before the damage, so
    // a caller cannot go on with half a history.
    if (!c.problem.empty()) {
      EXPECT_TRUE(reading.history.records.empty());
    }
  }
  const Reading reading = parse_history(good);
  ASSERT_EQ(reading.history.records.size(), 2U);
  // Reading and writing again must give the same bytes, or a history would change with each run
  // that keeps it.
  EXPECT_EQ(joined(history_lines(reading.history)), good);
}

TEST(History, ReadsTheFileBesideTheQuotesWhateverItsCase) {
  testkit::FakeHost fake(false);
  EXPECT_EQ(read_history(fake.file_system).problem, "");  // None yet: no problem.
  fake.file_system.add_file("/work/adagious.his", "ADAGIOUS HISTORY 1\r\nEND 0\r\n");
  EXPECT_EQ(read_history(fake.file_system).problem, "");
  // Adding a file under the same path replaces its contents, so this is the same file without its
  // END line.
  fake.file_system.add_file("/work/adagious.his", "ADAGIOUS HISTORY 1\r\n");
  EXPECT_EQ(read_history(fake.file_system).problem, "is cut short");
  // Only reads fail. The file is still found, so the problem comes from reading it and not from
  // its absence.
  fake.file_system.fail = [](testkit::Call call) {
    return call == testkit::Call::kRead ? platform::Fault::kIoError : platform::Fault::kNone;
  };
  EXPECT_EQ(read_history(fake.file_system).problem, "cannot be read");
}

// A directory of either name is no reason for a run to fail: a plain run
// passes it over, a run keeping the history tells it.
TEST(History, ADirectoryOfTheNameIsNoFile) {
  testkit::FakeHost fake(false);
  fake.file_system.add_directory("/work/adagious.his");
  // The longer extension is cut to three characters in the short form, so a lookup of ADAGIOUS.DAY
  // reaches this name.
  fake.file_system.add_directory("/work/ADAGIOUS.DAYS");  // ADAGIOUS.DAY in eight-plus-three.
  EXPECT_EQ(read_history(fake.file_system).problem, "is a directory");
  EXPECT_EQ(file_beside_quotes(fake.file_system, "ADAGIOUS.DAY").kind, Beside::Kind::kDirectory);
  // A file of the name in another case is found before the short form.
  fake.file_system.add_file("/work/Adagious.Day", "12-25 x\n");
  EXPECT_EQ(file_beside_quotes(fake.file_system, "ADAGIOUS.DAY").kind, Beside::Kind::kFile);
  EXPECT_EQ(file_beside_quotes(fake.file_system, "ADAGIOUS.CFG").kind, Beside::Kind::kNothing);
}

TEST(History, TheNewestRecordOfADate) {
  History history;
  history.records = {{{2026, 12, 22}, Source::kQuotes, 6, 1},
                     {{2026, 12, 23}, Source::kQuotes, 7, 2},
                     {{2026, 12, 22}, Source::kQuotes, 8, 3}};
  EXPECT_EQ(record_for(history, {2026, 12, 22})->line, 8U);
  EXPECT_EQ(record_for(history, {2026, 12, 23})->line, 7U);
  EXPECT_FALSE(record_for(history, {2025, 12, 22}).has_value());
}

}  // namespace
}  // namespace adagious::history
