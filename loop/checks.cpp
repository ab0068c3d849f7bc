/*
 * Keeps the pass and fail counts that checkpoints and counted assertions share. In kWarn mode an
 * assertion only warns and changes no count.
 */
#include "loop/checks.h"

#include "core/log.h"

namespace adv {

namespace {
AssertionMode gMode = AssertionMode::kWarn;
int gPassed = 0;
int gFailed = 0;
}  // namespace

void SetAssertionMode(AssertionMode mode) {
  gMode = mode;
}

void ReportAssertionFailure(const std::string& place, const char* text) {
  if (gMode == AssertionMode::kWarn) {
    Warn("assertion failed: %s", text ? text : "");
    return;
  }
  ++gFailed;
  EngineMessage("\nassertion failed: %s%s%s", place.c_str(), place.empty() ? "" : ": ",
                text ? text : "");
}

void ReportCheck(bool passed, const std::string& line) {
  // Every checkpoint is counted whatever the mode, unlike assertions.
  ++(passed ? gPassed : gFailed);
  EngineMessage("\n%s", line.c_str());
}

int ChecksPassed() {
  return gPassed;
}
int ChecksFailed() {
  return gFailed;
}
// Clears both counts but leaves the assertion mode as it is.
void ResetChecks() {
  gPassed = gFailed = 0;
}

void WriteCheckSummary() {
  EngineMessage("\n%d passed, %d failed\n", gPassed, gFailed);
}

}  // namespace adv
