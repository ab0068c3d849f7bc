// Tables of whole-script cases: each case is run by RunScript (support/script_harness.h) and its
// standard output and exit status are checked exactly.
//
// Sources and outputs may be raw strings, which the formatter leaves whole:
//     {"name", R"(
//     push 1
//     call v, print
//     )", "\nint v: 1"},
// A source that starts with a line feed loses that first line feed, so the script's first line
// can stand under the opening quote.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>

#include "support/script_harness.h"
#include "support/temp_dir.h"

// One case: its name (shown when it fails), the script, the exact standard output, the exit
// status and, when not empty, a warning line that standard error must hold (with its script
// position).
struct ScriptCase {
  const char* Name;
  std::string Source;
  std::string Out;
  int Status = 0;
  std::string Warning = "";
};

// What every case of a table shares.
struct ScriptCaseSetup {
  // Put before each case's source (declarations the cases use).
  std::string Prelude;
  // When set, every "@" in the prelude, the sources and the expected outputs names this folder,
  // so that cases read and write files as "@/name".
  const TempDir* Data = nullptr;
  // Runs before each script loads, once the interpreter exists (RunScript's `setup`).
  std::function<void()> Setup;
};

void RunScriptCases(const ScriptCase* cases, size_t n, const ScriptCaseSetup& shared = {});
void RunScriptCases(std::initializer_list<ScriptCase> cases, const ScriptCaseSetup& shared = {});
