// Helpers of the walk tests: the engine messages written by a call.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

namespace walktest {

// What `fn` writes on standard output.
template <class Fn>
std::string MessagesOf(Fn fn) {
  ::testing::internal::CaptureStdout();
  fn();
  fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

}  // namespace walktest
