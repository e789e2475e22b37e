#pragma once

#include <gtest/gtest.h>

#include "errortrap/error.h"

namespace adagious::testkit {

// Runs `body` and expects it to raise `expected`.
template <typename Body>
void expect_raises(errortrap::ErrorNumber expected, Body&& body) {
  try {
    body();
    ADD_FAILURE() << "no error raised; expected " << static_cast<int>(expected);
  } catch (const errortrap::RunError& failure) {
    EXPECT_EQ(static_cast<int>(failure.number), static_cast<int>(expected));
  }
}

}  // namespace adagious::testkit
