// The script type "path" (PathObject): a walk graph with the walker that moves a character's
// animation along it. Scripts load or build the graph, link the animation, send it to clicked
// points ("goto"), turn it, ask where it is on the way, and show the vertices as dots. The
// events "onvisit" (a vertex reached) and "onfinish" (a walk or a turn ended) call the script
// once enabled with "addmethod".
#pragma once

#include "object/method_table.h"
#include "script/variables.h"
#include "walk/path_walker.h"

namespace adv {

// The method table: constant, name, second name, what it does (arguments in push order).
#define PATH_METHODS(X)                                                                            \
  X(kPathBuild, "build", "", path_build,                                                           \
    "file, cellW, cellH, step, tag: reset, then load a \".ptf\" graph file or build a grid of "    \
    "cellW x cellH cells over a mask picture (or a \".pyz\" mask animation, one path id per "      \
    "action); step is the walking speed")                                                          \
  X(kPathGoTo, "goto", "", path_goto,                                                              \
    "x, y: walk the shortest way to the vertex nearest the point; push 0, or -1 when there is "    \
    "no way")                                                                                      \
  X(kPathStop, "stop", "", path_stop, "notify: end the walk or turn; non-zero fires onfinish")     \
  X(kPathShow, "show", "", path_show, "draw the enabled vertices as dots")                         \
  X(kPathHide, "hide", "", path_hide, "draw no dots")                                              \
  X(kPathCopy, "copy", "", path_copy,                                                              \
    "name, step: reset, then copy that path's graph; step is the speed")                           \
  X(kPathStand, "stand", "", path_stand,                                                           \
    "show frame 0 of the standing action the last walk ended in")                                  \
  X(kPathIsWalking, "iswalking", "", path_iswalking, "push 1 while walking or turning, else 0")    \
  X(kPathMove, "move", "", path_move, "dx, dy: move the graph on the screen")                      \
  X(kPathSetPos, "setpos", "", path_setpos, "x, y: place the graph's origin on the screen")        \
  X(kPathEnable, "enable", "", path_enable, "id: enable the vertices of that path id")             \
  X(kPathDisable, "disable", "", path_disable, "id: disable the vertices of that path id")         \
  X(kPathSetAnStep, "setanstep", "", path_setanstep,                                               \
    "v: walking speed in pixels per frame (v > 0)")                                                \
  X(kPathSetZ, "setz", "", path_setz, "z: set the depth among images")                             \
  X(kPathGetZ, "getz", "", path_getz, "push the depth")                                            \
  X(kPathGetIdPath, "getidpath", "", path_getidpath, "x, y: push -1")                              \
  X(kPathGetPosX, "getposx", "", path_getposx, "push the graph's x on the screen")                 \
  X(kPathGetPosY, "getposy", "", path_getposy, "push the graph's y on the screen")                 \
  X(kPathGetPx, "getpx", "", path_getposx, "push the graph's x on the screen")                     \
  X(kPathGetPy, "getpy", "", path_getposy, "push the graph's y on the screen")                     \
  X(kPathIsEnabled, "isenabled", "", path_isenabled,                                               \
    "id: push 1 or 0 for the first vertex of that path id; nothing when there is none")            \
  X(kPathLinkAnima, "linkanima", "", path_linkanima, "name: the animation that walks")             \
  X(kPathGetIdAnPath, "getidanpath", "", path_getidanpath,                                         \
    "push the path id of the vertex the segment being walked starts at (-1: none or disabled)")    \
  X(kPathGetIdAn2Path, "getidan2path", "", path_getidan2path,                                      \
    "push the path id of the vertex the segment being walked ends at (-1: none or disabled)")      \
  X(kPathGetIdGoPath, "getidgopath", "", path_getidgopath,                                         \
    "push the path id of the goal vertex (-1: none)")                                              \
  X(kPathGetIdAn, "getidan", "", path_getidan,                                                     \
    "push the index of the vertex the segment being walked starts at (-1: none or disabled)")      \
  X(kPathGetIdAn2, "getidan2", "", path_getidan2,                                                  \
    "push the index of the vertex the segment being walked ends at (-1: none or disabled)")        \
  X(kPathGetIdGo, "getidgo", "", path_getidgo, "push the index of the goal vertex (-1: none)")     \
  X(kPathSetBase, "setbase", "", path_setbase,                                                     \
    "prefix: walking actions are prefix + direction (\"go\")")                                     \
  X(kPathGetBase, "getbase", "", path_getbase, "push the prefix of the walking actions")           \
  X(kPathDotColor, "dotcolor", "", path_dotcolor, "r, g, b: colour of the dots")                   \
  X(kPathSetZSize, "setzsize", "", path_setzsize, "v: pixels per unit of vertex depth (v >= 0)")   \
  X(kPathLinkFilter, "linkfilter", "", path_linkfilter,                                            \
    "scale the animation by the depth of the vertices")                                            \
  X(kPathUnlinkFilter, "unlinkfilter", "", path_unlinkfilter, "stop scaling the animation")        \
  X(kPathSetScalePower, "setscalepower", "", path_setscalepower,                                   \
    "v: how strongly depth changes size and speed (1: fully, 0: not at all)")                      \
  X(kPathIsWayTo, "iswayto", "", path_iswayto,                                                     \
    "x, y: push 1 when there are enabled vertices to start and end a walk there, else 0")          \
  X(kPathExcludeV, "excludev", "", path_excludev,                                                  \
    "i: pass vertex i over once, as the goal of the next walk or by a pause before it")            \
  X(kPathScaleAn, "scalean", "", path_scalean,                                                     \
    "zoom the animation by the depth of the vertex nearest it")                                    \
  X(kPathGetFromVer, "getfromver", "", path_getfromver,                                            \
    "v, n, stop: push the vertex n steps from v towards the goal; stop when met on the way; -1 "   \
    "when the way breaks")                                                                         \
  X(kPathGetGoVer, "getgover", "", path_getgover,                                                  \
    "n: push the vertex n steps before the goal on the way (-1: none)")                            \
  X(kPathGetXVer, "getxver", "", path_getxver,                                                     \
    "i: push vertex i's x on the screen (0: no vertex)")                                           \
  X(kPathGetYVer, "getyver", "", path_getyver,                                                     \
    "i: push vertex i's y on the screen (0: no vertex)")                                           \
  X(kPathGetAnVer, "getanver", "", path_getanver,                                                  \
    "n: push the vertex n steps ahead of the one being walked to (-1: n <= 0 or none)")            \
  X(kPathGetByName, "getbyname", "", path_getbyname,                                               \
    "id: push the first vertex of that path id (-1: none)")                                        \
  X(kPathUnlinkAnima, "unlinkanima", "", path_unlinkanima,                                         \
    "forget the animation (and its scaling)")                                                      \
  X(kPathTurn, "turn", "", path_turn,                                                              \
    "dir: turn the animation to \"uu\", \"ru\", \"rr\" ... \"lu\"")                                \
  X(kPathLetTurn, "letturn", "", path_letturn,                                                     \
    "v: non-zero: a walk to the vertex the animation stands at turns it to the point")             \
  X(kPathCanTurn, "canturn", "", path_canturn, "push the letturn value")                           \
  X(kPathVecDir, "vecdir", "", path_vecdir, "dx, dy: push the direction name of that move")        \
  X(kPathShift, "shift", "", path_shift, "dx, dy: move every vertex of the graph")                 \
  X(kPathGetMoveType, "getmovetype", "", path_getmovetype, "push the move type")                   \
  X(kPathSetMoveType, "setmovetype", "", path_setmovetype,                                         \
    "v: 0 eight directions, 1 only left and right")                                                \
  X(kPathLength, "length", "", path_length,                                                        \
    "x, y: end any walk; push the length of the way to the vertex nearest the point (-1.0: none)") \
  X(kPathFileOk, "fileok", "", object_fileok,                                                      \
    "push 1 when the last build read its file and made a graph with vertices, else 0 (0 before "   \
    "any)")

// Each row becomes its constant in order, so kPathBuild is 0 and kPathFileOk is 53, and
// kPathMethodCount ends up as the number of rows (54), which the static_assert in path.cpp ties to
// kPathRows. Scripts keep these numbers, so a new row goes at the end. The rows "getpx" and
// "getpy" reuse the getposx and getposy handlers but keep numbers of their own.
enum PathMethod { PATH_METHODS(METHOD_ENUM) kPathMethodCount };

// One object is both the walker and its own WalkListener, so the walk's notices never leave it;
// the walking state, graph and flags such as FileOk, set by "build" and read by "fileok", come
// from PathWalker, which the handlers in path.cpp reach through this type.
class PathObject : public PathWalker, public WalkListener {
 public:
  // Besides passing the class and name to PathWalker, the constructor installs the static method
  // set as Builtins and registers the object as its own Listener; all path objects share one set.
  PathObject(ScriptClass* methods, const char* name);
  // Defaulted in path.cpp; the class itself frees nothing of its own.
  ~PathObject() override;

  // Raise "onvisit" and "onfinish" (each once the script enabled it).
  void OnVertexReached() override;
  // Raises the script's "onfinish" when a walk or turn ends, for example through "stop" with a
  // non-zero argument; a silent stop, as used when restoring a save, does not call it, and without
  // an enabling "addmethod" the notice is dropped.
  void OnWalkFinished() override;

  // Builds the class named "path" from kPathRows and keeps it in Methods; FreeMethods clears
  // Methods before freeing, so the pointer never outlives the table.
  static void RegisterMethods();
  static void FreeMethods();
  // Shared by every path object; it stays null until RegisterMethods runs and again after
  // FreeMethods.
  static ScriptClass* Methods;

  // The method-level answers that read the way ("getfromver", "getanver", "getgover").
  int FromVertex(int v, int n, int stop) const;
  // Follows Graph.Prev from From, exactly n times; an n of 0 or below, or a break in the chain,
  // gives -1, and it never checks Enabled or Excluded.
  int AheadVertex(int n) const;
  // Converts a count measured back from the goal into one measured from From, using the goal
  // vertex's Step: a goal with Step 10 and n = 3 answers AheadVertex(7). A missing goal gives -1,
  // and so does any n at or above Step, because AheadVertex refuses counts of 0 or below.
  int BeforeGoalVertex(int n) const;
};

// Enters "path" among the interpreter's built-in types (done once at start-up).
void RegisterPathType();

}  // namespace adv
