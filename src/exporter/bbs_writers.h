#pragma once

#include <memory>

#include "exporter/writer.h"

namespace adagious::exporter {

// Ctrl-A codes as Synchronet reads them.
std::unique_ptr<Writer> ctrl_a_writer();

// Pipe codes, which the packages read alike for |00-|23 and apart for a
// literal '|' and for |24-|31.
enum class PipeDialect {
  kCommon,    // What every one of them shows alike.
  kRenegade,  // A '|' kept by the code after it; no bright backgrounds.
  kEnigma,    // "||" for a '|'; |24-|31 for the backgrounds of 8-F.
};
std::unique_ptr<Writer> pipe_writer(PipeDialect dialect);

// PCBoard-style @X codes, which Synchronet reads too.
std::unique_ptr<Writer> pcboard_writer();

// The attribute a pcboard file writes for `attribute`: @X00 and @XFF mean
// "save" and "restore" there, so black on black is written blinking
// (nothing shows either way) and white on blinking grey steady.
int pcboard_attribute(int attribute);

}  // namespace adagious::exporter
