// The script type "path" as scripts see it: whole scripts run in a child process, with exact
// output. Walks are stepped after the script has run, by updating the animation frame by frame.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "bindings/anima.h"
#include "bindings/path.h"
#include "core/log.h"
#include "platform/video_fixture.h"
#include "scene/animation.h"
#include "scene/scene.h"
#include "script/interpreter.h"
#include "script/stack.h"
#include "support/script_case.h"
#include "support/temp_dir.h"
#include "walk/walk_graph.h"

using namespace adv;

namespace {

// Files every case may use: a graph file and a character whose first action stands facing
// down, with one-frame walking ("go") and standing ("stand") actions for all directions.
//   g.ptf: 0 (0,0) id 1, 1 (30,40) id 1, 2 (30,100) id 2, slot 3 empty, 4 (200,0) id 3;
//          joined 0-1 and 1-2.
class Files {
 public:
  // Video comes up first because MakeView and SaveBmp need it. Every frame of every action uses
  // the one 4×4 bitmap.
  Files() {
    testvideo::EnsureVideo();
    SurfaceView v = testvideo::MakeView(4, 4, false, 0xFF0000);
    SaveBmp(v.Surface, Dir.File("f.bmp").c_str());
    std::string pyz = "<delay> 1\n<files> 1 " + Dir.File("f.bmp") + "\n";
    // The first action stands facing down, so a character that is told to stand ends on standdd,
    // as the walk test's last line shows.
    pyz += "<action> standdd\n\t<f> 0 a 0 0\n";
    for (const char* d : {"uu", "ru", "rr", "rd", "dd", "ld", "ll", "lu"}) {
      pyz += std::string("<action> go") + d + "\n\t<f> 0 a 0 0\n";
      pyz += std::string("<action> stand") + d + "\n\t<f> 0 a 0 0\n";
    }
    WriteFile(Dir.File("hero.pyz"), pyz);
    WalkGraph g;
    g.Add(0, 0, 0.0f, 1);
    g.Add(30, 40, 0.0f, 1);
    g.Add(30, 100, 0.0f, 2);
    // Adding then removing slot 3 leaves it empty, so the vertex at (200,0) keeps index 4 and path
    // id 3, joined to nothing.
    g.Add(0, 0);
    g.Add(200, 0, 0.0f, 3);
    g.Remove(3);
    g.Connect(0, 1, 1.0f);
    g.Connect(1, 2, 1.0f);
    g.SaveGraph(Dir.File("g.ptf").c_str());
  }
  // `text` with every "@" replaced by the folder.
  std::string In(const std::string& text) const { return Dir.In(text); }
  TempDir Dir;
};

// The files live as long as one test: a static object would be destroyed (and its folder
// removed) by the first child's exit.
Files* gFiles = nullptr;
// Valid only between SetUp and TearDown; at other times gFiles is null.
Files& TheFiles() {
  return *gFiles;
}

class PathScript : public ::testing::Test {
 protected:
  // Own is a member, so its files exist before SetUp and last until the fixture is destroyed.
  void SetUp() override { gFiles = &Own; }
  void TearDown() override { gFiles = nullptr; }
  Files Own;
};

// Runs in the child before the script, so each run draws onto a freshly cleared screen.
void SceneSetup() {
  testvideo::EnsureVideo();
  SDL_FillRect(gScreen, nullptr, 0);  // each run starts from a black screen
  gScene = new Scene();
}

// Every script and case can use v, r, s and p without declaring them.
const std::string kPrelude = "new int, v\nnew real, r\nnew string, s\nnew path, p\n";

// `after` runs in the child once the script has finished, which is where walks are stepped.
ScriptRun RunPath(const std::string& body, const std::function<void()>& after = {}) {
  RegisterAnimaType();  // before the interpreter exists: it reads the types when built
  RegisterPathType();
  return RunScript(TheFiles().In(kPrelude + body), SceneSetup, after);
}

// Pops and prints n ints. The stack is last in, first out, so the value pushed last is printed
// first.
std::string Ints(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "pop v\ncall v, print\n";
  return s;
}
const char kStr[] = "pop s\ncall s, print\n";
const char kReal[] = "pop r\ncall r, print\n";

// The output Ints prints, each print starting on a new line: Vals({1, 2}) is "\nint v: 1\nint v:
// 2".
std::string Vals(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += "\nint v: " + std::to_string(v);
  return s;
}

// "@" becomes the test folder through In, so the path resolves to the graph file Files wrote.
const char kBuild[] = "push \"@/g.ptf\"\npush 10\npush 10\npush 10.0\npush 0\ncall p, build\n";
// Links the animation by its name "a"; Frames finds it by the same name.
const char kWalker[] =
    "new anima, a\npush \"@/hero.pyz\"\ncall a, load\npush \"a\"\ncall p, linkanima\n";

void RunCases(std::initializer_list<ScriptCase> cases) {
  RegisterAnimaType();  // before the interpreter exists: it reads the types when built
  RegisterPathType();
  RunScriptCases(cases, {.Prelude = kPrelude, .Data = &TheFiles().Dir, .Setup = SceneSetup});
}

// Results print in reverse: in the first case getbase's "go" comes first, then getidgopath's -1
// down to getposx's 0. In the second, setpos(5,6) then move(1,2) give (6,8), read back as getposy
// 8, getpx 6, getpy 8, getposx 6.
TEST_F(PathScript, SettersAndQueries) {
  RunCases({
      {"a new path object",
       "call p, getposx\ncall p, getposy\ncall p, getz\ncall p, canturn\ncall p, getmovetype\n"
       "call p, iswalking\ncall p, getidgo\ncall p, getidan\ncall p, getidan2\ncall p, "
       "getidgopath\ncall p, getbase\n" +
           std::string(kStr) + Ints(10),
       "\nstring s: go" + Vals({-1, -1, -1, -1, 0, 0, 0, 0, 0, 0})},
      {"position, depth, prefix, turning and move type",
       "push 5\npush 6\ncall p, setpos\npush 1\npush 2\ncall p, move\ncall p, getposx\n"
       "call p, getpy\ncall p, getpx\ncall p, getposy\npush 3\ncall p, setz\ncall p, getz\n"
       "push 2\ncall p, letturn\ncall p, canturn\npush 1\ncall p, setmovetype\n"
       "call p, getmovetype\npush 1\npush 2\ncall p, getidpath\n" +
           Ints(8) + "push 0\npush 5\ncall p, vecdir\n" + kStr +
           "push 0\ncall p, setmovetype\npush 10\npush 4\ncall p, vecdir\n" + kStr +
           "push \"walk\"\ncall p, setbase\ncall p, getbase\n" + kStr,
       Vals({-1, 1, 2, 3, 8, 6, 8, 6}) + "\nstring s: ll\nstring s: rd\nstring s: walk"},
  });
}

// setpos(5,6) shifts vertex 1 from (30,40) to (35,46), the empty slot 3 reads 0, and shift(1,1)
// moves vertex 0 to (6,6). The pushed 77 prints right after id 2's answer, so the query for the
// unknown id 9 leaves no result of its own. The length case measures 50 + 60 = 110 along both
// edges, and -1 toward the unjoined (200,0).
TEST_F(PathScript, GraphMethods) {
  RunCases({
      {"path ids, enabling and vertex positions",
       std::string(kBuild) +
           "push 2\ncall p, getbyname\npush 9\ncall p, getbyname\npush 1\ncall p, isenabled\n"
           "push 1\ncall p, disable\npush 1\ncall p, isenabled\npush 77\npush 9\ncall p, "
           "isenabled\n"
           "push 1\ncall p, enable\npush 2\ncall p, isenabled\n"
           "push 5\npush 6\ncall p, setpos\npush 1\ncall p, getxver\npush 1\ncall p, getyver\n"
           "push 3\ncall p, getxver\npush 1\npush 1\ncall p, shift\npush 0\ncall p, getxver\n" +
           Ints(10),
       Vals({6, 0, 46, 35, 1, 77, 0, 1, -1, 2})},
      {"before any walk the way is unknown",
       std::string(kBuild) +
           "push 0\ncall p, getanver\npush 1\ncall p, getanver\npush 0\ncall p, getgover\n"
           "push 0\npush 0\npush -1\ncall p, getfromver\npush 3\npush 0\npush -1\ncall p, "
           "getfromver\n" +
           Ints(5),
       Vals({-1, 0, -1, -1, -1})},
      {"a walk asked for without an animation",
       std::string(kBuild) +
           "push 30\npush 100\ncall p, goto\npush 30\npush 100\ncall p, "
           "iswayto\n" +
           Ints(2),
       Vals({0, -1})},
      {"the way after a goto",
       std::string(kBuild) + kWalker +
           "push 30\npush 100\ncall p, goto\ncall p, iswalking\ncall p, getidgo\n"
           "push 0\ncall p, getanver\npush 1\ncall p, getanver\npush 2\ncall p, getanver\n"
           "push 3\ncall p, getanver\npush 0\ncall p, getgover\npush 1\ncall p, getgover\n"
           "push 2\ncall p, getgover\npush 0\npush 0\npush -1\ncall p, getfromver\n"
           "push 0\npush 2\npush -1\ncall p, getfromver\npush 0\npush 5\npush -1\ncall p, "
           "getfromver\npush 0\npush 5\npush 1\ncall p, getfromver\n"
           "call p, getidgopath\ncall p, getidan\ncall p, getidan2\n" +
           Ints(17),
       Vals({1, 0, 2, 1, -1, 2, 0, -1, 1, 2, -1, 2, 1, -1, 2, 1, 0})},
      {"length stops the walk and measures the way along the edges",
       std::string(kBuild) + kWalker +
           "push 30\npush 100\ncall p, goto\npop v\npush 30\npush 100\ncall p, length\n" + kReal +
           "call p, iswalking\npush 200\npush 0\ncall p, length\n" + kReal + Ints(1),
       "\nreal r: 110\nreal r: -1" + Vals({0})},
      {"iswayto needs enabled vertices, not a way",
       std::string(kBuild) + kWalker +
           "push 200\npush 0\ncall p, iswayto\npush 1\ncall p, disable\npush 2\ncall p, "
           "disable\npush 3\ncall p, disable\npush 200\npush 0\ncall p, iswayto\n" +
           Ints(2),
       Vals({0, 1})},
      {"excludev passes the goal over once",
       std::string(kBuild) + kWalker +
           "push 2\ncall p, excludev\npush 30\npush 100\ncall p, goto\ncall p, getidgo\npush 0\n"
           "call p, stop\npush 30\npush 100\ncall p, goto\ncall p, getidgo\n" +
           Ints(4),
       Vals({2, 0, 1, 0})},
      {"copy takes the other path's graph",
       std::string(kBuild) +
           "new path, q\npush \"p\"\npush 3.0\ncall q, copy\npush 1\ncall q, getxver\npush 2\n"
           "call q, getbyname\npush \"v\"\npush 3.0\ncall q, copy\npush 1\ncall q, getxver\n" +
           Ints(3),
       Vals({0, 2, 30}), 0, "warning: path q copy: v is not a path"},
      {"linkanima of something else is refused",
       std::string(kBuild) + "push \"v\"\ncall p, linkanima\npush 30\npush 100\ncall p, goto\n" +
           Ints(1),
       Vals({-1}), 0, "warning: path p linkanima: v is not an animation"},
      {"build with a bad cell size leaves the object reset",
       std::string(kBuild) +
           "push \"@/g.ptf\"\npush 999\npush 10\npush 4.0\npush 0\ncall p, build\npush 0\n"
           "call p, getbyname\n" +
           Ints(1),
       Vals({-1})},
  });
}

// Steps the animation "a" n frames, as the scene would.
std::function<void()> Frames(int n) {
  // Each update gets its own LifetimeScope, so objects retired during a step die at its end, as
  // between scene frames. The final position and action are printed after the last step.
  return [n] {
    auto* a = dynamic_cast<Animation*>(GetVar("a"));
    for (int i = 0; i < n; ++i) {
      LifetimeScope frame;
      a->Update();
    }
    EngineMessage("\n%d,%d %s", a->GetRawX(), a->GetRawY(), a->ActionName());
  };
}

// pfin calls stand, so the walk ends at the goal (30,100) on the standing action standdd.
TEST_F(PathScript, EventsOfAWalk) {
  const std::string source = std::string(kBuild) + kWalker + "push 10.0\ncall p, setanstep\n" +
                             "method pvisit\ncall p, getidan\ncall p, getidan2\n" + Ints(2) +
                             "end method\n"
                             "method pfin\npush \"fin\"\n" +
                             kStr +
                             "call p, stand\nend method\n"
                             "push \"onvisit\"\npush \"pvisit\"\ncall p, addmethod\n"
                             "push \"onfinish\"\npush \"pfin\"\ncall p, addmethod\n"
                             "push 30\npush 100\ncall p, goto\n" +
                             Ints(1);
  // 50 pixels to vertex 1 in five steps of 10, 60 to the goal in six (a graph file keeps the
  // speed, so it is set on its own).
  ScriptRun r = RunPath(source, Frames(14));
  EXPECT_EQ(r.Out, Vals({0}) + Vals({1, 0}) + Vals({1, 0}) + Vals({2, 1}) +
                       "\nstring s: fin\n30,100 standdd");
  EXPECT_EQ(r.Status, 0);
}

TEST_F(PathScript, DotsAreDrawnInTheirColourWhileShown) {
  // (31,42) is vertex 1 at (30,40) after setpos(1,2). Each run is a new child on a black screen,
  // so the pixel shows only that run's dots: black when not shown, white by default, red after
  // dotcolor.
  auto pixel = [] {
    RequestRedraw();
    gScene->Redraw();
    EngineMessage("\n%06x", ReadPixel(gScreen, 31, 42) & 0xFFFFFF);
  };
  const std::string body = std::string(kBuild) + "push 1\npush 2\ncall p, setpos\n";
  ScriptRun r = RunPath(body, pixel);
  EXPECT_EQ(r.Out, "\n000000");
  r = RunPath(body + "call p, show\n", pixel);
  EXPECT_EQ(r.Out, "\nffffff");
  r = RunPath(body + "call p, show\npush 255\npush 0\npush 0\ncall p, dotcolor\n", pixel);
  EXPECT_EQ(r.Out, "\nff0000");
  r = RunPath(body + "call p, show\ncall p, hide\n", pixel);
  EXPECT_EQ(r.Out, "\n000000");
}

TEST_F(PathScript, FatalErrors) {
  // kPathMethodCount is one past the last method number. Calling it is fatal: the message names
  // the number, and the status is 1.
  ScriptRun r = RunPath("", [] { GetVar("p")->CallBuiltin(kPathMethodCount); });
  EXPECT_EQ(r.Out, "\npathfinder unknown built in method " + std::to_string(kPathMethodCount));
  EXPECT_EQ(r.Status, 1);
  // Linking a variable that does not exist is fatal as well.
  r = RunPath("push \"nothing\"\ncall p, linkanima\n");
  EXPECT_NE(r.Out.find("no such var"), std::string::npos) << r.Out;
  EXPECT_EQ(r.Status, 1);
}

}  // namespace
