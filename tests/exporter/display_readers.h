#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "preview/preview.h"

namespace adagious::exporter {

// Small readers of each dialect as the packages that use it read their
// display files, written from the packages' published rules for display
// codes: each draws a file on a caller's 80x25 screen and notes what it
// would act on beyond drawing (a code it would expand or run).
struct Reading {
  preview::CallerScreen screen;
  std::vector<std::string> live_codes;  // A code the package would expand: "@EXEC:x@".
};

// ANSI art readers: SGR 0, 1, 5, 30-37 and 40-47 (anything else leaves the
// colour), ESC[2J, ESC[H, CR and LF; the text ends at a Ctrl-Z (SAUCE).
// A blink bit is a background of 8-F either way: shown blinking, or bright
// by a reader of iCE colours. `utf8` takes the text as UTF-8 glyphs.
Reading read_ansi(std::string_view file, bool utf8);

// Synchronet's Ctrl-A codes: K B G C R M Y W the foreground's colour (the
// bright bit kept), 0-7 the background's in ANSI order (blink kept), H
// bright, I blink, N light grey on black, L a clear screen; @-codes.
Reading read_ctrl_a(std::string_view file);

// PCBoard's @X codes (@X00 and @XFF save and restore the colour), @CLS@,
// @PAUSE@, @XON@; any other @NAME@ is a macro.
Reading read_pcboard(std::string_view file);

// Pipe codes as each package reads them.
enum class PipePackage {
  kRenegade,  // |00-|23, |24-|31 swallowed; any other '|' is text.
  kEnigma,    // "||" is a '|'; |00-|07 reset the background; |24-|31 bright.
  kMystic,    // |XY is one code of two characters; |24-|29 bright, |30 and
              // |31 text; an unknown one is shown as its three characters.
};
Reading read_pipe(std::string_view file, PipePackage package);

// A text file as a terminal shows it: the bytes in light grey.
Reading read_text(std::string_view file);

// The display file's lines as TriBBS shows them, control bytes as the
// code page 437 exports write them ('?'), or as their glyphs.
enum class Controls { kStandIn, kGlyph };
preview::CallerScreen display_screen(const std::vector<std::string>& lines,
                                     Controls controls = Controls::kStandIn);

// The cells where two screens differ, as "row:column want/got" lines.
std::vector<std::string> wrong_cells(const preview::CallerScreen& want,
                                     const preview::CallerScreen& got, bool compare_colours);

}  // namespace adagious::exporter
