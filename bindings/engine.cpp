#include "bindings/engine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/files.h"
#include "core/log.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "scene/cursor.h"
#include "scene/button.h"
#include "scene/image.h"
#include "scene/scene.h"
#include "script/interpreter.h"
#include "object/method_table.h"
#include "script/stack.h"
#include "loop/game.h"

namespace adv {

#define ENGINE_METHODS(X)                                                                  \
  X(kEngineGetImg, "getimg", "", "x, y, visibleOnly, opaqueOnly, zMin, zMax: push the name of the topmost image there, or null") \
  X(kEngineRemoveImg, "removeimg", "", "name: take the image out of the scene")               \
  X(kEngineRemoveSnd, "removesnd", "", "no effect")                                           \
  X(kEnginePrint, "print", "", "no effect")                                                   \
  X(kEngineRefresh, "refresh", "", "request a redraw")                                        \
  X(kEngineSortImages, "sortimages", "", "re-sort the images by depth now")                   \
  X(kEngineStdButCursor, "stdbutcursor", "", "name: the image becomes the cursor over buttons") \
  X(kEngineActClassName, "actclassname", "", "push the name of the active object, or null")  \
  X(kEngineVarExist, "varexist", "", "name: push 1 if a variable of that name is reachable") \
  X(kEngineSetDebugState, "setdebugstate", "", "level: 1 traces calls, 2 warns about values left on the stack") \
  X(kEngineGetTicks, "getticks", "", "push the milliseconds since start-up")                  \
  X(kEngineFileExist, "fileexist", "", "path: push 1 if the file exists")                     \
  X(kEnginePrintTypes, "printtypes", "", "write every type name")                            \
  X(kEngineRedraw, "redraw", "", "redraw the whole scene at once, without advancing animations") \
  X(kEngineGetStack, "getstack", "", "push the value stack pointer (-1 when empty)")          \
  X(kEngineGetSpecialPath, "getspecialpath", "", "kind: push the folder (appdata), or null")  \
  X(kEngineMkdir, "mkdir", "", "path: create the folder; push 0 or -1")                       \
  X(kEngineChdir, "chdir", "", "path: change the working folder; push 0 or -1")

#define MOUSE_METHODS(X)                                                                   \
  X(kMouseGetPx, "getpx", "getposx", "push the mouse x")                                      \
  X(kMouseGetPy, "getpy", "getposy", "push the mouse y")                                      \
  X(kMouseSetCursor, "setcursor", "", "name: the image becomes the cursor")                   \
  X(kMouseShow, "show", "", "show the drawn cursor")                                          \
  X(kMouseHide, "hide", "", "hide the drawn cursor")                                          \
  X(kMouseStdCursor, "stdcursor", "", "back to the standard arrow")                           \
  X(kMouseStdButCursor, "stdbutcursor", "", "name: the image becomes the cursor over buttons") \
  X(kMouseGetCx, "getcx", "", "push the centre x of the cursor image")                        \
  X(kMouseGetCy, "getcy", "", "push the centre y of the cursor image")                        \
  X(kMouseSetPos, "setpos", "", "x, y: move the pointer there")                               \
  X(kMouseGetPos, "getpos", "", "push x, then y")                                             \
  X(kMouseIsVisible, "isvisible", "", "push 1 if the drawn cursor is shown")

#define KEYBOARD_METHODS(X)                                                                \
  X(kKeyIsKey, "iskey", "", "name: push 1 if the current key press is that key")             \
  X(kKeyIsKeyDown, "iskeydown", "", "name, or the int -1 for any key: push 1 if held down now") \
  X(kKeyAutoRepeat, "autorepeat", "", "on: key repeat 500/30 ms, or off")                    \
  X(kKeyPause, "pause", "", "mark the game's keys paused")                                   \
  X(kKeyResume, "resume", "", "clear the game's keys-paused mark")                           \
  X(kKeyGetKey, "getkey", "", "push the last typed character as a text")                     \
  X(kKeySetAutoRepeat, "setautorepeat", "", "delay, interval: key repeat in ms")             \
  X(kKeyIsAlpha, "isalpha", "", "push 1 if the last typed character is a letter")            \
  X(kKeyIsDigit, "isdigit", "", "push 1 if it is a digit")                                   \
  X(kKeyIsAlnum, "isalnum", "", "push 1 if it is a letter or a digit")                       \
  X(kKeyGetKeyState, "getkeystate", "", "refresh the key-state snapshot")                    \
  X(kKeyKeyPressed, "keypressed", "", "name: push 1 if the key is down in the snapshot")

enum EngineMethod { ENGINE_METHODS(METHOD_ENUM) kEngineMethodCount };
enum MouseMethod { MOUSE_METHODS(METHOD_ENUM) kMouseMethodCount };
enum KeyboardMethod { KEYBOARD_METHODS(METHOD_ENUM) kKeyboardMethodCount };

ScriptClass* EngineObject::Methods = nullptr;
ScriptClass* MouseObject::Methods = nullptr;
ScriptClass* KeyboardObject::Methods = nullptr;

namespace {

const MethodRow kEngineRows[] = {ENGINE_METHODS(METHOD_ROWS)};
const MethodRow kMouseRows[] = {MOUSE_METHODS(METHOD_ROWS)};
const MethodRow kKeyboardRows[] = {KEYBOARD_METHODS(METHOD_ROWS)};

std::unique_ptr<ScriptClass> EngineTable;
std::unique_ptr<ScriptClass> MouseTable;
std::unique_ptr<ScriptClass> KeyboardTable;

// The named image of an argument, or null when the object is not an image.
Image* ImageArg() {
  String name = PopString();
  return dynamic_cast<Image*>(GetVar(name.CStr()));
}

const char* NameOrNull(const ScriptObject* obj) {
  return obj && obj->Name.IsAssigned() ? obj->Name.CStr() : "null";
}

Game* RunningGame() {
  return TheInterpreter ? dynamic_cast<Game*>(TheInterpreter->Game) : nullptr;
}

bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

bool MakeFolders(const std::string& path) {
  std::string part;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    if (i < path.size()) part.push_back(path[i]);
  }
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

String AppDataFolder() {
  std::string folder;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
    folder = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    folder = std::string(home) + "/.local/share";
  } else {
    return String();
  }
  // The folder text is bounded like the system's path limit of the original platform.
  if (folder.size() > 260 || !MakeFolders(folder)) return String();
  return String(folder.c_str());
}

// ---------------------------------------------------------------------------------------------
// engine

void EngineObject::RegisterMethods() {
  EngineTable = BuildMethodTable("engine", kEngineRows);
  Methods = EngineTable.get();
}

void EngineObject::FreeMethods() {
  Methods = nullptr;
  EngineTable.reset();
}

void EngineObject::CallBuiltin(int index) {
  Interpreter* I = TheInterpreter;
  switch (index) {
    case kEngineGetImg: {
      int zmax = PopInt();
      int zmin = PopInt();
      int opaque = PopInt();
      int visible = PopInt();
      int y = PopInt();
      int x = PopInt();
      Image* top = TheScene ? TheScene->FindTopAt(x, y, visible != 0, opaque != 0, zmin, zmax)
                            : nullptr;
      PushString(NameOrNull(top));
      break;
    }
    case kEngineRemoveImg: {
      // The named image itself leaves the drawing list; the object lives on.
      if (Image* image = ImageArg(); image && TheScene) TheScene->RemoveImage(image);
      RequestRedraw();
      break;
    }
    case kEngineRemoveSnd:
    case kEnginePrint:
      break;
    case kEngineRefresh:
      RequestRedraw();
      break;
    case kEngineSortImages:
      if (TheScene) TheScene->Sort();
      break;
    case kEngineStdButCursor:
      if (Image* image = ImageArg()) SetDefaultCursor(image);
      break;
    case kEngineActClassName:
      PushString(NameOrNull(I ? I->ActiveObj : nullptr));
      break;
    case kEngineVarExist: {
      String name = PopString();
      PushInt(LookupVar(name.CStr()) ? 1 : 0);
      break;
    }
    case kEngineSetDebugState:
      if (I) I->DebugState = PopInt();
      break;
    case kEngineGetTicks:
      PushInt(static_cast<int>(EngineTicks()));
      break;
    case kEngineFileExist: {
      String path = PopString();
      PushInt(FileExists(path.CStr()) ? 1 : 0);
      break;
    }
    case kEnginePrintTypes:
      if (I)
        I->Types.Walk([](const char* name, auto* node) {
          if (node->Payload) EngineMessage("\n%s", name);
        });
      break;
    case kEngineRedraw:
      UpdateOnRedraw = 0;
      RedrawRequested = 1;
      ResortRequested = 1;
      if (TheScene) TheScene->Redraw();
      UpdateOnRedraw = 1;
      break;
    case kEngineGetStack:
      PushInt(Interpreter::Sp);
      break;
    case kEngineGetSpecialPath: {
      String kind = PopString();
      String folder;
      if (kind.Equals("appdata")) folder = AppDataFolder();
      PushString(folder.Length() > 0 ? folder.CStr() : "null");
      break;
    }
    case kEngineMkdir: {
      String path = PopString();
      PushInt(mkdir(path.CStr(), 0755) == 0 ? 0 : -1);
      break;
    }
    case kEngineChdir: {
      String path = PopString();
      PushInt(chdir(path.CStr()) == 0 ? 0 : -1);
      break;
    }
    default:
      EngineMessage("\nengine unknown built in method %d", index);
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// mouse

void MouseObject::RegisterMethods() {
  MouseTable = BuildMethodTable("mouse", kMouseRows);
  Methods = MouseTable.get();
}

void MouseObject::FreeMethods() {
  Methods = nullptr;
  MouseTable.reset();
}

void MouseObject::CallBuiltin(int index) {
  Cursor* cursor = TheCursor;
  switch (index) {
    case kMouseGetPx:
      PushInt(GetMouseX());
      break;
    case kMouseGetPy:
      PushInt(GetMouseY());
      break;
    case kMouseSetCursor:
      if (Image* image = ImageArg(); image && cursor) cursor->SetImage(image);
      break;
    case kMouseShow:
      if (cursor) cursor->Show();
      RequestRedraw();
      break;
    case kMouseHide:
      if (cursor) cursor->Hide();
      RequestRedraw();
      break;
    case kMouseStdCursor:
      if (cursor) cursor->UseStdImage();
      break;
    case kMouseStdButCursor:
      if (Image* image = ImageArg()) SetDefaultCursor(image);
      break;
    case kMouseGetCx:
      PushInt(cursor && cursor->Picture ? cursor->Picture->GetCx() : 0);
      break;
    case kMouseGetCy:
      PushInt(cursor && cursor->Picture ? cursor->Picture->GetCy() : 0);
      break;
    case kMouseSetPos: {
      int y = PopInt();
      int x = PopInt();
      if (cursor) cursor->WarpTo(x, y);
      break;
    }
    case kMouseGetPos:
      PushInt(GetMouseX());
      PushInt(GetMouseY());
      break;
    case kMouseIsVisible:
      PushInt(cursor && cursor->IsShown() ? 1 : 0);
      break;
    default:
      EngineMessage("\nmouse unknown built in method %d", index);
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// keyboard

namespace {

struct KeyName {
  const char* Name;
  int Sym;
};

const KeyName kNamedKeys[] = {
    {"space", 32},    {"enter", 13},     {"escape", 27},   {"delete", 127},  {"backspace", 8},
    {"tab", 9},       {"up", 273},       {"down", 274},    {"left", 276},    {"right", 275},
    {"plus", 43},     {"minus", 45},     {"lctrl", 306},   {"rctrl", 305},   {"lalt", 308},
    {"ralt", 307},    {"kp.", 266},      {"kp/", 267},     {"kp*", 268},     {"kp+", 270},
    {"kp-", 269},     {"lshift", 304},   {"rshift", 303},  {"kpenter", 271}, {"kp=", 272},
    {"insert", 277},  {"home", 278},     {"end", 279},     {"pgup", 280},    {"pgdown", 281},
    {"capslock", 301}, {"numlock", 300},
};

// Keys named by their own character.
const char kCharKeys[] = "abcdefghijklmnopqrstuvwxyz0123456789!\"#$'()*+,-./:;<=>?@[\\]^_`";

}  // namespace

KeyboardObject::KeyboardObject(ScriptClass* cls) : ScriptObject(cls) {
  for (const char* c = kCharKeys; *c; ++c) {
    char name[2] = {*c, 0};
    KeyNames.Insert(name)->Value = static_cast<unsigned char>(*c);
  }
  for (const KeyName& k : kNamedKeys) KeyNames.Insert(k.Name)->Value = k.Sym;
  for (int i = 1; i <= 12; ++i) {
    char name[4];
    std::snprintf(name, sizeof name, "F%d", i);
    KeyNames.Insert(name)->Value = 281 + i;
  }
}

int KeyboardObject::KeySym(const char* name) const { return KeyNames.FindValue(name); }

void KeyboardObject::RegisterMethods() {
  KeyboardTable = BuildMethodTable("keyboard", kKeyboardRows);
  Methods = KeyboardTable.get();
}

void KeyboardObject::FreeMethods() {
  Methods = nullptr;
  KeyboardTable.reset();
}

void KeyboardObject::CallBuiltin(int index) {
  switch (index) {
    case kKeyIsKey: {
      String name = PopString();
      int sym = KeySym(name.CStr());
      PushInt(sym >= 0 && IsKeyPressed(sym) ? 1 : 0);
      break;
    }
    case kKeyIsKeyDown: {
      RegisterVar* arg = PopToReg(0);
      if (arg->GetType() == kVarInt && arg->GetInt() == -1) {
        PushInt(KeyIsDown ? 1 : 0);
        break;
      }
      String name = arg->GetString();
      int sym = KeySym(name.CStr());
      PushInt(sym >= 0 && IsKeyDownNow(sym) ? 1 : 0);
      break;
    }
    case kKeyAutoRepeat:
      if (PopInt())
        SetKeyRepeat(500, 30);
      else
        SetKeyRepeat(0, 0);
      break;
    case kKeyPause:
      if (Game* game = RunningGame()) game->KeysPaused = 1;
      break;
    case kKeyResume:
      if (Game* game = RunningGame()) game->KeysPaused = 0;
      break;
    case kKeyGetKey:
      KeyChar[0] = static_cast<char>(GetLastChar() & 127);
      KeyChar[1] = 0;
      PushString(KeyChar);
      break;
    case kKeySetAutoRepeat: {
      int interval = PopInt();
      int delay = PopInt();
      SetKeyRepeat(delay, interval);
      break;
    }
    case kKeyIsAlpha:
      PushInt(IsLetter(GetLastChar()) ? 1 : 0);
      break;
    case kKeyIsDigit:
      PushInt(IsDigit(GetLastChar()) ? 1 : 0);
      break;
    case kKeyIsAlnum:
      PushInt(IsLetter(GetLastChar()) || IsDigit(GetLastChar()) ? 1 : 0);
      break;
    case kKeyGetKeyState:
      PumpKeys();
      break;
    case kKeyKeyPressed: {
      String name = PopString();
      int sym = KeySym(name.CStr());
      PushInt(sym >= 0 && KeyStateOf(sym) ? 1 : 0);
      break;
    }
    default:
      EngineMessage("\nkeyboard unknown built in method %d", index);
      break;
  }
}

void RegisterEngineGlobals() {
  RegisterBuiltinGlobal({"engine", &EngineObject::RegisterMethods,
                            &EngineObject::FreeMethods,
                            []() -> ScriptObject* { return new EngineObject(EngineObject::Methods); }});
  RegisterBuiltinGlobal({"mouse", &MouseObject::RegisterMethods, &MouseObject::FreeMethods,
                            []() -> ScriptObject* { return new MouseObject(MouseObject::Methods); }});
  RegisterBuiltinGlobal({"keyboard", &KeyboardObject::RegisterMethods,
                            &KeyboardObject::FreeMethods,
                            []() -> ScriptObject* {
                              return new KeyboardObject(KeyboardObject::Methods);
                            }});
}

}  // namespace adv
