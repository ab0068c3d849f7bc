// Helpers of the walk tests: the engine messages written by a call.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "support/warning_capture.h"

namespace walktest {

// The warnings `fn` writes (standard error); it writes nothing on standard output, which
// belongs to the script.
template <class Fn>
std::string MessagesOf(Fn fn) {
  ::testing::internal::CaptureStdout();
  CaptureWarnings();
  fn();
  fflush(stdout);
  std::string warnings = CapturedWarnings();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  return warnings;
}

}  // namespace walktest
