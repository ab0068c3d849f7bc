#include "bindings/anima.h"

#include "core/log.h"
#include "core/string.h"
#include "scene/scene.h"
#include "script/interpreter.h"
#include "script/stack.h"
#include "script/variables.h"

namespace adv {

ScriptClass* AnimaObject::Methods = nullptr;

namespace {

const MethodRow kAnimaRows[] = {ANIMA_METHODS(METHOD_ROWS)};
static_assert(sizeof kAnimaRows / sizeof kAnimaRows[0] == 50);
static_assert(kAnimaNofActions == 0 && kAnimaCopy == 26 && kAnimaGetPos == 40 &&
              kAnimaSubLoad == 49);

std::unique_ptr<ScriptClass> AnimaTable;

// An "int or text" argument: the value's own type decides.
struct ActionArg {
  bool IsNumber = false;
  int Number = 0;
  String Name;
};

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
  PushString(name ? name : "null");
}

}  // namespace

AnimaObject::AnimaObject(ScriptClass* methods, const char* name) : Animation(methods) {
  if (TheScene) TheScene->AddImage(this);
  SetName(name);
}

AnimaObject::~AnimaObject() {
  if (TheScene) TheScene->RemoveImage(this);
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
  if (AnimationAction* action = GetAction()) action->PlayFrameSound(&LookupVar);
  if (IsAlive() && IsEventEnabled(kEventOnSetFrame)) CallMethod("onsetframe");
}

void AnimaObject::CallBuiltin(int index) {
  switch (index) {
    case kAnimaNofActions:
      PushInt(NofActions());
      break;
    case kAnimaActionName:
      PushString(ActionName());
      break;
    case kAnimaActionNr: {
      const ActionArg arg = PopActionArg();
      PushInt(arg.IsNumber ? ActionNr() : ActionNr(arg.Name.CStr()));
      break;
    }
    case kAnimaNofFrames: {
      const ActionArg arg = PopActionArg();
      if (!arg.IsNumber)
        PushInt(NofFrames(arg.Name.CStr()));
      else
        PushInt(arg.Number == -1 ? NofFrames() : NofFrames(arg.Number));
      break;
    }
    case kAnimaFrameName:
      PushString(FrameName());
      break;
    case kAnimaFrameNr:
      PushInt(FrameNr());
      break;
    case kAnimaIsPlaying: {
      const ActionArg arg = PopActionArg();
      if (!arg.IsNumber)
        PushInt(IsPlaying(arg.Name.CStr()));
      else
        PushInt(arg.Number == -1 ? IsPlaying() : IsPlaying(arg.Number));
      break;
    }
    case kAnimaLodX:
      PushInt(GetLodX());
      break;
    case kAnimaLodY:
      PushInt(GetLodY());
      break;
    case kAnimaPlay: {
      const ActionArg arg = PopActionArg();
      if (arg.IsNumber)
        Play(arg.Number);
      else
        Play(arg.Name.CStr());
      break;
    }
    case kAnimaSetDelay:
      SetDelay(PopInt());
      break;
    case kAnimaSetFrame: {
      const int frame = PopInt();
      const ActionArg arg = PopActionArg();
      if (!arg.IsNumber)
        SetFrame(arg.Name.CStr(), frame);
      else if (arg.Number == -1)
        SetFrame(frame);
      else
        SetFrame(arg.Number, frame);
      break;
    }
    case kAnimaStop:
      Stop(PopInt() != 0);
      break;
    case kAnimaSetPos: {
      const int y = PopInt(), x = PopInt();
      SetPos(x, y);
      break;
    }
    case kAnimaGetPx:
      PushInt(GetPx());
      break;
    case kAnimaGetPy:
      PushInt(GetPy());
      break;
    case kAnimaGetCx:
      PushInt(GetCx());
      break;
    case kAnimaGetCy:
      PushInt(GetCy());
      break;
    case kAnimaGetEx:
      PushInt(GetEx());
      break;
    case kAnimaGetEy:
      PushInt(GetEy());
      break;
    case kAnimaGetPosX:
      PushInt(GetRawX());
      break;
    case kAnimaGetPosY:
      PushInt(GetRawY());
      break;
    case kAnimaSetZ:
      SetZ(PopInt());
      break;
    case kAnimaGetZ:
      PushInt(GetZ());
      break;
    case kAnimaGetDelay:
      PushInt(Delay);
      break;
    case kAnimaIsIn: {
      const int opaque = PopInt(), visible = PopInt();
      const int y = PopInt(), x = PopInt();
      PushInt(IsIn(x, y, visible != 0, opaque != 0) ? 1 : 0);
      break;
    }
    case kAnimaCopy: {
      const String name = PopText();
      ScriptObject* obj = GetVar(name.CStr());
      if (auto* src = dynamic_cast<Animation*>(obj))
        Copy(src);
      else
        EngineMessage("\nanimation copy: %s is not an animation", name.CStr());
      break;
    }
    case kAnimaMove: {
      const int dy = PopInt(), dx = PopInt();
      Move(dx, dy);
      break;
    }
    case kAnimaGetW:
      PushInt(GetW());
      break;
    case kAnimaGetH:
      PushInt(GetH());
      break;
    case kAnimaHide:
      Hide();
      break;
    case kAnimaShow:
      Show();
      break;
    case kAnimaClip: {
      const int y2 = PopInt(), x2 = PopInt(), y1 = PopInt(), x1 = PopInt();
      SetClip(x1, y1, x2, y2);
      break;
    }
    case kAnimaPause:
      Pause();
      break;
    case kAnimaResume:
      Resume();
      break;
    case kAnimaNameOfAction:
      PushName(NameOfAction(PopInt()));
      break;
    case kAnimaIsVisible:
      PushInt(IsVisible());
      break;
    case kAnimaWithinCut: {
      const int y = PopInt(), x = PopInt();
      PushInt(IsInClip(x, y) ? 1 : 0);
      break;
    }
    case kAnimaLoad: {
      const String path = PopText();
      Load(path.CStr());
      break;
    }
    case kAnimaLoadBank: {
      const String path = PopText();
      LoadBank(path.CStr());
      break;
    }
    case kAnimaGetPos:
      PushInt(GetRawX());
      PushInt(GetRawY());
      break;
    case kAnimaPaint: {
      const int mode = PopInt(), a = PopInt(), b = PopInt(), g = PopInt(), r = PopInt();
      Paint(r, g, b, a, mode);
      break;
    }
    case kAnimaGetRGBA: {
      const int y = PopInt(), x = PopInt();
      int r = 0, g = 0, b = 0, a = 0;
      GetRGBA(x, y, &r, &g, &b, &a);
      PushInt(r);
      PushInt(g);
      PushInt(b);
      PushInt(a);
      break;
    }
    case kAnimaGetRGB: {
      const int y = PopInt(), x = PopInt();
      int r = 0, g = 0, b = 0;
      GetRGB(x, y, &r, &g, &b);
      PushInt(r);
      PushInt(g);
      PushInt(b);
      break;
    }
    case kAnimaNameOfFrame: {
      const int frame = PopInt();
      const ActionArg arg = PopActionArg();
      PushName(arg.IsNumber ? NameOfFrame(arg.Number, frame) : NameOfFrame(arg.Name.CStr(), frame));
      break;
    }
    case kAnimaNrOfFrame: {
      const String frame = PopText();
      const ActionArg arg = PopActionArg();
      PushInt(arg.IsNumber ? NrOfFrame(arg.Number, frame.CStr())
                           : NrOfFrame(arg.Name.CStr(), frame.CStr()));
      break;
    }
    case kAnimaPutRGBA: {
      const int a = PopInt(), b = PopInt(), g = PopInt(), r = PopInt();
      const int y = PopInt(), x = PopInt();
      PutRGBA(x, y, r, g, b, a);
      break;
    }
    case kAnimaPutRGB: {
      const int b = PopInt(), g = PopInt(), r = PopInt();
      const int y = PopInt(), x = PopInt();
      PutRGB(x, y, r, g, b);
      break;
    }
    case kAnimaEqual: {
      const String name = PopText();
      auto* other = dynamic_cast<Image*>(GetVar(name.CStr()));
      if (!other) EngineMessage("\nanimation equal: %s is not an image", name.CStr());
      PushInt(other && Equal(other) ? 1 : 0);
      break;
    }
    case kAnimaSubLoad: {
      const String path = PopText();
      SubLoad(path.CStr());
      break;
    }
    default:
      EngineMessage("\nanimation unknown built in method %d", index);
  }
}

void RegisterAnimaType() {
  RegisterBuiltinClass<AnimaObject>("anima", kKindAnima);
}

}  // namespace adv
