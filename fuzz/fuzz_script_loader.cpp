// Feeds arbitrary bytes to the script loader. A fatal script error is the loader's defined
// answer to bad input, so the seam turns it into an exception instead of ending the process;
// anything else (a crash, a sanitizer report, a hang) is a finding.
#include <cstddef>
#include <cstdint>

#include "bindings/gameapi.h"
#include "script/interpreter.h"

using namespace adv;

namespace {
struct ScriptStopped {};
[[noreturn]] void Stop() {
  throw ScriptStopped{};
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetScriptFatalHook(Stop);
  RegisterGameApiGlobal();
  Interpreter interp;
  interp.RunInitsOnLoad = false;  // assemble only: top-level loops would hang by design
  try {
    interp.LoadSource(reinterpret_cast<const char*>(data), size);
  } catch (const ScriptStopped&) {
  }
  return 0;
}
