/*
 * Implements the handlers behind PATH_METHODS, the PathObject hooks that turn walker events into
 * script calls, the way-reading helpers, and the extra data a save keeps for a path. Each handler
 * pops its arguments in reverse push order and pushes its answers. kPathRows is built from the
 * same macro as the enum, and static_asserts pin the method numbers. The constructor makes the
 * object its own WalkListener, so the walker's notices reach OnVertexReached and OnWalkFinished.
 * SavePathMore and RestorePathMore must agree on one record: a flag byte followed by two 32-bit
 * coordinates.
 */
#include "bindings/path.h"

#include <algorithm>
#include <cstdint>

#include "bindings/save_state.h"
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

std::unique_ptr<ScriptClass> PathTable;

// The object a name argument stands for: a missing name is the lookup's fatal error.
ScriptObject* PopObject() {
  const String name(PopString());
  // A null text from PopString is looked up as the empty name.
  return GetVar(name.CStr() ? name.CStr() : "");
}

const char* NameOf(const ScriptObject* obj) {
  return obj && obj->Name.CStr() ? obj->Name.CStr() : "";
}

// The first vertex (lowest index) of path id `id`, or -1.
int FirstOfPath(const WalkGraph& g, int id) {
  // A linear scan in index order, so the lowest index wins; null entries are skipped, and both an
  // empty graph and an unknown id give -1.
  for (int i = 0; i < g.Count(); ++i) {
    const Vertex* v = g.At(i);
    if (v && v->PathId == id) return i;
  }
  return -1;
}

// The path id of an enabled vertex, else -1.
void PushPathIdOf(const Vertex* v) {
  PushInt(v && v->Enabled ? v->PathId : -1);
}

// The index of an enabled vertex, else -1.
void PushIndexOf(const Vertex* v) {
  PushInt(v && v->Enabled ? v->Index() : -1);
}

void SetPathEnabled(WalkGraph& g, int id, bool enabled) {
  // Changes every vertex carrying the id, not only the first one; an id that no vertex carries
  // changes nothing.
  for (int i = 0; i < g.Count(); ++i) {
    Vertex* v = g.At(i);
    if (v && v->PathId == id) v->Enabled = enabled;
  }
}

// ---- the methods, in table order ------------------------------------------------------

void path_build(PathObject& self) {
  // The script pushes file, cellW, cellH, step and tag in that order, so tag comes off first and
  // file last; the comma declaration below pops cellH before cellW.
  const int tag = PopInt();
  const float step = PopReal();
  const int cellH = PopInt(), cellW = PopInt();
  const String file(PopString());
  // A graph file that cannot be read leaves the graph empty; Build itself reports only bad
  // arguments and masks.
  self.FileOk =
      self.Build(file.CStr() ? file.CStr() : "", cellW, cellH, step, tag) && self.Graph.Count() > 0;
}

void path_goto(PathObject& self) {
  // GoTo's answer is pushed as it stands: 0 when a way was found, -1 when there is none.
  const int y = PopInt(), x = PopInt();
  PushInt(self.GoTo(x, y));
}

void path_stop(PathObject& self) {
  // Any non-zero argument, such as 2 or -1, counts as a request to notify.
  self.Stop(PopInt() != 0 ? StopNotice::kNotify : StopNotice::kSilent);
}

void path_show(PathObject& self) {
  self.Show();
}

void path_hide(PathObject& self) {
  self.Hide();
}

void path_copy(PathObject& self) {
  const float step = PopReal();
  ScriptObject* obj = PopObject();
  // The source may be any PathWalker, not only a PathObject; anything else still resets this path,
  // leaving it with no graph, and logs a warning that names both objects.
  if (auto* src = dynamic_cast<PathWalker*>(obj)) {
    self.CopyGraphOf(*src, step);
  } else {
    self.Reset();
    Warn("path %s copy: %s is not a path", NameOf(&self), NameOf(obj));
  }
}

void path_stand(PathObject& self) {
  self.Stand();
}

void path_iswalking(PathObject& self) {
  PushInt(self.IsWalking() ? 1 : 0);
}

void path_move(PathObject& self) {
  const int dy = PopInt(), dx = PopInt();
  self.Move(dx, dy);
}

void path_setpos(PathObject& self) {
  const int y = PopInt(), x = PopInt();
  self.SetPos(x, y);
}

void path_enable(PathObject& self) {
  SetPathEnabled(self.Graph, PopInt(), true);
}

void path_disable(PathObject& self) {
  SetPathEnabled(self.Graph, PopInt(), false);
}

void path_setanstep(PathObject& self) {
  self.SetAnimationStep(PopReal());
}

void path_setz(PathObject& self) {
  self.SetZ(PopInt());
}

void path_getz(PathObject& self) {
  PushInt(self.GetZ());
}

void path_getidpath(PathObject&) {
  // Both coordinates are popped and dropped so the stack stays balanced; the answer is always -1.
  PopInt();
  PopInt();
  PushInt(-1);
}

// "getposx" and "getpx".
void path_getposx(PathObject& self) {
  PushInt(self.PosX);
}

// "getposy" and "getpy".
void path_getposy(PathObject& self) {
  PushInt(self.PosY);
}

void path_isenabled(PathObject& self) {
  // When FirstOfPath finds no vertex, At gives no vertex here and nothing is pushed, as the table
  // row states.
  const Vertex* v = self.Graph.At(FirstOfPath(self.Graph, PopInt()));
  if (v) PushInt(v->Enabled ? 1 : 0);
}

void path_linkanima(PathObject& self) {
  ScriptObject* obj = PopObject();
  if (auto* anim = dynamic_cast<Animation*>(obj))
    self.LinkAnima(anim);
  else
    Warn("path %s linkanima: %s is not an animation", NameOf(&self), NameOf(obj));
}

void path_getidanpath(PathObject& self) {
  PushPathIdOf(self.AnVertex());
}

void path_getidan2path(PathObject& self) {
  PushPathIdOf(self.An2Vertex());
}

void path_getidgopath(PathObject& self) {
  // Unlike "getidgo", which pushes To unchecked, this pushes -1 for a goal that is missing or
  // disabled.
  const Vertex* v = self.Graph.At(self.To);
  PushInt(v && v->Enabled ? v->PathId : -1);
}

void path_getidan(PathObject& self) {
  PushIndexOf(self.AnVertex());
}

void path_getidan2(PathObject& self) {
  PushIndexOf(self.An2Vertex());
}

void path_getidgo(PathObject& self) {
  PushInt(self.To);
}

void path_setbase(PathObject& self) {
  const String prefix(PopString());
  // A null prefix becomes the empty string.
  self.Base = prefix.CStr() ? prefix.CStr() : "";
}

void path_getbase(PathObject& self) {
  PushString(self.Base.CStr() ? self.Base.CStr() : "");
}

void path_dotcolor(PathObject& self) {
  // The order r, g, b matches the push order, so b comes off first; the mask wraps 300 to 44 and
  // -1 to 255, alpha is always 255, and nothing changes without a Dot.
  const int b = PopInt(), g = PopInt(), r = PopInt();
  // Components are taken modulo 256, like bytes.
  if (self.Dot) self.Dot->FillRGBA(r & 0xFF, g & 0xFF, b & 0xFF, 255);
}

void path_setzsize(PathObject& self) {
  self.SetZSize(PopReal());
}

void path_linkfilter(PathObject& self) {
  self.LinkFilter();
}

void path_unlinkfilter(PathObject& self) {
  self.UnlinkFilter();
}

void path_setscalepower(PathObject& self) {
  self.SetScalePower(PopReal());
}

void path_iswayto(PathObject& self) {
  const int y = PopInt(), x = PopInt();
  // ChooseEnds is called in kQuery mode, so its true or false answer becomes the pushed 1 or 0.
  PushInt(self.ChooseEnds(x, y, EndsFor::kQuery) ? 1 : 0);
}

void path_excludev(PathObject& self) {
  // An index that At cannot resolve changes nothing.
  if (Vertex* v = self.Graph.At(PopInt())) v->Excluded = true;
}

void path_scalean(PathObject& self) {
  self.ScaleAn();
}

void path_getfromver(PathObject& self) {
  // Pushed as v, n, stop, so stop comes off first.
  const int stop = PopInt(), n = PopInt(), v = PopInt();
  PushInt(self.FromVertex(v, n, stop));
}

void path_getgover(PathObject& self) {
  PushInt(self.BeforeGoalVertex(PopInt()));
}

void path_getxver(PathObject& self) {
  const Vertex* v = self.Graph.At(PopInt());
  // The answer is the vertex's X plus the graph origin PosX, added with WrapAdd.
  PushInt(v ? WrapAdd(v->X, self.PosX) : 0);
}

void path_getyver(PathObject& self) {
  const Vertex* v = self.Graph.At(PopInt());
  PushInt(v ? WrapAdd(v->Y, self.PosY) : 0);
}

void path_getanver(PathObject& self) {
  PushInt(self.AheadVertex(PopInt()));
}

void path_getbyname(PathObject& self) {
  PushInt(FirstOfPath(self.Graph, PopInt()));
}

void path_unlinkanima(PathObject& self) {
  self.UnlinkAnima();
}

void path_turn(PathObject& self) {
  const String dir(PopString());
  self.Turn(dir.CStr() ? dir.CStr() : "");
}

void path_letturn(PathObject& self) {
  // The raw int is kept, so "canturn" reads back exactly what was set; 5 reads back as 5, not 1.
  self.LetTurn = PopInt();
}

void path_canturn(PathObject& self) {
  PushInt(self.LetTurn);
}

void path_vecdir(PathObject& self) {
  const int dy = PopInt(), dx = PopInt();
  // The name comes from DirectionOf for the current MoveType, so the same dx, dy can give
  // different names under move type 0 and move type 1.
  PushString(DirectionOf(dx, dy, self.MoveType));
}

void path_shift(PathObject& self) {
  const int dy = PopInt(), dx = PopInt();
  // Only the vertices move, not the graph origin; a redraw is requested only while the dots are
  // shown.
  self.Graph.Translate(dx, dy);
  if (self.Visible) RequestRedraw();
}

void path_getmovetype(PathObject& self) {
  PushInt(self.MoveType);
}

void path_setmovetype(PathObject& self) {
  self.MoveType = PopInt();
}

void path_length(PathObject& self) {
  const int y = PopInt(), x = PopInt();
  // Length's real result is pushed unchanged.
  PushReal(self.Length(x, y));
}

void path_unknown(int number) {
  // An unknown number is a fatal script error for paths.
  ScriptFatal("pathfinder unknown built in method %d", number);
}

constexpr MethodRow kPathRows[] = {PATH_METHODS(METHOD_ROWS)};
// Scripts store method numbers: every row keeps its place, new ones go at the end.
static_assert(sizeof kPathRows / sizeof kPathRows[0] == kPathMethodCount);
// Pinning the first, a middle, and the last two rows makes a row inserted or removed anywhere
// before them fail to compile, since saved scripts refer to methods by number.
static_assert(kPathBuild == 0 && kPathIsWayTo == 35 && kPathLength == 52 && kPathFileOk == 53);
constexpr MethodSet kPathMethods = MakeMethodSet(kPathRows, path_unknown);
}  // namespace

PathObject::PathObject(ScriptClass* methods, const char* name) : PathWalker(methods, name) {
  // Every path object shares the one static method set.
  Builtins = &kPathMethods;
  // With the listener set to itself, the walker's notices come back to the two overrides below.
  Listener = this;
}

void PathObject::OnVertexReached() {
  // The script's "onvisit" is called only after the event has been enabled; otherwise the notice
  // is dropped.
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

// Each pass checks that v exists, then whether it is stop, then whether n moves are done, and only
// then steps to Prev. With a Prev chain 7, 4, 1 and stop -1, n = 2 gives 7, then 4, then returns
// 1. A stop equal to the starting v returns at once, and a negative n never matches, so the loop
// runs until a missing vertex or the bound and gives -1.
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

// Starts at From and follows Prev n times; n = 1 gives Prev(From), and a missing vertex at any
// step gives -1.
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

// Step minus n is computed in 64 bits and clamped, so an n of INT32_MIN cannot overflow. With a
// goal Step of 6 and n = 2 this is AheadVertex(4), and any n at or above Step gives -1.
int PathObject::BeforeGoalVertex(int n) const {
  const Vertex* g = Graph.At(To);
  if (!g) return -1;
  return AheadVertex(
      static_cast<int>(std::clamp<int64_t>(int64_t{g->Step} - n, INT32_MIN, INT32_MAX)));
}

void RegisterPathType() {
  RegisterBuiltinClass<PathObject>("path", kKindPath);
}

// A walk in progress is kept as its goal vertex's place on the screen: after a load the
// character walks on from where it stands, by the shortest way to that vertex.
void SavePathMore(ScriptObject& obj, SaveBytesWriter& out) {
  // The object is cast without a check, so only a PathObject may be passed here.
  auto& path = static_cast<PathObject&>(obj);
  const Vertex* goal = path.IsWalking() ? path.Graph.At(path.To) : nullptr;
  // The two coordinates are written even when there is no walk, as zeros, so the record is always
  // one byte followed by two 32-bit values.
  out.U8(goal ? 1 : 0);
  out.I32(goal ? WrapAdd(goal->X, path.PosX) : 0);
  out.I32(goal ? WrapAdd(goal->Y, path.PosY) : 0);
}

bool RestorePathMore(ScriptObject* obj, SaveBytesReader& in) {
  const uint8_t walking = in.U8();
  const int x = in.I32(), y = in.I32();
  // All three fields are read before Ok() is checked, so a short record fails as a whole; a flag
  // above 1 is refused as well.
  if (!in.Ok() || walking > 1) return false;
  auto* path = static_cast<PathObject*>(obj);
  // With no object, the record has already been read and is accepted, but nothing is applied.
  if (!path) return true;
  // Already on its way to that vertex (a load in place): the walk goes on as it is.
  const Vertex* now = path->IsWalking() ? path->Graph.At(path->To) : nullptr;
  // Compares screen positions, the graph origin plus the vertex, because the record holds those
  // and not a vertex index.
  if (walking && now && WrapAdd(now->X, path->PosX) == x && WrapAdd(now->Y, path->PosY) == y)
    return true;
  // A silent stop keeps "onfinish" from firing in the middle of a load.
  if (path->IsWalking()) path->Stop(StopNotice::kSilent);
  // A saved walk with no way from the current spot only warns; the load still succeeds.
  if (walking && path->GoTo(x, y) != 0)
    Warn("path %s: the saved walk cannot go on from here", path->Name.CStr());
  return true;
}

}  // namespace adv
