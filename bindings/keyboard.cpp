/*
 * Implements the built-in global "keyboard". Each handler pops its arguments from the script
 * stack, asks the platform input layer, and pushes an int or a one-character text. Scripts name
 * keys as text, and the constructor resolves those names through a trie it fills from three
 * sources: single characters, the named-key table and the function keys F1 to F12. pause and
 * resume only flip a flag on the running Game. RegisterKeyboardGlobal hands the interpreter the
 * table builder, the table releaser and a factory. The factory reads Methods at the moment it is
 * called, and that value is null before RegisterMethods and after FreeMethods.
 */
#include "bindings/keyboard.h"

#include <cstdio>
#include <memory>

#include "core/log.h"
#include "loop/game.h"
#include "object/method_table.h"
#include "platform/input.h"
#include "script/interpreter.h"
#include "script/stack.h"

namespace adv {

// Row layout: constant, name, second name, handler, doc (arguments in push order). A row's
// position is its method number, from iskey at 0 to keypressed at 11, so moving or inserting a row
// renumbers every method after it.
#define KEYBOARD_METHODS(X)                                                                      \
  X(kKeyIsKey, "iskey", "", keyboard_iskey, "name: push 1 if the current key press is that key") \
  X(kKeyIsKeyDown, "iskeydown", "", keyboard_iskeydown,                                          \
    "name, or the int -1 for any key: push 1 if held down now")                                  \
  X(kKeyAutoRepeat, "autorepeat", "", keyboard_autorepeat, "on: key repeat 500/30 ms, or off")   \
  X(kKeyPause, "pause", "", keyboard_pause, "mark the game's keys paused")                       \
  X(kKeyResume, "resume", "", keyboard_resume, "clear the game's keys-paused mark")              \
  X(kKeyGetKey, "getkey", "", keyboard_getkey, "push the last typed character as a text")        \
  X(kKeySetAutoRepeat, "setautorepeat", "", keyboard_setautorepeat,                              \
    "delay, interval: key repeat in ms")                                                         \
  X(kKeyIsAlpha, "isalpha", "", keyboard_isalpha,                                                \
    "push 1 if the last typed character is a letter")                                            \
  X(kKeyIsDigit, "isdigit", "", keyboard_isdigit, "push 1 if it is a digit")                     \
  X(kKeyIsAlnum, "isalnum", "", keyboard_isalnum, "push 1 if it is a letter or a digit")         \
  X(kKeyGetKeyState, "getkeystate", "", keyboard_getkeystate, "refresh the key-state snapshot")  \
  X(kKeyKeyPressed, "keypressed", "", keyboard_keypressed,                                       \
    "name: push 1 if the key is down in the snapshot")

enum KeyboardMethod { KEYBOARD_METHODS(METHOD_ENUM) kKeyboardMethodCount };

// Points into KeyboardTable, which owns the table; the two are set together and cleared together.
ScriptClass* KeyboardObject::Methods = nullptr;

namespace {

std::unique_ptr<ScriptClass> KeyboardTable;

// Null when there is no interpreter or its game is not a Game, and then pause and resume do
// nothing.
Game* RunningGame() {
  return gInterpreter ? dynamic_cast<Game*>(gInterpreter->Game) : nullptr;
}

// Plain ASCII ranges only. Any other character code, whatever GetLastChar returns, counts as
// neither a letter nor a digit.
bool IsLetter(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(int c) {
  return c >= '0' && c <= '9';
}

// ---- the methods, in table order ------------------------------------------------------

void keyboard_iskey(KeyboardObject& self) {
  String name = PopString();
  int sym = self.KeySym(name.CStr());
  // An unknown name makes KeySym give -1, and then 0 is pushed without asking the input layer at
  // all.
  PushInt(sym >= 0 && IsKeyPressed(sym) ? 1 : 0);
}

void keyboard_iskeydown(KeyboardObject& self) {
  RegisterVar* arg = PopToReg(0);
  // Only an int-typed -1 means "any key", answered from gKeyIsDown. Every other argument is read
  // as a key name.
  if (arg->GetType() == kVarInt && arg->GetInt() == -1) {
    PushInt(gKeyIsDown ? 1 : 0);
    return;
  }
  String name = arg->GetString();
  int sym = self.KeySym(name.CStr());
  PushInt(sym >= 0 && IsKeyDownNow(sym) ? 1 : 0);
}

void keyboard_autorepeat(KeyboardObject&) {
  // "On" means a 500 ms delay with a 30 ms interval. "Off" passes 0, 0 for both.
  if (PopInt())
    SetKeyRepeat(500, 30);
  else
    SetKeyRepeat(0, 0);
}

void keyboard_pause(KeyboardObject&) {
  if (Game* game = RunningGame()) game->KeysPaused = true;
}

void keyboard_resume(KeyboardObject&) {
  if (Game* game = RunningGame()) game->KeysPaused = false;
}

void keyboard_getkey(KeyboardObject& self) {
  // Keeps only the low 7 bits of the character: 233 & 127 gives 105, which is 'i'. The text lives
  // in the object's two-byte KeyChar buffer, and the byte after the character ends it.
  self.KeyChar[0] = static_cast<char>(GetLastChar() & 127);
  self.KeyChar[1] = 0;
  PushString(self.KeyChar);
}

void keyboard_setautorepeat(KeyboardObject&) {
  // The interval is popped first because the script pushes the delay first and the interval last.
  int interval = PopInt();
  int delay = PopInt();
  SetKeyRepeat(delay, interval);
}

void keyboard_isalpha(KeyboardObject&) {
  PushInt(IsLetter(GetLastChar()) ? 1 : 0);
}

void keyboard_isdigit(KeyboardObject&) {
  PushInt(IsDigit(GetLastChar()) ? 1 : 0);
}

void keyboard_isalnum(KeyboardObject&) {
  PushInt(IsLetter(GetLastChar()) || IsDigit(GetLastChar()) ? 1 : 0);
}

void keyboard_getkeystate(KeyboardObject&) {
  // Per its row, this refreshes the snapshot that keypressed reads through KeyStateOf.
  PumpKeys();
}

void keyboard_keypressed(KeyboardObject& self) {
  String name = PopString();
  int sym = self.KeySym(name.CStr());
  PushInt(sym >= 0 && KeyStateOf(sym) ? 1 : 0);
}

void keyboard_unknown(int number) {
  // Unlike the img and menu tables, an unknown number here only prints a message and lets the
  // script go on.
  EngineMessage("\nkeyboard unknown built in method %d", number);
}

constexpr MethodRow kKeyboardRows[] = {KEYBOARD_METHODS(METHOD_ROWS)};
// Numbers with no row in kKeyboardRows fall to keyboard_unknown.
constexpr MethodSet kKeyboardMethods = MakeMethodSet(kKeyboardRows, keyboard_unknown);
}  // namespace

namespace {

struct KeyName {
  const char* Name;
  int Sym;
};

// Names that are more than one character. "plus" and "minus" give the same symbols as the
// single-character names "+" and "-".
const KeyName kNamedKeys[] = {
    {"space", 32},     {"enter", 13},    {"escape", 27},  {"delete", 127},  {"backspace", 8},
    {"tab", 9},        {"up", 273},      {"down", 274},   {"left", 276},    {"right", 275},
    {"plus", 43},      {"minus", 45},    {"lctrl", 306},  {"rctrl", 305},   {"lalt", 308},
    {"ralt", 307},     {"kp.", 266},     {"kp/", 267},    {"kp*", 268},     {"kp+", 270},
    {"kp-", 269},      {"lshift", 304},  {"rshift", 303}, {"kpenter", 271}, {"kp=", 272},
    {"insert", 277},   {"home", 278},    {"end", 279},    {"pgup", 280},    {"pgdown", 281},
    {"capslock", 301}, {"numlock", 300},
};

// Keys named by their own character.
const char kCharKeys[] = "abcdefghijklmnopqrstuvwxyz0123456789!\"#$'()*+,-./:;<=>?@[\\]^_`";

}  // namespace

// Fills KeyNames in three passes: characters, then named keys, then function keys. A name that
// appeared in two passes would end up with the value of the later pass.
KeyboardObject::KeyboardObject(ScriptClass* cls) : ScriptObject(cls) {
  Builtins = &kKeyboardMethods;
  for (const char* c = kCharKeys; *c; ++c) {
    char name[2] = {*c, 0};
    // A character key's value is its own character code: "a" gives 97 and "0" gives 48.
    KeyNames.Insert(name)->Value = static_cast<unsigned char>(*c);
  }
  for (const KeyName& k : kNamedKeys) KeyNames.Insert(k.Name)->Value = k.Sym;
  // Function keys get consecutive values from 282: "F1" gives 282 and "F12" gives 293. The
  // four-byte buffer just fits "F12" and its terminator.
  for (int i = 1; i <= 12; ++i) {
    char name[4];
    std::snprintf(name, sizeof name, "F%d", i);
    KeyNames.Insert(name)->Value = 281 + i;
  }
}

// Exact lookup of the name as given. Only lowercase letters come from kCharKeys.
int KeyboardObject::KeySym(const char* name) const {
  return KeyNames.FindValue(name);
}

void KeyboardObject::RegisterMethods() {
  KeyboardTable = BuildMethodTable("keyboard", kKeyboardRows);
  Methods = KeyboardTable.get();
}

void KeyboardObject::FreeMethods() {
  Methods = nullptr;
  KeyboardTable.reset();
}

void RegisterKeyboardGlobal() {
  RegisterBuiltinGlobal(
      {"keyboard", &KeyboardObject::RegisterMethods, &KeyboardObject::FreeMethods,
       []() -> ScriptObject* { return new KeyboardObject(KeyboardObject::Methods); }});
}

}  // namespace adv
