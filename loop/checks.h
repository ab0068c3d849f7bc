// The checks of a run: checkpoints a replay compares and the assertions scripts make. In a
// normal run a failed assertion only warns; in a replay it counts as a failed check and the
// replay ends with status 1. Every check writes one line on standard output, and the replay
// closes with "N passed, N failed".
#pragma once

#include <string>

namespace adv {

enum class AssertionMode { kWarn, kCount };
void SetAssertionMode(AssertionMode mode);

// A script assertion that did not hold, at `place` ("scripts/FILE:LINE", empty when unknown).
void ReportAssertionFailure(const std::string& place, const char* text);
// One checkpoint's outcome; `line` is what is written for it.
void ReportCheck(bool passed, const std::string& line);

int ChecksPassed();
int ChecksFailed();
void ResetChecks();
// "N passed, N failed".
void WriteCheckSummary();

}  // namespace adv
