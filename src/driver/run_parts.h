#pragma once

#include <cstdint>
#include <new>
#include <optional>

#include "console/console.h"
#include "error/error.h"
#include "errortrap/trap.h"
#include "platform/host.h"
#include "textfile/channels.h"

namespace adagious::driver {

// The pick as a run makes it at this time of day, or `quote` when given
// (error 5 when the file has no such line). REQUIRES: count >= 1.
float picked(platform::Host& host, float count, std::optional<std::uint64_t> quote);

// A run that shows no screen: the body's failure, or a failure while the
// files are closed, is told on standard error by the trap, and the files
// read with LF line ends too when `line_feeds_told`. Returns the body's
// status unless a failure gives one.
template <typename Body>
int run_without_screen(platform::Host& host, bool line_feeds_told, Body body) {
  console::Console console(host.terminal);
  textfile::Channels files(host.file_system);
  errortrap::ErrorTrap trap(console, files, host.terminal, host.keyboard, host.break_switch,
                            console::name_showing(host.file_system, host.terminal));
  if (line_feeds_told) {
    trap.tell_line_feeds();
  }
  int status = 0;
  try {
    status = body(files);
  } catch (const error::RunError& failure) {
    return trap.tell(&failure);
  } catch (const std::bad_alloc&) {
    const error::RunError failure{error::ErrorNumber::kOutOfMemory, {}, {}};
    return trap.tell(&failure);
  }
  const int closing = trap.tell(nullptr);
  return closing != 0 ? closing : status;
}

template <typename Body>
int run_without_screen(platform::Host& host, Body body) {
  return run_without_screen(host, false, body);
}

}  // namespace adagious::driver
