/*
 * Publishes the scene timer to scripts: each handler pops its arguments from the script stack and
 * calls Timer, or pushes a result back. The constructor installs the built-in method set and
 * enters the timer in the scene's list, and the destructor takes it out again; the three On*
 * overrides turn Timer's notifications into script calls only while the object is alive and the
 * event is enabled. RegisterMethods builds the one shared table and FreeMethods drops it. Saves
 * keep the settings plus the time elapsed since LastTime, and restoring rebuilds LastTime against
 * the current clock, so a running timer keeps the time it had left.
 */
#include "bindings/timer.h"

#include "bindings/save_state.h"
#include "core/save_format.h"
#include "platform/clock.h"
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
  // Any non-zero argument counts as notify, so stop 5 behaves like stop 1.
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
  // Reached for a method number with no row in kTimerRows; it stops the script.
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
  // With no scene the timer is in no list, and the destructor's matching check skips the removal.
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
  // Cleared before the table is destroyed, so Methods never points at a freed table.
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

// ---- saves: the settings and the time left of a running timer ---------------------------------

void SaveTimerValues(ScriptObject& obj, SaveBytesWriter& out) {
  auto& t = static_cast<TimerObject&>(obj);
  out.I32(t.Delay);
  out.U8(t.Playing ? 1 : 0);
  out.I32(t.Ticks);
  out.I32(t.TicksLeft);
  out.I32(t.Cycle);
  out.I32(t.CycleLeft);
  // The elapsed time rather than LastTime itself is stored, because the clock restarts between
  // runs: LastTime 1000 saved at 1250 stores 250, and a restore at clock 5000 sets LastTime to
  // 4750. Unsigned subtraction keeps this right across a clock wrap.
  out.U32(t.Playing ? EngineTicks() - t.LastTime : 0);
}

bool RestoreTimerValues(ScriptObject* obj, SaveBytesReader& in) {
  const int delay = in.I32();
  const uint8_t playing = in.U8();
  const int ticks = in.I32(), left = in.I32(), cycle = in.I32(), cycleLeft = in.I32();
  const uint32_t elapsed = in.U32();
  // Everything is read first and checked as a whole; on a short read or a playing byte other than
  // 0 or 1, nothing in the timer changes.
  if (!in.Ok() || playing > 1) return false;
  // With a null object the save data is only checked, not applied.
  if (auto* t = static_cast<TimerObject*>(obj)) {
    t->Delay = delay;
    t->Playing = playing != 0;
    t->Ticks = ticks;
    t->TicksLeft = left;
    t->Cycle = cycle;
    t->CycleLeft = cycleLeft;
    t->LastTime = EngineTicks() - elapsed;
  }
  return true;
}

}  // namespace adv
