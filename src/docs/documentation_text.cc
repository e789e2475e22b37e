#include "docs/documentation_text.h"

#include "build_settings.h"

namespace adagious::docs {

namespace {

// 33 bytes, as long as the title above it: 14 for the program name and 19 for " For TriBBS
// Systems". A change to either needs a new length here.
constexpr std::string_view kUnderline =
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4";

}  // namespace

// The name and version fill 14 columns of the description's box.
static_assert(settings::kProgramName.size() == 14);

// Each line is 31 columns: two sides and 29 between them. The name's line makes that up from 2
// blanks, the 14 of the name and the 13 of " For TriBBS  ". A reworded line must be padded to the
// same 29.
std::array<std::string, kDescriptionLines> description_lines() {
  const std::string name(settings::kProgramName);
  // A \x escape takes in every hexadecimal digit that follows it, so a letter A-F or a digit
  // straight after one would change the byte. Here a blank, another escape or the closing quote
  // ends each.
  return {
      "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
      "\xCD\xCD\xCD\xCD\xCD\xCD\xBB",
      "\xBA \xFE Adagious Works Presents \xFE \xBA",
      "\xBA  " + name + " For TriBBS  \xBA",
      "\xBA  Quote Of The Day Utility!  \xBA",
      "\xBA   \xFE Coded By The Author \xFE   \xBA",
      "\xCC\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
      "\xCD\xCD\xCD\xCD\xCD\xCD\xB9",
      "\xBA \xFA Completely FREEWARE!!!! \xFA \xBA",
      "\xCC\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
      "\xCD\xCD\xCD\xCD\xCD\xCD\xB9",
      "\xBA \xFA\xFA \xFE Try It! It's Free \xFE \xFA\xFA \xBA",
      "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
      "\xCD\xCD\xCD\xCD\xCD\xCD\xBC",
  };
}

// The array's length is fixed by kDocumentationLines: more strings than that do not compile, and
// fewer leave empty lines at the end. Adding or dropping a line means changing the constant with
// it.
std::array<std::string, kDocumentationLines> documentation_lines() {
  // Made std::string so that + can join them to the literals below.
  const std::string credit(settings::kAuthorCredit);
  const std::string notice(settings::kCopyright);
  const std::string contact(settings::kContact);
  // Nothing wraps these lines: a longer credit or contact makes its line longer in the file. The
  // empty strings are the blank lines, one at the top and one at the end included.
  return {
      "",
      std::string(settings::kProgramName) + " For TriBBS Systems",
      std::string(kUnderline),
      "Written By " + credit + " Of The Lantern Hill BBS",
      notice + " " + credit + " - All Rights Reserved",
      "",
      "INTRO ->",
      "I Wanted A Quick And Easy Quote Of The Day Utility For My TriBBS System,",
      "So I Wrote One For My Own Use. After Running It For A While I Wrote Up",
      "These Docs, Made A FILE_ID.DIZ And Packaged It All Up So That Other",
      "SysOps Can Put A Quote Of The Day On Their Boards Too!",
      "Adagious Is FREEWARE! Use It, Share It And Enjoy It!",
      "",
      "WARRANTY ->",
      "There Is No Warranty Of Any Kind - You Use This Program At Your Own Risk!",
      "",
      "SETUP ->",
      "#1 > Move The Files In This Archive Into A Directory Of Their Own OR Your",
      "     TriBBS Utilities Directory! i.e - C:\\TRIBBS\\UTIL",
      "#2 > Go To The Directory You Put ADAGIOUS And Edit These 2 Files...",
      "     ADAGIOUS.DAT - This Contains All Your Quotes Of The Day!",
      "                  - Simply Put A Quote Of The Day On Each Line",
      "                  - You Can Have As Many Quotes As You Like",
      "                  - Quotes Can Be No Longer Than 1 Line Each!",
      "                  - Feel Free To Edit/Erase Mine :)",
      "     ADAGIOUS.CFG - The First 3 Lines Are The Header You Want To Go",
      "                    At The Top Of The ADAGIOUS Bulletin!",
      "                  - You Can Use TriBBS @X Codes In The Header!",
      "                  - Line 4 Is The Full Path To The Bulletin To Create",
      "                    i.e - C:\\TRIBBS\\DISPLAY\\LOGON7.BBS",
      "                  - Bulletin Must End In *.BBS!",
      "#3 > Make An Event To Run ADAGIOUS Once A Day!!",
      "",
      "And That's All There Is To It!",
      "I Hope You Find This Utility Useful!!",
      "",
      "Comments And Suggestions Are Always Welcome!",
      "E-Mail Me At " + contact + " Or Leave A Message In The TriBBS Support Echo",
      "",
      "COMING SOON ->",
      "Watch For Our Next Utility: A Bulletin Rotator For TriBBS That Shows",
      "Your Callers A Different Bulletin Each Day Of The Week.",
      "It Uses The Same Simple Setup As Adagious: One Configuration File",
      "And One List, Run From An Event Once A Day.",
      "Look For It In The TriBBS Support Echo!",
      "",
      "Adagious Works Is The Name Under Which These Utilities Are Released.",
      "",
  };
}

}  // namespace adagious::docs
