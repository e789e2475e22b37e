/*
 * Holds the documentation and the boxed description to their exact bytes, line by line, with rules
 * and box sides given as code page 437 bytes. Lines whose wording is not fixed here are held to
 * looser checks, such as a greatest width, a known ending or matching sides.
 */
#include <map>

#include <gtest/gtest.h>

#include "docs/documentation_text.h"

namespace adagious::docs {
namespace {

TEST(Documentation, FortyEightLinesWithTheFixedOnesExact) {
  const auto lines = documentation_lines();
  // These numbers count lines from 1, hence the - 1; the indexes further down count from 0, so
  // lines[1] is the second line.
  for (const std::size_t empty : {1UL, 6UL, 13UL, 16UL, 33UL, 36UL, 39UL, 46UL, 48UL}) {
    SCOPED_TRACE(empty);
    EXPECT_EQ(lines[empty - 1], "");
  }
  EXPECT_EQ(lines[1], "Adagious v10.0 For TriBBS Systems");
  // The rule is as long as the title above it, 33 characters, so the two have to change together.
  EXPECT_EQ(lines[2], std::string(33, '\xC4'));
  EXPECT_EQ(lines[6], "INTRO ->");
  EXPECT_EQ(lines[13], "WARRANTY ->");
  EXPECT_EQ(lines[16], "SETUP ->");
  EXPECT_EQ(lines[17], "#1 > Move The Files In This Archive Into A Directory Of Their Own OR Your");
  EXPECT_EQ(lines[18], "     TriBBS Utilities Directory! i.e - C:\\TRIBBS\\UTIL");
  EXPECT_EQ(lines[19], "#2 > Go To The Directory You Put ADAGIOUS And Edit These 2 Files...");
  EXPECT_EQ(lines[20], "     ADAGIOUS.DAT - This Contains All Your Quotes Of The Day!");
  EXPECT_EQ(lines[21], "                  - Simply Put A Quote Of The Day On Each Line");
  EXPECT_EQ(lines[22], "                  - You Can Have As Many Quotes As You Like");
  EXPECT_EQ(lines[23], "                  - Quotes Can Be No Longer Than 1 Line Each!");
  EXPECT_EQ(lines[24], "                  - Feel Free To Edit/Erase Mine :)");
  EXPECT_EQ(lines[25], "     ADAGIOUS.CFG - The First 3 Lines Are The Header You Want To Go");
  EXPECT_EQ(lines[26], "                    At The Top Of The ADAGIOUS Bulletin!");
  EXPECT_EQ(lines[27], "                  - You Can Use TriBBS @X Codes In The Header!");
  EXPECT_EQ(lines[28], "                  - Line 4 Is The Full Path To The Bulletin To Create");
  EXPECT_EQ(lines[29], "                    i.e - C:\\TRIBBS\\DISPLAY\\LOGON7.BBS");
  EXPECT_EQ(lines[30], "                  - Bulletin Must End In *.BBS!");
  EXPECT_EQ(lines[31], "#3 > Make An Event To Run ADAGIOUS Once A Day!!");
  EXPECT_EQ(lines[33], "And That's All There Is To It!");
  EXPECT_EQ(lines[34], "I Hope You Find This Utility Useful!!");
  // Only the ending of this heading is fixed, so its words can change without breaking the test.
  EXPECT_TRUE(lines[39].ends_with(" ->"));
  // A limit of 79 keeps each line one column short of a full 80 column row.
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 79U) << line;
  }
}

TEST(Documentation, DescriptionIsTenLinesOf31) {
  const auto description = description_lines();
  // One corner, 29 rule bytes and one corner make the 31 columns that each row of the box must
  // have.
  EXPECT_EQ(description[0], "\xC9" + std::string(29, '\xCD') + "\xBB");
  EXPECT_EQ(description[2], "\xBA  Adagious v10.0 For TriBBS  \xBA");
  EXPECT_EQ(description[3], "\xBA  Quote Of The Day Utility!  \xBA");
  EXPECT_EQ(description[5], "\xCC" + std::string(29, '\xCD') + "\xB9");
  EXPECT_EQ(description[6],
            "\xBA \xFA"
            " Completely FREEWARE!!!! \xFA \xBA");
  EXPECT_EQ(description[7], description[5]);
  EXPECT_EQ(description[8], "\xBA \xFA\xFA \xFE Try It! It's Free \xFE \xFA\xFA \xBA");
  EXPECT_EQ(description[9], "\xC8" + std::string(29, '\xCD') + "\xBC");
  // This row and the fifth are checked in part only: the fixed words must be there, and the loop
  // below checks their width and sides.
  EXPECT_TRUE(description[1].starts_with("\xBA \xFE "));
  EXPECT_NE(description[1].find(" Presents \xFE"), std::string::npos);
  EXPECT_NE(description[4].find("Coded By"), std::string::npos);
  // Each row closes as it opens: a side of the box, or a corner or joint
  // of a rule.
  const std::map<char, char> closing = {
      {'\xBA', '\xBA'}, {'\xC9', '\xBB'}, {'\xCC', '\xB9'}, {'\xC8', '\xBC'}};
  for (const std::string& line : description) {
    EXPECT_EQ(line.size(), kDescriptionWidth);
    // This has to stop the test before the next line, as at() throws for an opening byte that the
    // map does not hold.
    ASSERT_TRUE(closing.count(line.front())) << line;
    EXPECT_EQ(line.back(), closing.at(line.front())) << line;
  }
}

}  // namespace
}  // namespace adagious::docs
