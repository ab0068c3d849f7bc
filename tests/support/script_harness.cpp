/*
 * Runs one script in a fresh interpreter with standard output and standard error captured, and
 * turns a ScriptError into the run's status. It then puts back the global state a run may change:
 * the scene, the run budget, the string length limit and the warnings setting.
 */
#include "support/script_harness.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "bindings/gameapi.h"
#include "core/log.h"
#include "scene/scene.h"
#include "script/interpreter.h"
#include "script/run_frames.h"

using namespace adv;

ScriptRun RunScript(const std::string& source, const std::function<void()>& setup,
                    const std::function<void()>& after) {
  // Saved before the run so that a case whose `setup` changes them leaves them as it found them.
  const int lengthLimit = String::LengthLimit();
  const bool quiet = WarningsQuiet();
  // Cleared so that a warning an earlier run already gave is written again here.
  ResetWarnings();
  // Flushed before capture begins, so text buffered earlier is not counted as this run's.
  std::fflush(stdout);
  std::fflush(stderr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Scene* const scene = gScene;
  ScriptRun run;
  try {
    RegisterGameApiGlobal();
    Interpreter interp;
    if (setup) setup();
    interp.LoadSource(source.data(), source.size(), "scripts/test");
    interp.PlayGames();
    if (after) after();
    run.Status = 0;
  } catch (const ScriptError& error) {
    run.Status = error.Status();
  }
  std::fflush(stdout);
  std::fflush(stderr);
  run.Err = testing::internal::GetCapturedStderr();
  run.Out = testing::internal::GetCapturedStdout();
  // What a case's set-up changed does not reach the next run: a scene it made goes, after
  // the interpreter whose objects were in it.
  if (gScene != scene) {
    delete gScene;
    gScene = scene;
  }
  gRunBudget = -1;
  String::SetLengthLimit(lengthLimit);
  SetWarningsQuiet(quiet);
  return run;
}
