/*
 * Script bindings for the "anima" animation class. Each anima_ function takes its arguments off
 * the script stack, last argument first, and pushes any result. kAnimaRows collects these
 * functions in an order that fixes the method numbers scripts store. AnimaObject joins the scene
 * when constructed and leaves it when destroyed. Its event hooks call script handlers only while
 * the object is alive and the event is enabled. Saves write the file name, action, frame, playing
 * flag, delay, counter and place, and a restore reads them back in that same order.
 */
#include "bindings/anima.h"

#include "bindings/save_state.h"
#include "core/files.h"
#include "core/log.h"
#include "core/save_format.h"
#include "core/string.h"
#include "scene/scene.h"
#include "script/interpreter.h"
#include "script/stack.h"
#include "script/variables.h"

namespace adv {

ScriptClass* AnimaObject::Methods = nullptr;

namespace {

// Owns the table built by RegisterMethods; AnimaObject::Methods points into it and is null before
// registration and after FreeMethods.
std::unique_ptr<ScriptClass> AnimaTable;

// An "int or text" argument: the value's own type decides.
struct ActionArg {
  bool IsNumber = false;
  int Number = 0;
  String Name;
};

// Pops one value: an int sets Number, and anything else is read as text, with a null string
// becoming an empty Name.
ActionArg PopActionArg() {
  ActionArg arg;
  RegisterVar* reg = PopToReg(0);
  if (reg->GetType() == kVarInt) {
    arg.IsNumber = true;
    arg.Number = reg->GetInt();
  } else {
    const char* text = reg->GetString();
    arg.Name = text ? text : "";
  }
  return arg;
}

String PopText() {
  const char* text = PopString();
  return String(text ? text : "");
}

void PushName(const char* name) {
  // A null name is pushed as the text "null", so scripts always receive a string.
  PushString(name ? name : "null");
}

// ---- the methods, in table order ------------------------------------------------------

void anima_nofactions(AnimaObject& self) {
  PushInt(self.NofActions());
}

void anima_actionname(AnimaObject& self) {
  PushString(self.ActionName());
}

void anima_actionnr(AnimaObject& self) {
  const ActionArg arg = PopActionArg();
  // With a text argument the action is looked up by name; with a number the current action's index
  // is pushed.
  PushInt(arg.IsNumber ? self.ActionIndex() : self.ActionIndex(arg.Name.CStr()));
}

void anima_nofframes(AnimaObject& self) {
  const ActionArg arg = PopActionArg();
  // -1 stands for the current action, any other number is an action index, and a text names the
  // action.
  if (!arg.IsNumber)
    PushInt(self.FrameCount(arg.Name.CStr()));
  else
    PushInt(arg.Number == -1 ? self.FrameCount() : self.FrameCount(arg.Number));
}

void anima_framename(AnimaObject& self) {
  PushString(self.FrameName());
}

void anima_framenr(AnimaObject& self) {
  PushInt(self.FrameNr());
}

void anima_isplaying(AnimaObject& self) {
  const ActionArg arg = PopActionArg();
  if (!arg.IsNumber)
    PushInt(self.IsPlaying(arg.Name.CStr()));
  else
    PushInt(arg.Number == -1 ? self.IsPlaying() : self.IsPlaying(arg.Number));
}

void anima_play(AnimaObject& self) {
  const ActionArg arg = PopActionArg();
  if (arg.IsNumber)
    self.Play(arg.Number);
  else
    self.Play(arg.Name.CStr());
}

void anima_setdelay(AnimaObject& self) {
  self.SetDelay(PopInt());
}

void anima_setframe(AnimaObject& self) {
  // The frame comes off the stack first because it is the last argument, as in setframe(action,
  // frame).
  const int frame = PopInt();
  const ActionArg arg = PopActionArg();
  if (!arg.IsNumber)
    self.SetFrame(arg.Name.CStr(), frame);
  else if (arg.Number == -1)
    self.SetFrame(frame);
  else
    self.SetFrame(arg.Number, frame);
}

void anima_stop(AnimaObject& self) {
  // A nonzero argument asks Stop to notify; zero stops it silently.
  self.Stop(PopInt() != 0 ? StopNotice::kNotify : StopNotice::kSilent);
}

void anima_getposx(AnimaObject& self) {
  PushInt(self.GetRawX());
}

void anima_getposy(AnimaObject& self) {
  PushInt(self.GetRawY());
}

void anima_getdelay(AnimaObject& self) {
  PushInt(self.Delay);
}

void anima_copy(AnimaObject& self) {
  const String name = PopText();
  // The argument names a script variable; only an Animation is copied, and anything else leaves
  // this one unchanged and logs a warning.
  ScriptObject* obj = GetVar(name.CStr());
  if (auto* src = dynamic_cast<Animation*>(obj))
    self.Copy(src);
  else
    Warn("animation copy: %s is not an animation", name.CStr());
}

void anima_pause(AnimaObject& self) {
  self.Pause();
}

void anima_resume(AnimaObject& self) {
  self.Resume();
}

void anima_nameofaction(AnimaObject& self) {
  PushName(self.NameOfAction(PopInt()));
}

void anima_withincut(AnimaObject& self) {
  // y is popped before x because x was pushed first.
  const int y = PopInt(), x = PopInt();
  PushInt(self.IsInClip(x, y) ? 1 : 0);
}

void anima_load(AnimaObject& self) {
  const String path = PopText();
  // FileOk is true only for LoadResult::Loaded; on failure the file name is cleared, so a later
  // save stores an empty name and a restore does not reload.
  self.FileOk = self.Load(path.CStr()) == LoadResult::Loaded;
  self.SetFileName(self.FileOk ? path.CStr() : "");
}

void anima_loadbank(AnimaObject& self) {
  const String path = PopText();
  self.LoadBank(path.CStr());
  self.FileOk = self.Bank() != nullptr;
}

void anima_getpos(AnimaObject& self) {
  PushInt(self.GetRawX());
  PushInt(self.GetRawY());
}

void anima_nameofframe(AnimaObject& self) {
  const int frame = PopInt();
  const ActionArg arg = PopActionArg();
  PushName(arg.IsNumber ? self.NameOfFrame(arg.Number, frame)
                        : self.NameOfFrame(arg.Name.CStr(), frame));
}

void anima_nrofframe(AnimaObject& self) {
  const String frame = PopText();
  const ActionArg arg = PopActionArg();
  PushInt(arg.IsNumber ? self.FrameIndex(arg.Number, frame.CStr())
                       : self.FrameIndex(arg.Name.CStr(), frame.CStr()));
}

void anima_subload(AnimaObject& self) {
  const String path = PopText();
  // A description that cannot be read adds nothing.
  self.FileOk = FileExists(path.CStr());
  self.SubLoad(path.CStr());
}

// An unknown number is written and the script goes on.
void anima_unknown(int number) {
  EngineMessage("\nanimation unknown built in method %d", number);
}

constexpr MethodRow kAnimaRows[] = {ANIMA_METHODS(METHOD_ROWS, ANIMA_IMAGE_ROW)};
// Scripts store method numbers: every row keeps its place, new ones go at the end.
static_assert(sizeof kAnimaRows / sizeof kAnimaRows[0] == 51);
static_assert(kAnimaNofActions == 0 && kAnimaCopy == 26 && kAnimaGetPos == 40 &&
              kAnimaSubLoad == 49 && kAnimaFileOk == 50);
constexpr MethodSet kAnimaMethods = MakeMethodSet(kAnimaRows, anima_unknown);

}  // namespace

AnimaObject::AnimaObject(ScriptClass* methods, const char* name) : Animation(methods) {
  Builtins = &kAnimaMethods;
  // Scene membership is conditional on gScene, and the destructor removes the object under the
  // same condition.
  if (gScene) gScene->AddImage(this);
  SetName(name);
}

AnimaObject::~AnimaObject() {
  if (gScene) gScene->RemoveImage(this);
}

void AnimaObject::RegisterMethods() {
  AnimaTable = BuildMethodTable("anima", kAnimaRows);
  Methods = AnimaTable.get();
}

void AnimaObject::FreeMethods() {
  Methods = nullptr;
  AnimaTable.reset();
}

// A deleted animation that still waits for destruction runs no more script code.
void AnimaObject::OnStart() {
  if (IsAlive() && IsEventEnabled(kEventOnStart)) CallMethod("onstart");
}

void AnimaObject::OnFinish() {
  if (IsAlive() && IsEventEnabled(kEventOnFinish)) CallMethod("onfinish");
}

void AnimaObject::OnEndFrame() {
  if (IsAlive() && IsEventEnabled(kEventOnEndFrame)) CallMethod("onendframe");
}

void AnimaObject::OnSetFrame() {
  if (!IsAlive()) return;
  if (AnimationAction* action = GetAction()) {
    // The current frame's sound names a script variable; if it exists, its "play" method runs.
    if (const char* name = action->CurrentSound()) {
      // The name is copied: the handler may change this action's sounds.
      const String sound(name);
      if (ScriptObject* obj = LookupVar(sound.CStr())) obj->CallMethod("play");
    }
  }
  // Alive is checked again because the sound's play handler may have deleted this animation.
  if (IsAlive() && IsEventEnabled(kEventOnSetFrame)) CallMethod("onsetframe");
}

void RegisterAnimaType() {
  RegisterBuiltinClass<AnimaObject>("anima", kKindAnima);
}

// ---- saves: the description file, the action, the frame, playing, and the place --------------

void SaveAnimaValues(ScriptObject& obj, SaveBytesWriter& out) {
  auto& a = static_cast<AnimaObject&>(obj);
  out.Str(a.GetFileName().CStr());
  out.I32(a.CurrentAction);
  out.I32(a.FrameNr());
  out.U8(a.Playing ? 1 : 0);
  out.I32(a.Delay);
  out.I32(a.DelayCounter);
  SaveImagePlace(a, out);
}

bool RestoreAnimaValues(ScriptObject* obj, SaveBytesReader& in) {
  auto* a = static_cast<AnimaObject*>(obj);
  const std::string file = in.Str();
  const int action = in.I32(), frame = in.I32();
  const uint8_t playing = in.U8();
  const int delay = in.I32(), counter = in.I32();
  // All fields are read before the check; a failed read or a playing byte other than 0 or 1
  // rejects the whole record, and with a null object the values are read and checked but not
  // applied.
  if (!in.Ok() || playing > 1) return false;
  if (a) {
    // Reloads only when the saved file differs from the current one or nothing is loaded: saved
    // "a" against current "a" with 3 actions keeps what is loaded, and with 0 actions loads again.
    if (!file.empty() && (file != a->GetFileName().CStr() || a->NofActions() == 0)) {
      a->Load(file.c_str());
      a->SetFileName(file.c_str());
    }
    // SetFrame with both numbers restores the action and the frame in one call, before the playing
    // state and timing are set.
    a->SetFrame(action, frame);
    a->Playing = playing != 0;
    a->Delay = delay;
    a->DelayCounter = counter;
  }
  return RestoreImagePlace(a, in);
}

}  // namespace adv
