/*
 * Binds the script class "snd" to a sound. Each instance adds itself to the scene when built and
 * removes itself when destroyed, and its start and finish events run the script methods "onstart"
 * and "onfinish". CallBuiltin maps each built-in method index to a sound call, popping arguments
 * from the script stack and pushing results onto it. Methods points into the table that
 * RegisterMethods builds, so RegisterMethods must run before instances look it up.
 */
#include "scene/asmdzwieki.h"

#include <memory>

#include "scene/scene.h"
#include "script/asminterpreter.h"
#include "script/asmstack.h"

asmClass* asmClassDzwieki::Methods = nullptr;

namespace {
const asmMethodRow kSndRows[] = {ASM_SND_METHODS(ASM_METHOD_ROWS)};
std::unique_ptr<asmClass> SndTable;
}  // namespace

asmClassDzwieki::asmClassDzwieki(asmClass* cls, const char* name) : Dzwieki(cls) {
  SetName(name);
  if (TheScene) TheScene->AddSound(this);
}

asmClassDzwieki::~asmClassDzwieki() {
  if (TheScene) TheScene->RemoveSound(this);
}

void asmClassDzwieki::RegisterMethods() {
  SndTable = asmBuildMethodTable("snd", kSndRows);
  // Methods only borrows the pointer; SndTable owns the table, and FreeMethods clears Methods
  // before it frees the table.
  Methods = SndTable.get();
}

void asmClassDzwieki::FreeMethods() {
  Methods = nullptr;
  SndTable.reset();
}

void asmClassDzwieki::OnStart() {
  // A deleted sound that is still waiting for destruction runs no more script code.
  if (IsAlive() && IsEventEnabled(kEventOnStart)) CallMethod("onstart");
}

void asmClassDzwieki::OnFinish() {
  // The same alive check as OnStart, so a deleted sound's finish reaches no script either.
  if (IsAlive() && IsEventEnabled(kEventOnFinish)) CallMethod("onfinish");
}

void asmClassDzwieki::CallBuiltin(int index) {
  switch (index) {
    case kSndLoad: {
      const ddString path(PopString());
      Load(path.CStr());
      break;
    }
    case kSndPlay:
      Play(0);
      break;
    case kSndStop:
      Stop(PopInt());
      break;
    case kSndIsPlaying:
      PushInt(IsPlaying());
      break;
    case kSndPause:
      Pause();
      break;
    case kSndResume:
      Resume();
      break;
    case kSndLoop:
      Loop();
      break;
    case kSndPlayIf:
      PlayIf();
      break;
    case kSndSetVol:
      SetVol(PopInt());
      break;
    case kSndSetStartStopFlag: {
      // Arguments come off the stack in reverse: the script pushes loadNow first, so freeOnStop is
      // popped first.
      const int freeOnStop = PopInt();
      const int loadNow = PopInt();
      SetLoadMode(loadNow, freeOnStop);
      break;
    }
    case kSndPlayLoop:
      Play(-1);
      break;
    case kSndGetVol:
      PushInt(Volume);
      break;
    default:
      // Any index outside the snd method rows ends the script with a fatal error.
      ScriptFatal("sound unknown built in method %d", index);
  }
}

void asmRegisterSndType() { asmRegisterBuiltinClass<asmClassDzwieki>("snd", kKindSnd); }
