/*
 * Checks a bulletin byte for byte, both as the file written through Channels into an in-memory
 * file system and as the lines bulletin_lines() returns.
 */
#include "bulletin/bulletin.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "memory_file_system.h"

namespace adagious::bulletin {
namespace {

TEST(Bulletin, EmptyHeadersAndTwoLetterQuote) {
  testkit::MemoryFileSystem file_system;
  // Longer than the new bulletin, so any old bytes left behind it would fail the comparison.
  file_system.add_file("/work/daily.bbs", std::string(5000, 'z'));
  textfile::Channels files(file_system);
  write_bulletin(files, {"", "", "", "DAILY.BBS"}, "Hi");
  const std::string expected =
      "@CLS@@MOREOFF@@BREAKOFF@\r\n"
      "\r\n\r\n\r\n\r\n\r\n"
      "\r\n\r\n\r\n"
      "\r\n"
      " @X03'@X0FHi@X03'\r\n"
      "\r\n"
      "@X0D\xFE @X09"
      "Adagious v10.0 Copyright (C) 2026 @X0D\xFE\r\n"
      "@X06" +
      std::string(37, '\xC4') +
      "\r\n"
      "@X0F@MOREON@@BREAKON@@PAUSE@\r\n"
      "\r\n";
  const std::string& written = file_system.contents("/work/daily.bbs");
  EXPECT_EQ(written, expected);
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 16);
}

TEST(Bulletin, HeadersAndQuoteAreCopiedByteForByte) {
  const auto lines = bulletin_lines({"@X0B Top  ", "\xC9\xCD\xBB", "three", "X.BBS"}, "a\nb");
  EXPECT_EQ(lines[6], "@X0B Top  ");
  EXPECT_EQ(lines[7], "\xC9\xCD\xBB");
  EXPECT_EQ(lines[8], "three");
  // An LF in the quote splits no line, so later indexes hold.
  EXPECT_EQ(lines[10], " @X03'@X0Fa\nb@X03'");
  // Three four-byte @X codes and 37 other bytes, as many as the \xC4 row has.
  EXPECT_EQ(lines[12].size(), 49U);
}

}  // namespace
}  // namespace adagious::bulletin
