#pragma once

#include <gtest/gtest.h>

#include "scan/byte_scan.h"

namespace adagious::testkit {

// Runs `body` once on each scan path this processor has (AVX2, the
// portable code), the path named in any failure, and puts the path in use
// before back afterwards.
template <typename Body>
void on_every_scan_path(Body body) {
  using scan::ScanPath;
  const ScanPath before = scan::scan_path();
  constexpr struct {
    ScanPath path;
    const char* name;
  } kPaths[] = {{ScanPath::kAvx2, "AVX2"}, {ScanPath::kPortable, "portable"}};
  for (const auto& [path, name] : kPaths) {
    if (scan::use_scan_path(path) != path) {
      continue;  // Not on this processor.
    }
    SCOPED_TRACE(name);
    body();
    if (::testing::Test::HasFatalFailure()) {
      break;
    }
  }
  scan::use_scan_path(before);
}

}  // namespace adagious::testkit
