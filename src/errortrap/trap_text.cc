/*
 * Holds the help text that ErrorTrap::take prints row by row, in this order, under the error line.
 */
#include "errortrap/trap_text.h"

namespace adagious::errortrap {

using error::ErrorNumber;
using error::RunError;

// The size must match the header's declaration; a row removed without lowering it leaves an empty
// view at the end.
const std::array<std::string_view, 12> kHelpScreen = {
    "",
    "/DOC Inflates ADAGIOUS.DOC & FILE_ID.DIZ",
    "You Must Make The Following Files In Order For Adagious To Work!",
    "",
    "ADAGIOUS.CFG - First 3 Lines Are Top Of Quote Bulletin...",
    "             - 4th Line Is Full Path To *.BBS Bulletin To Create",
    "",
    "ADAGIOUS.DAT - Each Line Has A Quote Of The Day!",
    "             - Each Quote Cannot Be More Than 1 Line Long!",
    "",
    "Both Files But Be In The Same Directory As ADAGIOUS.EXE",
    "",
};

}  // namespace adagious::errortrap
