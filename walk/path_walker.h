// PathWalker: the path object. It joins a walk graph to the animation that plays a character.
// Asked to go to a point, it picks the enabled vertex nearest the character and the one nearest
// the point, searches the shortest way between them, and then moves the animation from vertex
// to vertex, one step each time the animation shows its next frame (the animation calls
// WalkStep through its walker link). On the way it turns the character through the eight
// compass directions, one direction per frame, switching between the walking actions
// (Base + direction, "gorr") and the standing ones ("stand" + direction) by name, and it can
// scale the character by the depth of the vertices through a zoom filter. It reports every
// vertex reached and the end of a walk or a turn to its WalkListener (the script binding
// raises "onvisit" and "onfinish" from them).
//
// The path object is an image in the scene (it draws the graph's vertices as dots while shown)
// that never catches the mouse. A vertex (X, Y) of the graph lies on screen at
// (X + PosX, Y + PosY).
//
// Lifetime: the animation is held weakly. When it is deleted, the walk ends without events and
// the object answers as if no animation had been linked. Events run script handlers that may
// delete the animation or this object; every step checks for that before it goes on.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "core/string.h"
#include "scene/animation.h"
#include "scene/canvas.h"
#include "scene/filter.h"
#include "scene/image.h"
#include "scene/stop_notice.h"
#include "walk/path_finder.h"
#include "walk/walk_graph.h"

namespace adv {

// The walking speed before a build, a copy or "setanstep" sets one: pixels per frame.
constexpr float kDefaultAnimationStep = 4.0f;

// What a walk reports to whoever drives it; the script binding turns these into the script
// events "onvisit" and "onfinish".
class WalkListener {
 public:
  // A vertex of the way was reached (the walker's From is that vertex).
  virtual void OnVertexReached() = 0;
  // A walk or a turn ended.
  virtual void OnWalkFinished() = 0;

 protected:
  ~WalkListener() = default;
};

class PathWalker : public Image, public AnimationWalker {
 public:
  // Registers the object in the scene under `name`; hidden, no graph, nothing linked.
  explicit PathWalker(ScriptClass* cls = nullptr, const char* name = "");
  ~PathWalker() override;

  // --- image operations ---
  // Draws a dot at every enabled vertex while the object is shown.
  void Draw() override;
  // The graph's offset on the screen.
  void Move(int dx, int dy) override;
  void SetPos(int x, int y) override;
  // A path object never catches the mouse.
  bool IsIn(int x, int y, int mustBeVisible, int mustBeOpaque) override;
  // Tells the listener (if any) instead of the signal's callback.
  void OnFinish() override;
  void OnRetire() override;

  // --- the animation's walker link ---
  void WalkStep() override;
  void LoopWalkAction() override;

  // Tells the listener (if any).
  virtual void OnVisit();
  // Receives the walk's reports; null: nobody listens.
  WalkListener* Listener = nullptr;

  // --- the graph ---
  // Empties the graph and forgets the animation and the walk; the build figures go back to a
  // single screen-sized cell. A linked filter stays.
  void Reset();
  // Builds the graph from `file`: a graph file (name ending in "ptf", loaded as it stands), a
  // mask animation (ending in "pyz") or a mask picture (anything else), in cells of
  // cellW x cellH; `step` becomes the walking speed and `tag` is kept. The object is reset
  // first. False, with one message line, when a cell size is outside 1 .. the screen's size,
  // the step outside 0 .. the screen's height (both excluded), or the mask does not load.
  bool Build(const char* file, int cellW, int cellH, float step, int tag);
  // Makes the graph a copy of src's (vertices with their edges and weights, the build figures
  // and the tag); `step` becomes the walking speed. The object is reset first. False when the
  // step is outside 0 .. the screen's height or src has no graph.
  bool CopyGraphOf(const PathWalker& src, float step);
  // Loads a graph file with the current z size.
  LoadResult LoadGraph(const char* path);
  // Joins vertices a and b in both directions with their distance (depth counts ZSize pixels
  // per unit).
  bool Connect(int a, int b);

  // --- the animation and the filter ---
  // Links the animation that walks. Linking another animation than the linked one first ends
  // a walk in progress (without events) and removes the scaling filter from the old one.
  void LinkAnima(Animation* anim);
  void UnlinkAnima();
  // A new zoom filter on the animation, pivoting on its position, so that zooming keeps the
  // character's feet in place. Nothing without an animation.
  void LinkFilter();
  void UnlinkFilter();
  // Zooms the character by the depth of the vertex nearest to it.
  void ScaleAn();
  // Shows frame 0 of the standing action of the direction the last walk ended in.
  void Stand();

  // --- walking ---
  // Picks From (the enabled vertex nearest the character) and To (the one nearest the screen
  // point); false without a graph, an animation or an enabled vertex. With forWalk, an
  // excluded vertex is passed over as goal once and its flag cleared. While a walk is in
  // progress the ends are only looked at, never stored, so the walk goes on undisturbed.
  bool ChooseEnds(int x, int y, EndsFor use);
  // Starts a walk to the vertex nearest (x, y): 0, or -1 when there is no animation, no
  // enabled vertex or no way.
  int GoTo(int x, int y);
  // Ends a walk or a turn; with notify, the animation's own finish event and then "onfinish".
  void Stop(StopNotice notice);
  // Turns the character to a direction without walking, one direction per frame.
  void Turn(const char* dir);
  // Ends any walk and measures the way to the vertex nearest (x, y): the length along the
  // edges from the vertex nearest the character; -1.0 when there is no way.
  float Length(int x, int y);
  bool IsWalking() const { return static_cast<bool>(Walking); }
  bool IsStanding();

  // --- setters with their checks (a refused value leaves the field and writes one line) ---
  void SetAnimationStep(float v);
  void SetZSize(float v);
  void SetScalePower(float v);

  // The vertices at the two ends of the segment being walked, or null.
  Vertex* AnVertex() { return Graph.At(AnIndex); }
  Vertex* An2Vertex() { return Graph.At(An2Index); }
  Animation* LinkedAnima() const { return Anima.Get(); }
  Filter* ScaleFilter() const { return ZoomFilter.get(); }

  WalkGraph Graph;
  std::unique_ptr<Canvas> Dot;
  int BuildTag = 0;
  int CellW = 0;
  int CellH = 0;
  int Cols = 0;
  int Rows = 0;
  float AnimationStep = kDefaultAnimationStep;
  String StandAction;
  int From = -1;
  int To = -1;
  int AnIndex = -1;
  int An2Index = -1;
  float SegDx = 0, SegDy = 0, SegDz = 0;
  float DoneX = 0, DoneY = 0, DoneZ = 0;
  float CarryX = 0, CarryY = 0;
  float StepX = 0, StepY = 0, StepZ = 0;
  float SegLen = 0;
  float ZSize = 0;
  int MoveType = 0;
  int PosX = 0;
  int PosY = 0;
  String Base{"go"};
  String StandPrefix{"stand"};
  std::string WantDir;
  int LetTurn = 0;
  float ScalePower = 1.0f;

 private:
  void SetCourse(int x, int y);
  void TurnTo(const char* dir);
  // Plays `name` on the walking animation keeping the frame number (frame 0 when the new
  // action is shorter).
  void SwitchKeepingFrame(const std::string& name);
  // The direction a turn from `current` aims at: `wanted` when the animation has its walking
  // action (otherwise reported once), else the nearest direction it has one for, the one it
  // faces when that is as near; `wanted` when it has no walking action at all.
  std::string TurnTarget(Animation* anim, const std::string& wanted, const std::string& current);
  bool HasWalkingAction(Animation* anim, const char* dir);
  // The next action of a turn from `current` towards WantDir with the given prefix: the
  // neighbouring direction, the wanted one when the animation lacks the neighbour, the wanted
  // walking action when it lacks that too, or empty (the turn is then given up).
  std::string TurnAction(const std::string& prefix, const std::string& current);
  // The action of that name exists; otherwise one message line (once per name).
  bool HasAction(Animation* anim, const std::string& name);
  // Restarts the walking animation's current action when it is not playing.
  void KeepPlaying();
  void SetZoom(float zoom);
  // The walk goes on: the object and its walking animation are both alive.
  bool Live() const { return IsAlive() && Walking; }
  // Ends the animation's link to this object, if it still points here.
  void ReleaseWalking();

  Weak<Animation> Anima;
  Weak<Animation> Walking;
  std::unique_ptr<Filter> ZoomFilter;
  PathFinder Search;
  std::set<std::string> MissingReported;
  // Counts the walks and turns asked for, so that a step can tell when a handler it ran asked
  // for a new one.
  unsigned PlanSerial = 0;
};

}  // namespace adv
