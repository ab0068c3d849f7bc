// Catches the warnings a piece of engine code writes (standard error). The record of warnings
// already written is cleared first, so that a text an earlier case gave is written again.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/log.h"

inline void CaptureWarnings() {
  adv::ResetWarnings();
  std::fflush(stderr);
  testing::internal::CaptureStderr();
}

inline std::string CapturedWarnings() {
  std::fflush(stderr);
  return testing::internal::GetCapturedStderr();
}
