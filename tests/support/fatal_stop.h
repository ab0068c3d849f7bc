// Runs code that must end in a fatal error (a ScriptError) and returns what the program's top
// level would end with, and what was written meanwhile, without ending the test process.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/log.h"

struct FatalStop {
  int Status = 0;   // the error's exit status; 0 when `body` returned
  std::string Out;  // standard output
};

template <typename Body>
FatalStop StopOf(Body&& body) {
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  FatalStop stop;
  try {
    body();
  } catch (const adv::ScriptError& error) {
    stop.Status = error.Status();
  }
  std::fflush(stdout);
  stop.Out = testing::internal::GetCapturedStdout();
  return stop;
}
