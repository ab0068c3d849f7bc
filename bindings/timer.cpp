#include "bindings/timer.h"

#include "scene/scene.h"
#include "script/interpreter.h"
#include "script/stack.h"

namespace adv {

ScriptClass* TimerObject::Methods = nullptr;

namespace {

// ---- the methods, in table order ------------------------------------------------------

void timer_delay(TimerObject& self) {
  self.SetDelay(PopInt());
}

void timer_isplaying(TimerObject& self) {
  PushInt(self.IsPlaying() ? 1 : 0);
}

void timer_pause(TimerObject& self) {
  self.Pause();
}

void timer_play(TimerObject& self) {
  self.Play();
}

void timer_resume(TimerObject& self) {
  self.Resume();
}

void timer_settick(TimerObject& self) {
  self.SetTick(PopInt());
}

void timer_stop(TimerObject& self) {
  self.Stop(PopInt() != 0 ? StopNotice::kNotify : StopNotice::kSilent);
}

void timer_setcycle(TimerObject& self) {
  self.SetCycle(PopInt());
}

void timer_gettick(TimerObject& self) {
  PushInt(self.TicksDone());
}

void timer_getdelay(TimerObject& self) {
  PushInt(self.Delay);
}

void timer_unknown(int number) {
  ScriptFatal("timer unknown built in method %d", number);
}

constexpr MethodRow kTimerRows[] = {TIMER_METHODS(METHOD_ROWS)};
// Scripts store method numbers: every row keeps its place.
static_assert(sizeof kTimerRows / sizeof kTimerRows[0] == 10);
constexpr MethodSet kTimerMethods = MakeMethodSet(kTimerRows, timer_unknown);

std::unique_ptr<ScriptClass> TimerTable;
}  // namespace

TimerObject::TimerObject(ScriptClass* methods, const char* name) : Timer(methods) {
  Builtins = &kTimerMethods;
  if (gScene) gScene->AddTimer(this);
  SetName(name);
}

TimerObject::~TimerObject() {
  if (gScene) gScene->RemoveTimer(this);
}

void TimerObject::RegisterMethods() {
  TimerTable = BuildMethodTable("timer", kTimerRows);
  Methods = TimerTable.get();
}

void TimerObject::FreeMethods() {
  Methods = nullptr;
  TimerTable.reset();
}

// A deleted timer that still waits for destruction runs no more script code.
void TimerObject::OnStart() {
  if (IsAlive() && IsEventEnabled(kEventOnStart)) CallMethod("onstart");
}

void TimerObject::OnFinish() {
  if (IsAlive() && IsEventEnabled(kEventOnFinish)) CallMethod("onfinish");
}

void TimerObject::OnTick() {
  if (IsAlive() && IsEventEnabled(kEventOnTick)) CallMethod("ontick");
}

void RegisterTimerType() {
  RegisterBuiltinClass<TimerObject>("timer", kKindTimer);
}

}  // namespace adv
