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

#define ENGINE_METHODS(X)                                                                        \
  X(kEngineGetImg, "getimg", "",                                                                 \
    "x, y, visibleOnly, opaqueOnly, zMin, zMax: push the name of the topmost image there, or "   \
    "null")                                                                                      \
  X(kEngineRemoveImg, "removeimg", "", "name: take the image out of the scene")                  \
  X(kEngineRemoveSnd, "removesnd", "", "no effect")                                              \
  X(kEnginePrint, "print", "", "no effect")                                                      \
  X(kEngineRefresh, "refresh", "", "request a redraw")                                           \
  X(kEngineSortImages, "sortimages", "", "re-sort the images by depth now")                      \
  X(kEngineStdButCursor, "stdbutcursor", "", "name: the image becomes the cursor over buttons")  \
  X(kEngineActClassName, "actclassname", "", "push the name of the active object, or null")      \
  X(kEngineVarExist, "varexist", "", "name: push 1 if a variable of that name is reachable")     \
  X(kEngineSetDebugState, "setdebugstate", "",                                                   \
    "level: 1 traces calls, 2 warns about values left on the stack")                             \
  X(kEngineGetTicks, "getticks", "", "push the milliseconds since start-up")                     \
  X(kEngineFileExist, "fileexist", "", "path: push 1 if the file exists")                        \
  X(kEnginePrintTypes, "printtypes", "", "write every type name")                                \
  X(kEngineRedraw, "redraw", "", "redraw the whole scene at once, without advancing animations") \
  X(kEngineGetStack, "getstack", "", "push the value stack pointer (-1 when empty)")             \
  X(kEngineGetSpecialPath, "getspecialpath", "", "kind: push the folder (appdata), or null")     \
  X(kEngineMkdir, "mkdir", "", "path: create the folder; push 0 or -1")                          \
  X(kEngineChdir, "chdir", "", "path: change the working folder; push 0 or -1")                  \
  X(kEngineAssert, "assert", "",                                                                 \
    "value, text: a failed check when value is 0 (a replay ends with status 1, a run warns)")

enum EngineMethod { ENGINE_METHODS(METHOD_ENUM) kEngineMethodCount };

ScriptClass* EngineObject::Methods = nullptr;

namespace {

const MethodRow kEngineRows[] = {ENGINE_METHODS(METHOD_ROWS)};

std::unique_ptr<ScriptClass> EngineTable;

// The named image of an argument, or null when the object is not an image.
Image* ImageArg() {
  String name = PopString();
  return dynamic_cast<Image*>(GetVar(name.CStr()));
}

const char* NameOrNull(const ScriptObject* obj) {
  return obj && obj->Name.IsAssigned() ? obj->Name.CStr() : "null";
}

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
  // The folder text is bounded by the usual path limit of desktop systems (260 bytes).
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
  Interpreter* I = gInterpreter;
  switch (index) {
    case kEngineGetImg: {
      int zmax = PopInt();
      int zmin = PopInt();
      int opaque = PopInt();
      int visible = PopInt();
      int y = PopInt();
      int x = PopInt();
      Image* top =
          gScene ? gScene->FindTopAt(x, y, visible != 0, opaque != 0, zmin, zmax) : nullptr;
      PushString(NameOrNull(top));
      break;
    }
    case kEngineRemoveImg: {
      // The named image itself leaves the drawing list; the object lives on.
      if (Image* image = ImageArg(); image && gScene) gScene->RemoveImage(image);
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
      if (gScene) gScene->Sort();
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
      gUpdateOnRedraw = 0;
      gRedrawRequested = 1;
      gResortRequested = 1;
      if (gScene) gScene->Redraw();
      gUpdateOnRedraw = 1;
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
    case kEngineAssert: {
      String text = PopString();
      if (PopInt() != 0) break;
      SourcePosition pos;
      ReportAssertionFailure(I && I->WherePosition(pos) ? I->PositionName(pos) : std::string(),
                             text.CStr());
      break;
    }
    default:
      EngineMessage("\nengine unknown built in method %d", index);
      break;
  }
}

void RegisterEngineGlobal() {
  RegisterBuiltinGlobal(
      {"engine", &EngineObject::RegisterMethods, &EngineObject::FreeMethods,
       []() -> ScriptObject* { return new EngineObject(EngineObject::Methods); }});
}

}  // namespace adv
