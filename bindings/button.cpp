/*
 * Binds the button methods to script method numbers and passes mouse notifications on to script
 * handlers. Each handler pops its arguments from the script stack last-pushed first and calls into
 * Button. The row table, held in place by static_asserts, fixes which number reaches which
 * handler, and button_unknown takes every other number. Construction enters the object into the
 * scene's button list and destruction takes it out, both only while gScene exists. SaveButtonMore
 * and RestoreButtonMore write and read the same five state fields in one fixed order.
 */
#include "bindings/button.h"

#include <memory>

#include "bindings/object_args.h"
#include "bindings/save_state.h"
#include "scene/scene.h"
#include "script/interpreter.h"
#include "script/stack.h"

namespace adv {

ScriptClass* ButtonObject::Methods = nullptr;

namespace {

// ---- the methods, in table order ------------------------------------------------------

// "set" and "setan".
void button_set(ButtonObject& self) {
  // Pressed was pushed last, so it comes off first; normal comes off last.
  Image* pressed = PopImageOrNullArg("button set");
  Image* hover = PopImageOrNullArg("button set");
  Image* normal = PopImageOrNullArg("button set");
  self.SetImages(normal, hover, pressed);
}

void button_enable(ButtonObject& self) {
  self.Reset();
}

void button_disable(ButtonObject& self) {
  self.Disable();
}

void button_setmouse(ButtonObject& self) {
  self.SetCursorImage(PopImageOrNullArg("button setmouse"));
}

void button_setflags(ButtonObject& self) {
  // Opaque was pushed second, so it is popped first; the declarators run left to right.
  const int opaque = PopInt(), visible = PopInt();
  self.SetFlags(visible, opaque);
}

void button_show(ButtonObject& self) {
  self.ShowButton();
}

void button_hide(ButtonObject& self) {
  self.HideButton();
}

void button_getimg(ButtonObject& self) {
  // A button with no normal image also gives "null".
  Image* n = self.Normal.Get();
  // The rectangle of "setrect" is no script image.
  PushString(n && n != &self.Area ? n->Name.CStr() : "null");
}

void button_disabled(ButtonObject& self) {
  PushInt(self.IsDisabled());
}

void button_pause(ButtonObject& self) {
  self.Pause();
}

void button_resume(ButtonObject& self) {
  self.Resume();
}

void button_setrect(ButtonObject& self) {
  const int y2 = PopInt(), x2 = PopInt(), y1 = PopInt(), x1 = PopInt();
  self.SetRect(x1, y1, x2, y2);
}

void button_setpos(ButtonObject& self) {
  const int y = PopInt(), x = PopInt();
  self.SetPos(x, y);
}

void button_setcursorpos(ButtonObject& self) {
  const int y = PopInt(), x = PopInt();
  self.CursorOffsetX = x;
  self.CursorOffsetY = y;
}

void button_unknown(int number) {
  ScriptFatal("button unknown built in method %d", number);
}

constexpr MethodRow kButtonRows[] = {BUTTON_METHODS(METHOD_ROWS)};
// Scripts store method numbers: every row keeps its place.
static_assert(sizeof kButtonRows / sizeof kButtonRows[0] == kButtonMethodCount);
// setan (4) keeps its own row even though it shares set's handler, so getimg stays 8 and
// setcursorpos stays 14.
static_assert(kButtonSetAn == 4 && kButtonGetImg == 8 && kButtonSetCursorPos == 14);
constexpr MethodSet kButtonMethods = MakeMethodSet(kButtonRows, button_unknown);

// Owns the class built by RegisterMethods; Methods only points into it.
std::unique_ptr<ScriptClass> ButtonTable;
}  // namespace

ButtonObject::ButtonObject(ScriptClass* cls, const char* name) : Button(cls) {
  Builtins = &kButtonMethods;
  SetName(name);
  // Without a scene the button joins no list, and the destructor makes the same check.
  if (gScene) gScene->AddButton(this);
}

ButtonObject::~ButtonObject() {
  if (gScene) gScene->RemoveButton(this);
}

void ButtonObject::RegisterMethods() {
  ButtonTable = BuildMethodTable("button", kButtonRows);
  Methods = ButtonTable.get();
}

void ButtonObject::FreeMethods() {
  // Methods is cleared before the table goes, so it never points at freed memory.
  Methods = nullptr;
  ButtonTable.reset();
}

void ButtonObject::Fire(int event) {
  // A button deleted by an earlier handler of the same walk runs no more script code.
  if (IsAlive() && IsEventEnabled(event)) CallMethod(kEventNames[event]);
}

void ButtonObject::OnMoveOn() {
  Fire(kEventOnMoveOn);
}
void ButtonObject::OnMoveOff() {
  Fire(kEventOnMoveOff);
}
void ButtonObject::OnClick() {
  Fire(kEventOnClick);
}
void ButtonObject::OnRel() {
  Fire(kEventOnRel);
}

void RegisterButtonType() {
  RegisterBuiltinClass<ButtonObject>("button", kKindButton);
}

// The field order here is the read order in RestoreButtonMore; a change to one must be made in
// both.
void SaveButtonMore(ScriptObject& obj, SaveBytesWriter& out) {
  auto& b = static_cast<ButtonObject&>(obj);
  out.U8(b.Shown);
  out.U8(b.Paused);
  out.I32(b.Disabled);
  out.I32(b.MustBeVisible);
  out.I32(b.MustBeOpaque);
}

bool RestoreButtonMore(ScriptObject* obj, SaveBytesReader& in) {
  const uint8_t shown = in.U8(), paused = in.U8();
  const int disabled = in.I32(), visible = in.I32(), opaque = in.I32();
  // All five fields are read before the check, so a short record leaves the button as it was.
  if (!in.Ok()) return false;
  auto* b = static_cast<ButtonObject*>(obj);
  // With no object the record is still consumed and counts as read.
  if (!b) return true;
  // The images stay the ones the button has; only their showing follows the save.
  if (shown && !b->Shown) b->ShowButton();
  if (!shown && b->Shown) b->HideButton();
  b->Paused = paused != 0;
  // Set after ShowButton or HideButton, which enable the button, so a saved disabled state is
  // kept.
  b->Disabled = disabled;
  b->SetFlags(visible, opaque);
  return true;
}

}  // namespace adv
