// Runs whole scripts: assembly, the top-level code, and every game it names, played headless
// ("init", then "exit", then the game named next). A fatal error is the defined answer to bad
// input, and so is the end of the step budget, which stops a script that loops for ever; both
// arrive here as the ScriptError that the program's top level would end with. Anything else (a
// crash, a sanitizer report, a hang) is a finding.
//
// The variable types' "load" and "save" write to whatever path a script names ("load" writes
// its default when the file is missing), so they are taken out of the tables first.
#include <cstddef>
#include <cstdint>

#include "bindings/gameapi.h"
#include "core/log.h"
#include "core/string.h"
#include "script/interpreter.h"
#include "script/run_frames.h"

using namespace adv;

namespace {
void WithoutFiles(ScriptClass* table) {
  if (!table) return;
  for (const char* name : {"load", "save"})
    if (auto* node = table->Methods.Find(name)) node->Value = kMethodNone;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetWarningsQuiet(true);
  String::SetLengthLimit(1 << 20);  // a doubling string ends here, not at the memory limit
  RegisterGameApiGlobal();
  {
    Interpreter interp;
    WithoutFiles(IntVar::Methods);
    WithoutFiles(RealVar::Methods);
    WithoutFiles(StringVar::Methods);
    gRunBudget = 20000;
    try {
      interp.LoadSource(reinterpret_cast<const char*>(data), size);
      interp.PlayGames();
    } catch (const ScriptError&) {
    }
    gRunBudget = -1;
  }
  return 0;
}
