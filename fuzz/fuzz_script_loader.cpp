// Feeds arbitrary bytes to the script loader. A fatal script error is the loader's defined
// answer to bad input: it arrives here as the ScriptError that the program's top level would
// end with; anything else (a crash, a sanitizer report, a hang) is a finding.
#include <cstddef>
#include <cstdint>

#include "bindings/gameapi.h"
#include "core/log.h"
#include "script/interpreter.h"

using namespace adv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RegisterGameApiGlobal();
  Interpreter interp;
  interp.RunInitsOnLoad = false;  // assemble only: top-level loops would hang by design
  try {
    interp.LoadSource(reinterpret_cast<const char*>(data), size);
  } catch (const ScriptError&) {
  }
  return 0;
}
