#include "bindings/snd.h"

#include <memory>

#include "core/files.h"
#include "scene/scene.h"
#include "script/interpreter.h"
#include "script/stack.h"

namespace adv {

ScriptClass* SndObject::Methods = nullptr;

namespace {

// ---- the methods, in table order ------------------------------------------------------

void snd_load(SndObject& self) {
  const String path(PopString());
  // A sample that fails to load has had its warning from the sound itself.
  self.Load(path.CStr());
  self.FileOk = self.LoadNow ? self.Chunk != nullptr : FileExists(path.CStr());
}

void snd_play(SndObject& self) {
  self.Play(0);
}

void snd_stop(SndObject& self) {
  self.Stop(PopInt());
}

void snd_isplaying(SndObject& self) {
  PushInt(self.IsPlaying() ? 1 : 0);
}

void snd_pause(SndObject& self) {
  self.Pause();
}

void snd_resume(SndObject& self) {
  self.Resume();
}

void snd_loop(SndObject& self) {
  self.Loop();
}

void snd_playif(SndObject& self) {
  self.PlayIf();
}

void snd_setvol(SndObject& self) {
  self.SetVol(PopInt());
}

void snd_setstartstopflag(SndObject& self) {
  const int freeOnStop = PopInt();
  const int loadNow = PopInt();
  self.SetLoadMode(loadNow, freeOnStop);
}

void snd_playloop(SndObject& self) {
  self.Play(-1);
}

void snd_getvol(SndObject& self) {
  PushInt(self.Volume);
}

void snd_unknown(int number) {
  ScriptFatal("sound unknown built in method %d", number);
}

constexpr MethodRow kSndRows[] = {SND_METHODS(METHOD_ROWS)};
// Scripts store method numbers: every row keeps its place, new ones go at the end.
static_assert(kSndGetVol == 11 && kSndFileOk == 12);
constexpr MethodSet kSndMethods = MakeMethodSet(kSndRows, snd_unknown);

std::unique_ptr<ScriptClass> SndTable;
}  // namespace

SndObject::SndObject(ScriptClass* cls, const char* name) : Sound(cls) {
  Builtins = &kSndMethods;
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

void RegisterSndType() {
  RegisterBuiltinClass<SndObject>("snd", kKindSnd);
}

}  // namespace adv
