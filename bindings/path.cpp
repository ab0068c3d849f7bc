#include "bindings/path.h"

#include <algorithm>
#include <cstdint>

#include "core/log.h"
#include "core/string.h"
#include "scene/scene.h"
#include "script/interpreter.h"
#include "script/stack.h"
#include "walk/directions.h"
#include "walk/walk_math.h"

namespace adv {

ScriptClass* PathObject::Methods = nullptr;

namespace {

const MethodRow kPathRows[] = {PATH_METHODS(METHOD_ROWS)};
static_assert(sizeof kPathRows / sizeof kPathRows[0] == kPathMethodCount);
static_assert(kPathBuild == 0 && kPathIsWayTo == 35 && kPathLength == 52);

std::unique_ptr<ScriptClass> PathTable;

// The object a name argument stands for: a missing name is the lookup's fatal error.
ScriptObject* PopObject() {
  const String name(PopString());
  return GetVar(name.CStr() ? name.CStr() : "");
}

const char* NameOf(const ScriptObject* obj) {
  return obj && obj->Name.CStr() ? obj->Name.CStr() : "";
}

// The first vertex (lowest index) of path id `id`, or -1.
int FirstOfPath(const WalkGraph& g, int id) {
  for (int i = 0; i < g.Count(); ++i) {
    const Vertex* v = g.At(i);
    if (v && v->PathId == id) return i;
  }
  return -1;
}

void SetPathEnabled(WalkGraph& g, int id, bool enabled) {
  for (int i = 0; i < g.Count(); ++i) {
    Vertex* v = g.At(i);
    if (v && v->PathId == id) v->Enabled = enabled;
  }
}

}  // namespace

PathObject::PathObject(ScriptClass* methods, const char* name) : PathWalker(methods, name) {
  Listener = this;
}

void PathObject::OnVertexReached() {
  if (IsEventEnabled(kEventOnVisit)) CallMethod("onvisit");
}

void PathObject::OnWalkFinished() {
  if (IsEventEnabled(kEventOnFinish)) CallMethod("onfinish");
}

PathObject::~PathObject() = default;

void PathObject::RegisterMethods() {
  PathTable = BuildMethodTable("path", kPathRows);
  Methods = PathTable.get();
}

void PathObject::FreeMethods() {
  Methods = nullptr;
  PathTable.reset();
}

int PathObject::FromVertex(int v, int n, int stop) const {
  // Prev chains end within Count() steps; the bound only guards against a table edited since
  // the last search.
  for (int moves = 0; moves <= Graph.Count() + 1; ++moves) {
    if (!Graph.At(v)) return -1;
    if (v == stop) return stop;
    if (moves == n) return v;
    v = Graph.Prev(v);
  }
  return -1;
}

int PathObject::AheadVertex(int n) const {
  if (n <= 0) return -1;
  int v = From;
  if (!Graph.At(v)) return -1;
  for (int moves = 0; moves < n; ++moves) {
    v = Graph.Prev(v);
    if (!Graph.At(v)) return -1;
  }
  return v;
}

int PathObject::BeforeGoalVertex(int n) const {
  const Vertex* g = Graph.At(To);
  if (!g) return -1;
  return AheadVertex(
      static_cast<int>(std::clamp<int64_t>(int64_t{g->Step} - n, INT32_MIN, INT32_MAX)));
}

void PathObject::CallBuiltin(int index) {
  switch (index) {
    case kPathBuild: {
      const int tag = PopInt();
      const float step = PopReal();
      const int cellH = PopInt(), cellW = PopInt();
      const String file(PopString());
      Build(file.CStr() ? file.CStr() : "", cellW, cellH, step, tag);
      break;
    }
    case kPathGoTo: {
      const int y = PopInt(), x = PopInt();
      PushInt(GoTo(x, y));
      break;
    }
    case kPathStop:
      Stop(PopInt() != 0);
      break;
    case kPathShow:
      Show();
      break;
    case kPathHide:
      Hide();
      break;
    case kPathCopy: {
      const float step = PopReal();
      ScriptObject* obj = PopObject();
      if (auto* src = dynamic_cast<PathWalker*>(obj)) {
        CopyGraphOf(*src, step);
      } else {
        Reset();
        EngineMessage("\npath %s copy: %s is not a path", NameOf(this), NameOf(obj));
      }
      break;
    }
    case kPathStand:
      Stand();
      break;
    case kPathIsWalking:
      PushInt(IsWalking() ? 1 : 0);
      break;
    case kPathMove: {
      const int dy = PopInt(), dx = PopInt();
      Move(dx, dy);
      break;
    }
    case kPathSetPos: {
      const int y = PopInt(), x = PopInt();
      SetPos(x, y);
      break;
    }
    case kPathEnable:
      SetPathEnabled(Graph, PopInt(), true);
      break;
    case kPathDisable:
      SetPathEnabled(Graph, PopInt(), false);
      break;
    case kPathSetAnStep:
      SetAnimationStep(PopReal());
      break;
    case kPathSetZ:
      SetZ(PopInt());
      break;
    case kPathGetZ:
      PushInt(GetZ());
      break;
    case kPathGetIdPath:
      PopInt();
      PopInt();
      PushInt(-1);
      break;
    case kPathGetPosX:
    case kPathGetPx:
      PushInt(PosX);
      break;
    case kPathGetPosY:
    case kPathGetPy:
      PushInt(PosY);
      break;
    case kPathIsEnabled: {
      const Vertex* v = Graph.At(FirstOfPath(Graph, PopInt()));
      if (v) PushInt(v->Enabled ? 1 : 0);
      break;
    }
    case kPathLinkAnima: {
      ScriptObject* obj = PopObject();
      if (auto* anim = dynamic_cast<Animation*>(obj))
        LinkAnima(anim);
      else
        EngineMessage("\npath %s linkanima: %s is not an animation", NameOf(this), NameOf(obj));
      break;
    }
    case kPathGetIdAnPath:
    case kPathGetIdAn2Path: {
      const Vertex* v = index == kPathGetIdAnPath ? AnVertex() : An2Vertex();
      PushInt(v && v->Enabled ? v->PathId : -1);
      break;
    }
    case kPathGetIdGoPath: {
      const Vertex* v = Graph.At(To);
      PushInt(v && v->Enabled ? v->PathId : -1);
      break;
    }
    case kPathGetIdAn:
    case kPathGetIdAn2: {
      const Vertex* v = index == kPathGetIdAn ? AnVertex() : An2Vertex();
      PushInt(v && v->Enabled ? v->Index() : -1);
      break;
    }
    case kPathGetIdGo:
      PushInt(To);
      break;
    case kPathSetBase: {
      const String prefix(PopString());
      Base = prefix.CStr() ? prefix.CStr() : "";
      break;
    }
    case kPathGetBase:
      PushString(Base.CStr() ? Base.CStr() : "");
      break;
    case kPathDotColor: {
      const int b = PopInt(), g = PopInt(), r = PopInt();
      // Components are taken modulo 256, like bytes.
      if (Dot) Dot->FillRGBA(r & 0xFF, g & 0xFF, b & 0xFF, 255);
      break;
    }
    case kPathSetZSize:
      SetZSize(PopReal());
      break;
    case kPathLinkFilter:
      LinkFilter();
      break;
    case kPathUnlinkFilter:
      UnlinkFilter();
      break;
    case kPathSetScalePower:
      SetScalePower(PopReal());
      break;
    case kPathIsWayTo: {
      const int y = PopInt(), x = PopInt();
      PushInt(ChooseEnds(x, y, false) ? 1 : 0);
      break;
    }
    case kPathExcludeV:
      if (Vertex* v = Graph.At(PopInt())) v->Excluded = true;
      break;
    case kPathScaleAn:
      ScaleAn();
      break;
    case kPathGetFromVer: {
      const int stop = PopInt(), n = PopInt(), v = PopInt();
      PushInt(FromVertex(v, n, stop));
      break;
    }
    case kPathGetGoVer:
      PushInt(BeforeGoalVertex(PopInt()));
      break;
    case kPathGetXVer:
    case kPathGetYVer: {
      const Vertex* v = Graph.At(PopInt());
      if (!v)
        PushInt(0);
      else
        PushInt(index == kPathGetXVer ? WrapAdd(v->X, PosX) : WrapAdd(v->Y, PosY));
      break;
    }
    case kPathGetAnVer:
      PushInt(AheadVertex(PopInt()));
      break;
    case kPathGetByName:
      PushInt(FirstOfPath(Graph, PopInt()));
      break;
    case kPathUnlinkAnima:
      UnlinkAnima();
      break;
    case kPathTurn: {
      const String dir(PopString());
      Turn(dir.CStr() ? dir.CStr() : "");
      break;
    }
    case kPathLetTurn:
      LetTurn = PopInt();
      break;
    case kPathCanTurn:
      PushInt(LetTurn);
      break;
    case kPathVecDir: {
      const int dy = PopInt(), dx = PopInt();
      PushString(DirectionOf(dx, dy, MoveType));
      break;
    }
    case kPathShift: {
      const int dy = PopInt(), dx = PopInt();
      Graph.Translate(dx, dy);
      if (Visible) RequestRedraw();
      break;
    }
    case kPathGetMoveType:
      PushInt(MoveType);
      break;
    case kPathSetMoveType:
      MoveType = PopInt();
      break;
    case kPathLength: {
      const int y = PopInt(), x = PopInt();
      PushReal(Length(x, y));
      break;
    }
    default:
      ScriptFatal("pathfinder unknown built in method %d", index);
  }
}

void RegisterPathType() {
  RegisterBuiltinClass<PathObject>("path", kKindPath);
}

}  // namespace adv
