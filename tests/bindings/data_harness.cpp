/*
 * Runs script source in a fresh interpreter after replacing each '@' with the path of one
 * temporary folder shared by the whole test program, and reads or writes named files in that
 * folder. RunDataScript captures standard output and turns a ScriptError into the Stopped flag.
 * RunDataScriptRaw also registers the game API global and lets errors escape. The vector and db
 * types are registered once per process, before any script runs.
 */
#include "bindings/data_harness.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "bindings/db.h"
#include "bindings/gameapi.h"
#include "bindings/vector.h"
#include "script/interpreter.h"
#include "script/stack.h"
#include "support/temp_dir.h"

using namespace adv;

namespace {

// Every '@' is replaced, not only one that starts "@/name"; "push \"@/t.csv\"" becomes the folder
// path followed by "/t.csv".
std::string Substitute(const std::string& source) {
  std::string out;
  for (char c : source) {
    if (c == '@')
      out += DataDir();
    else
      out.push_back(c);
  }
  return out;
}

}  // namespace

const std::string& DataDir() {
  // Made on the first call and kept for the whole test program, so every script and every file
  // helper sees the same folder.
  static const TempDir dir;
  return dir.Dir();
}

void RegisterDataTypes() {
  // The lambda runs only on the first call, so however many scripts run, the types are registered
  // once.
  static const bool registered = [] {
    RegisterVectorType();
    RegisterDbType();
    return true;
  }();
  (void)registered;
}

void RunDataScriptRaw(const std::string& source) {
  RegisterDataTypes();
  RegisterGameApiGlobal();
  const std::string text = Substitute(source);
  Interpreter interp;
  interp.LoadSource(text.data(), text.size());
}

DataRun RunDataScript(const std::string& source) {
  RegisterDataTypes();
  const std::string text = Substitute(source);
  DataRun run;
  // Capture starts before the interpreter exists, so output written before a ScriptError is thrown
  // also ends up in Out.
  testing::internal::CaptureStdout();
  try {
    Interpreter interp;
    interp.LoadSource(text.data(), text.size());
  } catch (const ScriptError&) {
    run.Stopped = true;
  }
  // Reached both after a normal end and after a caught ScriptError, so the capture is always
  // closed.
  run.Out = testing::internal::GetCapturedStdout();
  return run;
}

std::string ReadDataFile(const std::string& name) {
  // Binary mode keeps carriage returns and zero bytes exactly as they are in the file.
  std::ifstream in(DataDir() + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteDataFile(const std::string& name, const std::string& content) {
  std::ofstream out(DataDir() + "/" + name, std::ios::binary);
  out << content;
}
