#include "bindings/snd.h"

#include <memory>

#include "scene/scene.h"
#include "script/interpreter.h"
#include "script/stack.h"

namespace adv {

ScriptClass* SndObject::Methods = nullptr;

namespace {
const MethodRow kSndRows[] = {SND_METHODS(METHOD_ROWS)};
std::unique_ptr<ScriptClass> SndTable;
}  // namespace

SndObject::SndObject(ScriptClass* cls, const char* name) : Sound(cls) {
  SetName(name);
  if (gScene) gScene->AddSound(this);
}

SndObject::~SndObject() {
  if (gScene) gScene->RemoveSound(this);
}

void SndObject::RegisterMethods() {
  SndTable = BuildMethodTable("snd", kSndRows);
  Methods = SndTable.get();
}

void SndObject::FreeMethods() {
  Methods = nullptr;
  SndTable.reset();
}

void SndObject::OnStart() {
  // A deleted sound that is still waiting for destruction runs no more script code.
  if (IsAlive() && IsEventEnabled(kEventOnStart)) CallMethod("onstart");
}

void SndObject::OnFinish() {
  if (IsAlive() && IsEventEnabled(kEventOnFinish)) CallMethod("onfinish");
}

void SndObject::CallBuiltin(int index) {
  switch (index) {
    case kSndLoad: {
      const String path(PopString());
      Load(path.CStr());
      if (LoadNow && !Chunk) ScriptWarning("sound %s failed to load", path.CStr());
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
      ScriptFatal("sound unknown built in method %d", index);
  }
}

void RegisterSndType() {
  RegisterBuiltinClass<SndObject>("snd", kKindSnd);
}

}  // namespace adv
