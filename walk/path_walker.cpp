#include "walk/path_walker.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "core/log.h"
#include "scene/scene.h"
#include "walk/directions.h"
#include "walk/walk_mask.h"
#include "walk/walk_math.h"

namespace adv {

namespace {

// The last two characters of an action name: the direction it faces.
std::string LastTwo(const char* name) {
  const size_t n = name ? std::strlen(name) : 0;
  return std::string(name ? name + (n >= 2 ? n - 2 : 0) : "");
}

bool NameEndsWith(const char* name, const char* tail) {
  const size_t n = std::strlen(name);
  const size_t t = std::strlen(tail);
  return n >= t && std::memcmp(name + n - t, tail, t) == 0;
}

// Truncation towards zero that saturates at the int range; not a number gives 0.
int TruncToInt(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483520.0f) return INT_MAX;
  if (v <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(v);
}

// Positions the walker moves an animation to stay within +-2^30, so that sums with sizes and
// offsets elsewhere keep within the int range.
constexpr int64_t kFarthest = int64_t{1} << 30;

int MoveWithin(int from, int delta) {
  const int64_t to = std::clamp<int64_t>(int64_t{from} + delta, -kFarthest, kFarthest);
  return static_cast<int>(to - from);
}

// An int64 difference as an int, saturating.
int SaturateInt(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

}  // namespace

PathWalker::PathWalker(ScriptClass* cls, const char* name) : Image(cls) {
  if (gScene) gScene->AddImage(this);
  SetName(name ? name : "");
  ZSize = static_cast<float>(gScreenHeight) / 2.0f;
  Reset();
  SetPos(0, 0);
  Dot = std::make_unique<Canvas>(0, 0, 2, 2);
  Dot->FillRGBA(255, 255, 255, 255);
  Dot->Show();
  Hide();
}

PathWalker::~PathWalker() {
  ReleaseWalking();
  UnlinkFilter();
  Reset();
  if (gScene) gScene->RemoveImage(this);
}

void PathWalker::OnRetire() {
  ReleaseWalking();
  Walking = nullptr;
  UnlinkFilter();
  Image::OnRetire();
}

void PathWalker::ReleaseWalking() {
  Animation* w = Walking.Get();
  if (!w) return;
  AnimationWalker* now = w->GetWalker();
  // Null here means the link is gone or points at this object after it was retired.
  if (now == this || now == nullptr) w->SetWalker(nullptr);
}

// ---- the image side -----------------------------------------------------------------------

void PathWalker::Draw() {
  if (!Visible || !Dot) return;
  for (int i = 0; i < Graph.Count(); ++i) {
    const Vertex* v = Graph.At(i);
    if (!v || !v->Enabled) continue;
    Dot->SetPos(SaturateInt(int64_t{v->X} + PosX), SaturateInt(int64_t{v->Y} + PosY));
    Dot->Draw();
  }
}

void PathWalker::Move(int dx, int dy) {
  PosX = WrapAdd(PosX, dx);
  PosY = WrapAdd(PosY, dy);
  if (Visible) RequestRedraw();
}

void PathWalker::SetPos(int x, int y) {
  PosX = x;
  PosY = y;
  if (Visible) RequestRedraw();
}

bool PathWalker::IsIn(int, int, int, int) {
  return false;
}

void PathWalker::OnFinish() {
  if (Listener) Listener->OnWalkFinished();
}

void PathWalker::OnVisit() {
  if (Listener) Listener->OnVertexReached();
}

void PathWalker::LoopWalkAction() {
  if (Animation* w = Walking.Get()) w->Play(-1);
}

// ---- the graph ----------------------------------------------------------------------------

void PathWalker::Reset() {
  // The animation would otherwise keep calling an object that no longer walks it and never
  // loop or stop its action again.
  ReleaseWalking();
  Walking = nullptr;
  Anima = nullptr;
  Cols = Rows = 0;
  CellW = gScreenWidth;
  CellH = gScreenHeight;
  From = To = -1;
  AnIndex = An2Index = -1;
  Graph.Clear();
}

LoadResult PathWalker::LoadGraph(const char* path) {
  return Graph.LoadGraph(path, ZSize);
}

bool PathWalker::Connect(int a, int b) {
  return Graph.Connect(a, b, ZSize);
}

bool PathWalker::Build(const char* file, int cellW, int cellH, float step, int tag) {
  const char* name = file ? file : "";
  Reset();
  if (cellW < 1 || cellW > gScreenWidth || cellH < 1 || cellH > gScreenHeight) {
    Warn("path %s build: cell %d x %d outside 1 x 1 .. %d x %d", Name.CStr(), cellW, cellH,
         gScreenWidth, gScreenHeight);
    return false;
  }
  if (!(step > 0.0f) || !(step < static_cast<float>(gScreenHeight))) {
    Warn("path %s build: step %g outside 0 .. %d", Name.CStr(), static_cast<double>(step),
         gScreenHeight);
    return false;
  }
  if (NameEndsWith(name, "ptf")) {
    LoadGraph(name);
    return true;
  }
  WalkMask mask;
  if (!mask.Load(name) || !mask.PrepareGrid(cellW, cellH)) return false;
  const int w = mask.Width();
  const int h = mask.Height();
  BuildTag = tag;
  AnimationStep = step;
  Anima = nullptr;
  CellW = cellW;
  CellH = cellH;
  Cols = SaturateInt(w / cellW + int64_t{1});
  Rows = SaturateInt(h / cellH + int64_t{1});
  if (cellW > w || cellH > h) {
    Warn("path %s build: cell %d x %d larger than the mask %s (%d x %d)", Name.CStr(), cellW, cellH,
         name, w, h);
  }
  Graph.BuildGrid(w, h, cellW, cellH, [&mask](int x, int y) { return mask.PathIdAt(x, y); });
  return true;
}

bool PathWalker::CopyGraphOf(const PathWalker& src, float step) {
  Reset();
  if (!(step > 0.0f) || !(step < static_cast<float>(gScreenHeight))) {
    Warn("path %s copy: step %g outside 0 .. %d", Name.CStr(), static_cast<double>(step),
         gScreenHeight);
    return false;
  }
  if (&src == this || src.Graph.Count() == 0) return false;
  BuildTag = src.BuildTag;
  CellW = src.CellW;
  Cols = src.Cols;
  CellH = src.CellH;
  Rows = src.Rows;
  AnimationStep = step;
  Anima = nullptr;
  Graph.CopyFrom(src.Graph);
  return true;
}

// ---- the animation and the filter ---------------------------------------------------------

void PathWalker::LinkAnima(Animation* anim) {
  // A walk or a filter belongs to the animation it was made for.
  if (Walking && Walking.Get() != anim) {
    ReleaseWalking();
    Walking = nullptr;
  }
  if (ZoomFilter && ZoomFilter->Target.Get() != static_cast<Image*>(anim)) UnlinkFilter();
  Anima = anim;
}

void PathWalker::UnlinkAnima() {
  UnlinkFilter();
  ReleaseWalking();
  Walking = nullptr;
  Anima = nullptr;
}

void PathWalker::LinkFilter() {
  Animation* a = Anima.Get();
  if (!a) return;
  UnlinkFilter();
  ZoomFilter = std::make_unique<Filter>();
  ZoomFilter->PivotType = 1;
  ZoomFilter->Link(a);
}

void PathWalker::UnlinkFilter() {
  if (!ZoomFilter) return;
  ZoomFilter->Unlink();
  ZoomFilter.reset();
}

void PathWalker::SetZoom(float zoom) {
  if (!ZoomFilter) return;
  // Not a number, or no size at all, is the smallest size the walk uses.
  if (!(zoom > 0.0f)) zoom = 0.01f;
  const double z = zoom;
  if (ZoomFilter->ZoomX != z || ZoomFilter->ZoomY != z) ZoomFilter->SetZoom(z, z);
  RequestRedraw();
}

void PathWalker::ScaleAn() {
  Animation* a = Anima.Get();
  if (!a || !ZoomFilter) return;
  const Vertex* v = Graph.At(Graph.Nearest(SaturateInt(int64_t{a->GetRawX()} - PosX),
                                           SaturateInt(int64_t{a->GetRawY()} - PosY)));
  if (!v) return;
  SetZoom((v->Z + 1.0f) * ScalePower + (1.0f - ScalePower));
}

void PathWalker::Stand() {
  Animation* a = Anima.Get();
  if (a && StandAction.Length() > 0) a->SetFrame(StandAction.CStr(), 0);
}

// ---- setters ------------------------------------------------------------------------------

void PathWalker::SetAnimationStep(float v) {
  if (!(v > 0.0f)) return;
  if (!std::isfinite(v)) {
    Warn("path %s setanstep: %g is not a speed", Name.CStr(), static_cast<double>(v));
    return;
  }
  AnimationStep = v;
}

void PathWalker::SetZSize(float v) {
  if (!(v >= 0.0f)) return;
  if (!std::isfinite(v)) {
    Warn("path %s setzsize: %g is not a size", Name.CStr(), static_cast<double>(v));
    return;
  }
  ZSize = v;
}

void PathWalker::SetScalePower(float v) {
  if (!std::isfinite(v)) {
    Warn("path %s setscalepower: %g is not a number", Name.CStr(), static_cast<double>(v));
    return;
  }
  ScalePower = v;
}

// ---- walking ------------------------------------------------------------------------------

bool PathWalker::ChooseEnds(int x, int y, EndsFor use) {
  Animation* a = Anima.Get();
  if (Graph.Count() == 0 || !a) return false;
  const WayEnds ends = adv::ChooseEnds(Graph, a->GetRawX(), a->GetRawY(), x, y, PosX, PosY, use);
  if (use == EndsFor::kWalk || !IsWalking()) {
    From = ends.From;
    To = ends.To;
  }
  return ends.Found();
}

int PathWalker::GoTo(int x, int y) {
  LifetimeScope scope;
  ++PlanSerial;
  AnIndex = An2Index = -1;
  if (!Anima) {
    Warn("path %s goto: no animation is linked", Name.CStr());
    return -1;
  }
  if (Graph.Count() == 0) {
    Warn("path %s goto: the path has no graph", Name.CStr());
    return -1;
  }
  if (!ChooseEnds(x, y, EndsFor::kWalk)) return -1;
  if (!Search.ShortestFrom(Graph, To) || Graph.Dist(From) < 0.0f) return -1;
  // Number the way; Prev leads from every vertex the search reached to the goal.
  int step = 0;
  for (Vertex* v = Graph.At(From); v && step <= Graph.Count();
       v = Graph.At(Graph.Prev(v->Index()))) {
    v->Step = step++;
    if (v->Index() == To) break;
  }
  OnStart();
  Animation* a = Anima.Get();
  if (!IsAlive() || !a) return -1;
  SegDx = SegDy = SegDz = 0;
  DoneX = DoneY = DoneZ = 0;
  CarryX = CarryY = 0;
  Walking = a;
  a->SetWalker(this);
  SetCourse(x, y);
  return 0;
}

bool PathWalker::IsStanding() {
  Animation* w = Walking.Get();
  if (!w) return false;
  const char* name = w->ActionName();
  const char* prefix = StandPrefix.CStr() ? StandPrefix.CStr() : "";
  return name && std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

bool PathWalker::HasAction(Animation* anim, const std::string& name) {
  if (anim->ActionIndex(name.c_str()) < anim->NofActions()) return true;
  if (MissingReported.insert(name).second) {
    Warn("path %s: the animation %s has no action \"%s\"", Name.CStr(),
         anim->Name.CStr() ? anim->Name.CStr() : "", name.c_str());
  }
  return false;
}

void PathWalker::KeepPlaying() {
  Animation* w = Walking.Get();
  if (w && !w->IsPlaying()) w->Play(-1);
}

bool PathWalker::HasWalkingAction(Animation* anim, const char* dir) {
  const std::string name = Base.CStr() + std::string(dir);
  return anim->ActionIndex(name.c_str()) < anim->NofActions();
}

std::string PathWalker::TurnTarget(Animation* anim, const std::string& wanted,
                                   const std::string& current) {
  if (HasAction(anim, Base.CStr() + wanted)) return wanted;
  // A character drawn for fewer directions (four, or only left and right) turns to the
  // nearest one it has, and walks on as it faces when that is as near: a walk must never end
  // for want of a picture.
  const int w = DirectionNumber(wanted);
  const int c = DirectionNumber(current);
  auto apart = [](int a, int b) {
    const int d = ((a - b) % 8 + 8) % 8;
    return std::min(d, 8 - d);
  };
  int best = -1;
  for (int i = 0; i < 8; ++i) {
    if (!HasWalkingAction(anim, DirectionName(i))) continue;
    if (best < 0 || apart(i, w) < apart(best, w) ||
        (apart(i, w) == apart(best, w) && apart(i, c) < apart(best, c)))
      best = i;
  }
  return best < 0 ? wanted : DirectionName(best);
}

std::string PathWalker::TurnAction(const std::string& prefix, const std::string& current) {
  Animation* w = Walking.Get();
  if (!w) return "";
  // A character may lack the in-between directions (one that only walks left and right):
  // it then turns to the wanted one at once, and one without a standing action for it steps
  // straight into the walking one.
  for (const std::string& next :
       {prefix + NextDirection(current, WantDir), prefix + WantDir, Base.CStr() + WantDir}) {
    if (w->ActionIndex(next.c_str()) < w->NofActions()) return next;
  }
  return "";
}

void PathWalker::SwitchKeepingFrame(const std::string& name) {
  Animation* w = Walking.Get();
  if (!w) return;
  const int f = w->FrameNr();
  w->Stop(StopNotice::kSilent);
  if (!Live() || Walking.Get() != w) return;
  w->Play(name.c_str());
  if (!Live() || Walking.Get() != w) return;
  if (f < w->FrameCount()) w->SetFrame(f);
}

void PathWalker::SetCourse(int x, int y) {
  Animation* w = Walking.Get();
  if (!w) return;
  AnIndex = From;
  if (From == To) {
    An2Index = AnIndex;
    const int64_t dx = int64_t{x} - w->GetRawX();
    const int64_t dy = int64_t{y} - w->GetRawY();
    if (LetTurn == 0 || (dx == 0 && dy == 0)) {
      WantDir.clear();
      KeepPlaying();
    } else {
      TurnTo(DirectionOf(dx, dy, MoveType));
    }
    return;
  }
  An2Index = Graph.Prev(AnIndex);
  const Vertex* a = AnVertex();
  const Vertex* b = An2Vertex();
  if (!a || !b) return;  // a broken way: the next step ends the walk
  TurnTo(SegmentDirection(*a, *b, MoveType, ZoomFilter ? ScalePower * ZSize : 0.0f));
}

void PathWalker::TurnTo(const char* dir) {
  // Any text that is not a direction counts as "lu", as in the turning order; a turn to it
  // then ends like any other.
  WantDir = DirectionName(DirectionNumber(std::string(dir ? dir : "").substr(0, 2)));
  ScaleAn();
  Animation* w = Walking.Get();
  if (!w) return;
  const std::string cur = LastTwo(w->ActionName());
  WantDir = TurnTarget(w, WantDir, cur);
  if (From == To) {
    KeepPlaying();
    return;
  }
  if (WantDir == cur) {
    const std::string name = Base.CStr() + WantDir;
    WantDir.clear();
    if (name != w->ActionName() && HasAction(w, name))
      SwitchKeepingFrame(name);
    else
      KeepPlaying();
  } else if (!IsStanding()) {
    const std::string next = TurnAction(Base.CStr(), cur);
    if (next.empty()) {
      WantDir.clear();
      KeepPlaying();
    } else {
      SwitchKeepingFrame(next);
    }
  } else {
    const std::string next = TurnAction(StandPrefix.CStr(), cur);
    if (next.empty()) {
      WantDir.clear();
      KeepPlaying();
    } else {
      w->Play(next.c_str());
      if (ZoomFilter && Live()) ScaleAn();
    }
  }
}

void PathWalker::Turn(const char* dir) {
  LifetimeScope scope;
  ++PlanSerial;
  AnIndex = An2Index = -1;
  Animation* a = Anima.Get();
  if (!a) {
    Warn("path %s turn: no animation is linked", Name.CStr());
    return;
  }
  Walking = a;
  a->SetWalker(this);
  TurnTo(dir);
}

void PathWalker::Stop(StopNotice notice) {
  Animation* w = Walking.Get();
  if (!w) return;
  LifetimeScope scope;
  StandAction = "stand";
  StandAction.Append(LastTwo(w->ActionName()).c_str());
  ReleaseWalking();
  Walking = nullptr;
  // Notified, the animation's own finish event runs first; its handler may start a new walk.
  w->Stop(notice);
  if (notice == StopNotice::kNotify && IsAlive()) OnFinish();
}

float PathWalker::Length(int x, int y) {
  Stop(StopNotice::kSilent);
  AnIndex = An2Index = -1;
  if (!ChooseEnds(x, y, EndsFor::kWalk)) return -1.0f;
  if (!Search.ShortestFrom(Graph, To) || Graph.Dist(From) < 0.0f) return -1.0f;
  return Graph.Dist(From);
}

void PathWalker::WalkStep() {
  LifetimeScope scope;
  Animation* w = Walking.Get();
  if (!w) return;
  auto live = [this, w] { return IsAlive() && Walking.Get() == w; };

  if (!WantDir.empty()) {
    const std::string cur = LastTwo(w->ActionName());
    if (WantDir == cur) {
      const std::string name = Base.CStr() + WantDir;
      WantDir.clear();
      if (HasAction(w, name)) {
        const int f = IsStanding() ? 0 : w->FrameNr();
        w->Stop(StopNotice::kSilent);
        if (!live()) return;
        w->Play(name.c_str());
        if (!live()) return;
        w->SetFrame(f);
        if (!live()) return;
      }
    } else {
      const std::string next = TurnAction(IsStanding() ? StandPrefix.CStr() : Base.CStr(), cur);
      if (!next.empty()) {
        w->Play(next.c_str());
        return;
      }
      WantDir.clear();  // the turn is given up; the character goes on as it faces
    }
  }

  if (IsStanding() || !AnVertex() || !An2Vertex()) {
    Stop(StopNotice::kNotify);
    return;
  }
  if (Vertex* b = An2Vertex(); b->Excluded) {
    b->Excluded = false;
    return;
  }
  if (SegDx - std::fabs(DoneX) <= 0.1f && SegDy - std::fabs(DoneY) <= 0.1f &&
      SegDz - std::fabs(DoneZ) <= 0.1f) {
    const unsigned plan = PlanSerial;
    OnVisit();
    // A handler that stopped the walk, or asked for a new walk or turn, has the last word; a
    // new walk starts at the next frame with the visit of its own start vertex.
    if (!live() || PlanSerial != plan) return;
    if (From == To) {
      Stop(StopNotice::kNotify);
      return;
    }
    SetCourse(0, 0);
    if (!live()) return;
    const Vertex* a = AnVertex();
    const Vertex* b = An2Vertex();
    if (!a || !b) {
      Stop(StopNotice::kNotify);
      return;
    }
    SegDx = static_cast<float>(static_cast<double>(b->X) + PosX - w->GetRawX());
    SegDy = static_cast<float>(static_cast<double>(b->Y) + PosY - w->GetRawY());
    SegDz = ScalePower * ZSize * (b->Z - a->Z);
    SegLen = std::sqrt(SegDz * SegDz + SegDy * SegDy + SegDx * SegDx);
    if (!std::isfinite(SegLen)) {
      // Beyond the float range: the segment is taken as reached at once.
      SegDx = SegDy = SegDz = SegLen = 0;
    }
    DoneX = DoneY = DoneZ = CarryX = CarryY = 0;
    if (SegLen > 0.0f) {
      StepX = SegDx / SegLen * AnimationStep;
      StepY = SegDy / SegLen * AnimationStep;
      StepZ = SegDz / SegLen * AnimationStep;
    } else {
      // A segment of length 0 moves nothing; the next step finds it reached.
      StepX = StepY = StepZ = 0;
    }
    SegDx = std::fabs(SegDx);
    SegDy = std::fabs(SegDy);
    SegDz = std::fabs(SegDz);
    From = b->Index();
  }

  const Vertex* a = AnVertex();
  const Vertex* b = An2Vertex();
  const float t =
      SegLen > 0.0f ? std::sqrt(DoneZ * DoneZ + DoneY * DoneY + DoneX * DoneX) / SegLen : 1.0f;
  float scale = (1.0f - ScalePower) + ScalePower * ((b->Z + 1.0f) * t + (a->Z + 1.0f) * (1.0f - t));
  if (!(scale > 0.0f)) scale = 0.01f;
  float sx = StepX, sy = StepY, sz = StepZ;
  if (ZoomFilter) {
    // A smaller character walks slower.
    sx *= scale;
    sy *= scale;
    sz *= scale;
  }
  DoneX += sx;
  DoneY += sy;
  DoneZ += sz;
  CarryX += sx;
  CarryY += sy;
  const int ix = TruncToInt(CarryX);
  const int iy = TruncToInt(CarryY);
  w->Move(MoveWithin(w->GetRawX(), ix), MoveWithin(w->GetRawY(), iy));
  CarryX -= static_cast<float>(ix);
  CarryY -= static_cast<float>(iy);
  if (ZoomFilter) SetZoom(scale);
}

}  // namespace adv
