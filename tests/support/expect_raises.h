#pragma once

#include <gtest/gtest.h>

#include "error/error.h"

namespace adagious::testkit {

// Runs `body` and expects it to raise `expected`.
template <typename Body>
void expect_raises(error::ErrorNumber expected, Body&& body) {
  try {
    body();
    ADD_FAILURE() << "no error raised; expected " << static_cast<int>(expected);
  } catch (const error::RunError& failure) {
    EXPECT_EQ(static_cast<int>(failure.number), static_cast<int>(expected));
  }
}

}  // namespace adagious::testkit
