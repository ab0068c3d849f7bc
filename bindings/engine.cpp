/*
 * Implements the script's global "engine" object, whose built-in methods pop their arguments from
 * the script value stack, last pushed first, and push any result. The method macro is expanded
 * three ways: into an enum whose values are the method numbers, into a constant method set with
 * engine_unknown for numbers outside it, and into the class table built by RegisterMethods.
 * RegisterEngineGlobal hands over the registration, release and factory functions. The factory
 * reads EngineObject::Methods when it creates the object, so the object gets the table only once
 * RegisterMethods has run.
 */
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
#include "loop/checks.h"
#include "loop/game.h"
#include "object/method_table.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "scene/button.h"
#include "scene/cursor.h"
#include "scene/image.h"
#include "scene/scene.h"
#include "script/interpreter.h"
#include "script/stack.h"

namespace adv {

// A row's position is its method number. Arguments are listed in push order, so handlers pop them
// in reverse. Both "removesnd" and "print" share engine_noeffect.
#define ENGINE_METHODS(X)                                                                         \
  X(kEngineGetImg, "getimg", "", engine_getimg,                                                   \
    "x, y, visibleOnly, opaqueOnly, zMin, zMax: push the name of the topmost image there, or "    \
    "null")                                                                                       \
  X(kEngineRemoveImg, "removeimg", "", engine_removeimg, "name: take the image out of the scene") \
  X(kEngineRemoveSnd, "removesnd", "", engine_noeffect, "no effect")                              \
  X(kEnginePrint, "print", "", engine_noeffect, "no effect")                                      \
  X(kEngineRefresh, "refresh", "", engine_refresh, "request a redraw")                            \
  X(kEngineSortImages, "sortimages", "", engine_sortimages, "re-sort the images by depth now")    \
  X(kEngineStdButCursor, "stdbutcursor", "", engine_stdbutcursor,                                 \
    "name: the image becomes the cursor over buttons")                                            \
  X(kEngineActClassName, "actclassname", "", engine_actclassname,                                 \
    "push the name of the active object, or null")                                                \
  X(kEngineVarExist, "varexist", "", engine_varexist,                                             \
    "name: push 1 if a variable of that name is reachable")                                       \
  X(kEngineSetDebugState, "setdebugstate", "", engine_setdebugstate,                              \
    "level: 1 traces calls, 2 warns about values left on the stack")                              \
  X(kEngineGetTicks, "getticks", "", engine_getticks, "push the milliseconds since start-up")     \
  X(kEngineFileExist, "fileexist", "", engine_fileexist, "path: push 1 if the file exists")       \
  X(kEnginePrintTypes, "printtypes", "", engine_printtypes, "write every type name")              \
  X(kEngineRedraw, "redraw", "", engine_redraw,                                                   \
    "redraw the whole scene at once, without advancing animations")                               \
  X(kEngineGetStack, "getstack", "", engine_getstack,                                             \
    "push the value stack pointer (-1 when empty)")                                               \
  X(kEngineGetSpecialPath, "getspecialpath", "", engine_getspecialpath,                           \
    "kind: push the folder (appdata), or null")                                                   \
  X(kEngineMkdir, "mkdir", "", engine_mkdir, "path: create the folder; push 0 or -1")             \
  X(kEngineChdir, "chdir", "", engine_chdir, "path: change the working folder; push 0 or -1")     \
  X(kEngineMkdirs, "mkdirs", "", engine_mkdirs,                                                   \
    "path: create the folder and any missing folders above it; push 0 or -1")                     \
  X(kEngineAssert, "assert", "", engine_assert,                                                   \
    "value, text: a failed check when value is 0 (a replay ends with status 1, a run warns)")

enum EngineMethod { ENGINE_METHODS(METHOD_ENUM) kEngineMethodCount };

ScriptClass* EngineObject::Methods = nullptr;

namespace {

// Owns the table that EngineObject::Methods points into. The two are set together and cleared
// together.
std::unique_ptr<ScriptClass> EngineTable;

// The named image of an argument, or null when the object is not an image.
Image* ImageArg() {
  // Pops one name. dynamic_cast gives null both for an object of another type and for a name
  // GetVar does not resolve.
  String name = PopString();
  return dynamic_cast<Image*>(GetVar(name.CStr()));
}

// Gives the text "null" both for a missing object and for one whose name is unassigned.
const char* NameOrNull(const ScriptObject* obj) {
  return obj && obj->Name.IsAssigned() ? obj->Name.CStr() : "null";
}

// Creates the folder and every missing folder above it; true when the folder is there.
bool MakeFolders(const std::string& path, mode_t mode) {
  // For "a/b" this calls mkdir("a") at the slash and mkdir("a/b") at the end. A leading slash
  // leaves part empty and is skipped. EEXIST lets existing folders pass, and the final stat
  // rejects a name that is taken by a file.
  std::string part;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (!part.empty() && mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return false;
    }
    if (i < path.size()) part.push_back(path[i]);
  }
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ---- the methods, in table order ------------------------------------------------------

void engine_getimg(EngineObject&) {
  // x was pushed first and zMax last, hence the reverse order.
  int zmax = PopInt();
  int zmin = PopInt();
  int opaque = PopInt();
  int visible = PopInt();
  int y = PopInt();
  int x = PopInt();
  Image* top = gScene ? gScene->FindTopAt(x, y, visible != 0, opaque != 0, zmin, zmax) : nullptr;
  PushString(NameOrNull(top));
}

void engine_removeimg(EngineObject&) {
  // The named image itself leaves the drawing list; the object lives on.
  if (Image* image = ImageArg(); image && gScene) gScene->RemoveImage(image);
  // A redraw is requested even when the name is no image or there is no scene.
  RequestRedraw();
}

// "removesnd" and "print".
void engine_noeffect(EngineObject&) {}

void engine_refresh(EngineObject&) {
  RequestRedraw();
}

void engine_sortimages(EngineObject&) {
  if (gScene) gScene->Sort();
}

void engine_stdbutcursor(EngineObject&) {
  if (Image* image = ImageArg()) SetDefaultCursor(image);
}

void engine_actclassname(EngineObject&) {
  PushString(NameOrNull(gInterpreter ? gInterpreter->ActiveObj : nullptr));
}

void engine_varexist(EngineObject&) {
  String name = PopString();
  PushInt(LookupVar(name.CStr()) ? 1 : 0);
}

void engine_setdebugstate(EngineObject&) {
  if (gInterpreter) gInterpreter->DebugState = PopInt();
}

void engine_getticks(EngineObject&) {
  PushInt(static_cast<int>(EngineTicks()));
}

void engine_fileexist(EngineObject&) {
  String path = PopString();
  PushInt(FileExists(path.CStr()) ? 1 : 0);
}

void engine_printtypes(EngineObject&) {
  if (gInterpreter)
    gInterpreter->Types.Walk([](const char* name, auto* node) {
      if (node->Payload) EngineMessage("\n%s", name);
    });
}

void engine_redraw(EngineObject&) {
  // Updates are off during the redraw so animations stay put. The redraw and re-sort flags are set
  // first so the whole scene is redrawn and re-sorted. Afterwards gUpdateOnRedraw is set to true,
  // whatever it was before.
  gUpdateOnRedraw = false;
  gRedrawRequested = true;
  gResortRequested = true;
  if (gScene) gScene->Redraw();
  gUpdateOnRedraw = true;
}

void engine_getstack(EngineObject&) {
  // Reads the stack pointer before the push, so the pushed value does not count itself.
  PushInt(Interpreter::Sp);
}

void engine_getspecialpath(EngineObject&) {
  String kind = PopString();
  String folder;
  if (kind.Equals("appdata")) folder = AppDataFolder();
  // An unknown kind, or an app-data folder that cannot be had, pushes the text "null".
  PushString(folder.Length() > 0 ? folder.CStr() : "null");
}

void engine_mkdir(EngineObject&) {
  String path = PopString();
  // Creates one level only: a missing parent gives -1. The process umask still trims 0755.
  PushInt(mkdir(path.CStr(), 0755) == 0 ? 0 : -1);
}

void engine_mkdirs(EngineObject&) {
  String path = PopString();
  // A null path becomes "", which fails: the loop makes nothing and stat("") fails, so -1 is
  // pushed.
  PushInt(MakeFolders(path.CStr() ? path.CStr() : "", 0755) ? 0 : -1);
}

void engine_assert(EngineObject&) {
  Interpreter* I = gInterpreter;
  String text = PopString();
  // The text was pushed last, so it is popped first. Both values are popped before the early
  // return, so a passing check leaves the stack as a failing one does.
  if (PopInt() != 0) return;
  SourcePosition pos;
  // The position name stays empty when there is no interpreter or the position cannot be found.
  ReportAssertionFailure(I && I->WherePosition(pos) ? I->PositionName(pos) : std::string(),
                         text.CStr());
}

void engine_chdir(EngineObject&) {
  String path = PopString();
  PushInt(chdir(path.CStr()) == 0 ? 0 : -1);
}

void engine_unknown(int number) {
  // Reached for any method number the set has no row for.
  EngineMessage("\nengine unknown built in method %d", number);
}

constexpr MethodRow kEngineRows[] = {ENGINE_METHODS(METHOD_ROWS)};
// Scripts store method numbers: every row keeps its place, new ones go at the end.
static_assert(kEngineChdir == 17 && kEngineMkdirs == 18 && kEngineAssert == 19);
// engine_unknown is the fallback for numbers past the last row.
constexpr MethodSet kEngineMethods = MakeMethodSet(kEngineRows, engine_unknown);
}  // namespace

String AppDataFolder() {
  std::string folder;
  // XDG_DATA_HOME counts only as an absolute path. Otherwise HOME=/home/u gives
  // /home/u/.local/share. With neither set, an empty String is returned.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
    folder = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    folder = std::string(home) + "/.local/share";
  } else {
    return String();
  }
  // The folder text is bounded by the usual path limit of desktop systems (260 bytes).
  if (folder.size() > 260 || !MakeFolders(folder, 0700)) return String();
  return String(folder.c_str());
}

// ---------------------------------------------------------------------------------------------
// engine

EngineObject::EngineObject(ScriptClass* cls) : ScriptObject(cls) {
  // Every engine object shares the one constant method set.
  Builtins = &kEngineMethods;
}

void EngineObject::RegisterMethods() {
  EngineTable = BuildMethodTable("engine", kEngineRows);
  Methods = EngineTable.get();
}

void EngineObject::FreeMethods() {
  // Methods is cleared before the table is freed, so it never points at a released table.
  Methods = nullptr;
  EngineTable.reset();
}

void RegisterEngineGlobal() {
  RegisterBuiltinGlobal(
      {"engine", &EngineObject::RegisterMethods, &EngineObject::FreeMethods,
       []() -> ScriptObject* { return new EngineObject(EngineObject::Methods); }});
}

}  // namespace adv
