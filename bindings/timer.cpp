#include "bindings/timer.h"

#include "scene/scene.h"
#include "script/interpreter.h"
#include "script/stack.h"

namespace adv {

ScriptClass* TimerObject::Methods = nullptr;

namespace {
const MethodRow kTimerRows[] = {TIMER_METHODS(METHOD_ROWS)};
static_assert(sizeof kTimerRows / sizeof kTimerRows[0] == 10);
std::unique_ptr<ScriptClass> TimerTable;
}  // namespace

TimerObject::TimerObject(ScriptClass* methods, const char* name) : Timer(methods) {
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

void TimerObject::CallBuiltin(int index) {
  switch (index) {
    case kTimerDelay:
      SetDelay(PopInt());
      break;
    case kTimerIsPlaying:
      PushInt(IsPlaying() ? 1 : 0);
      break;
    case kTimerPause:
      Pause();
      break;
    case kTimerPlay:
      Play();
      break;
    case kTimerResume:
      Resume();
      break;
    case kTimerSetTick:
      SetTick(PopInt());
      break;
    case kTimerStop:
      Stop(PopInt() != 0);
      break;
    case kTimerSetCycle:
      SetCycle(PopInt());
      break;
    case kTimerGetTick:
      PushInt(TicksDone());
      break;
    case kTimerGetDelay:
      PushInt(Delay);
      break;
    default:
      ScriptFatal("timer unknown built in method %d", index);
  }
}

void RegisterTimerType() {
  RegisterBuiltinClass<TimerObject>("timer", kKindTimer);
}

}  // namespace adv
