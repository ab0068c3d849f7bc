// The script types "anima" and "timer": methods with their exact results, the events in their
// order (frame by frame, tick by tick on a fake clock), frame sounds, and handlers that delete
// the object whose event is running.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bindings/anima.h"
#include "bindings/timer.h"
#include "platform/clock.h"
#include "scene/scene.h"
#include "scene/scene_fixture.h"
#include "script/interpreter.h"
#include "support/script_harness.h"
#include "support/temp_dir.h"

using namespace adv;
using namespace testscene;

namespace {

// Fake engine clock in milliseconds: SetUp installs FakeTicks and FakeDelay through
// SetEngineClock, so the engine sees only this value, which Frame and FakeDelay advance.
Uint32 Now = 0;
Uint32 FakeTicks() {
  return Now;
}
// A delay advances the fake clock instead of sleeping, so waits cost no real time.
void FakeDelay(Uint32 ms) {
  Now += ms;
}

// Handlers that print what happened: "start", "finish", "end", the frame set (its number) and a
// sound object "thud" whose "play" prints "thud".
const char kPrelude[] =
    "new string, ev\n"
    "class noisy\nmethod init\nend method\nmethod play\nmov ev, \"thud\"\ncall ev, print\nend "
    "method\nend class\n"
    "new noisy, thud\n"
    "method st\nmov ev, \"start\"\ncall ev, print\nend method\n"
    "method fin\nmov ev, \"finish\"\ncall ev, print\nend method\n"
    "method ef\nmov ev, \"end\"\ncall ev, print\nend method\n"
    "method tick\nmov ev, \"tick\"\ncall ev, print\nend method\n"
    "method sf\ncthis framenr\npop $a\ncall $a, print\nend method\n"
    "method events\n"
    "push \"onstart\"\npush \"st\"\ncthis addmethod\n"
    "push \"onfinish\"\npush \"fin\"\ncthis addmethod\n"
    "push \"onendframe\"\npush \"ef\"\ncthis addmethod\n"
    "push \"onsetframe\"\npush \"sf\"\ncthis addmethod\n"
    "push \"ontick\"\npush \"tick\"\ncthis addmethod\n"
    "end method\n";

// walk: three frames (pictures 0, 1, 2 with offsets), frame 1 sounds "thud"; stand: one frame.
const char kWalk[] =
    "<delay> 2\n<files> 3 @/p0.bmp @/p1.bmp @/p2.bmp\n<snd> walk 1 thud\n"
    "<action> walk\n<f> 0 w0 0 0\n<f> 1 w1 2 1\n<f> 2 w2 4 2\n"
    "<action> stand\n<f> 2 s0 0 0\n";

// Builds on SceneTest's scene (gScene); each test loads the prelude plus its own script and drives
// it with Step and Frame, reading the output with Printed.
class AnimaScriptTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    Now = 5000;
    SetEngineClock(FakeTicks, FakeDelay);
    // Picture i is 6+i pixels wide and 4 high with 60*(i+1) as its second Argb argument; the later
    // cases read width 8 and red 180 from picture 2, and red 120 from picture 1.
    for (int i = 0; i < 3; ++i) {
      SurfaceView v = MakeView(6 + i, 4, false, Argb(0, 60 * (i + 1), 0, 0));
      SDL_SaveBMP(v.Surface, Dir.File("p" + std::to_string(i) + ".bmp").c_str());
    }
    // Expands '@' so the animation file lists the pictures by their full paths in the temporary
    // folder.
    WriteFile(Dir.File("walk.pyz"), Folder(kWalk));
    // Stdout stays captured for the whole test; Printed reads it and restarts the capture.
    testing::internal::CaptureStdout();
  }
  void TearDown() override {
    // The interpreter goes first, while stdout is still captured, so anything its objects print on
    // the way out is caught; the output is shown on stderr only when the test failed.
    Interp.reset();
    const std::string rest = testing::internal::GetCapturedStdout();
    if (HasFailure()) std::fprintf(stderr, "%s\n", rest.c_str());
    // The real clock is restored before the scene is torn down.
    SetEngineClock(nullptr, nullptr);
    SceneTest::TearDown();
  }
  // Replaces every '@' with the temporary folder, so "@/p0.bmp" becomes that folder plus
  // "/p0.bmp".
  std::string Folder(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '@' ? Dir.Dir() : std::string(1, c);
    return out;
  }
  void Load(const std::string& source) {
    RegisterAnimaType();  // before the interpreter builds its types
    RegisterTimerType();
    Interp = std::make_unique<Interpreter>();
    // The prelude comes first, so the handlers and the "thud" object exist before the test's own
    // lines run.
    const std::string text = Folder(kPrelude + source);
    Interp->LoadSource(text.data(), text.size());
  }
  // Runs a method of the script's global object by name.
  void Step(const std::string& method) { Interp->GlobalObj->CallMethod(method.c_str()); }
  // One pass of the frame loop's scene work.
  void Frame(Uint32 ms = 33) {
    // The clock moves before the timers tick, so each tick sees the frame's elapsed time.
    Now += ms;
    LifetimeScope frame;
    gScene->TickTimers();
    gScene->Redraw();
  }
  // What was printed since the last call, each line reduced to its value, joined by spaces.
  std::string Printed() {
    // The capture is restarted at once, so nothing printed later is lost between calls.
    const std::string out = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    std::string values;
    size_t pos = 0;
    while (pos < out.size()) {
      size_t end = out.find('\n', pos);
      if (end == std::string::npos) end = out.size();
      std::string line = out.substr(pos, end - pos);
      pos = end + 1;
      if (line.empty()) continue;
      // Drops a "name: " style prefix, so a line ending in ": start" yields "start"; lines that
      // begin with "animation" are kept whole, so messages about the animation are compared in
      // full.
      const size_t colon = line.find(": ");
      if (colon != std::string::npos && line.rfind("animation", 0) != 0)
        line = line.substr(colon + 2);
      values += (values.empty() ? "" : " ") + line;
    }
    return values;
  }
  AnimaObject* Anima(const char* name) {
    // Null when the variable does not exist or is not an animation.
    return dynamic_cast<AnimaObject*>(Interp->LookupVar(name));
  }

  // Declared before Interp, so the folder and its files outlive the interpreter.
  TempDir Dir;
  std::unique_ptr<Interpreter> Interp;
};

TEST_F(AnimaScriptTest, EventsFrameByFrame) {
  Load(
      "new anima, a\npush \"@/walk.pyz\"\ncall a, load\ncall a, events\n"
      "method play\npush \"walk\"\ncall a, play\nend method\n"
      "method same\npush -1\npush 1\ncall a, setframe\nend method\n"
      "method stop1\npush 1\ncall a, stop\nend method\n"
      "method stop0\npush 0\ncall a, stop\nend method\n");
  EXPECT_EQ(Printed(), "");  // loading fires nothing
  Step("play");
  EXPECT_EQ(Printed(), "0 start");  // onsetframe before onstart
  std::vector<std::string> frames;
  // Seven frames of 33 ms each; with delay 2 the shown frame changes on frames 2, 4 and 6.
  for (int i = 0; i < 7; ++i) {
    Frame();
    frames.push_back(Printed());
  }
  // Delay 2: every second frame ends the shown frame and sets the next; frame 1 sounds.
  EXPECT_EQ(frames,
            (std::vector<std::string>{"", "end thud 1", "", "end 2", "", "end finish", ""}));
  Step("same");  // the frame already shown still sounds and notifies
  Step("same");
  // Each call prints the frame's sound ("thud") and then its number, so the sound comes before
  // onsetframe.
  EXPECT_EQ(Printed(), "thud 1 thud 1");
  // A stop with 1 fires onfinish and a stop with 0 does not: play prints "0 start", stop 1 prints
  // "finish", play prints "0 start" again and stop 0 prints nothing.
  Step("play");
  Step("stop1");
  Step("play");
  Step("stop0");
  EXPECT_EQ(Printed(), "0 start finish 0 start");
}

// Every case becomes a method qN and they all run in order on one pair of animations, so later
// cases depend on earlier ones: a sits at 100,50, and after setframe 2 (offsets 4,2, width 8)
// getpx is 104, getex is 112 and getcx is 108; move -10 gives 90, which the copy in b later shows.
TEST_F(AnimaScriptTest, MethodsAndTheirResults) {
  struct Case {
    const char* Body;
    const char* Printed;
  };
  // getrgba reads back 255 and 0 for the 300 and -5 written; a point at x 99 is left of the
  // picture at 104, so getrgb gives zeros; withincut is 1 at x 49 and 0 at 50 for a 50-wide clip;
  // an unknown action name gives 2, the action count.
  const Case cases[] = {
      {"call a, nofactions", "2"},
      {"call a, actionname", "walk"},
      {"push 7\ncall a, actionnr", "0"},
      {"push \"stand\"\ncall a, actionnr", "1"},
      {"push \"nosuch\"\ncall a, actionnr", "2"},
      {"push -1\ncall a, nofframes", "3"},
      {"push 1\ncall a, nofframes", "1"},
      {"push \"walk\"\ncall a, nofframes", "3"},
      {"push 9\ncall a, nofframes", "0"},
      {"call a, getdelay", "2"},
      {"push \"b\"\ncall a, equal", "1"},
      {"push -1\npush 2\ncall a, setframe\ncall a, framenr", "2"},
      {"call a, framename", "w2"},
      {"call a, lodx", "4"},
      {"call a, lody", "2"},
      {"call a, getpx", "104"},
      {"call a, getpy", "52"},
      {"call a, getposx", "100"},
      {"call a, getw", "8"},
      {"call a, geth", "4"},
      {"call a, getex", "112"},
      {"call a, getcx", "108"},
      {"call a, getpos\npop $a\ncall $a, print", "50 100"},
      {"push \"b\"\ncall a, equal", "0"},
      {"push 104\npush 52\ncall a, getrgb\npop $a\ncall $a, print\npop $a\ncall $a, print",
       "0 0 180"},
      {"push 104\npush 52\npush 1\npush 2\npush 3\ncall a, putrgb\npush 104\npush 52\ncall a, "
       "getrgb",
       "3 2 1"},
      {"push 99\npush 52\ncall a, getrgb\npop $a\ncall $a, print\npop $a\ncall $a, print", "0 0 0"},
      {"push 104\npush 52\npush 300\npush -5\npush 7\npush 9\ncall a, putrgba\npush 104\npush 52\n"
       "call a, getrgba",
       "255 7 0 255"},
      {"push 105\npush 53\npush 0\npush 1\ncall a, isin", "1"},
      {"push 99\npush 53\npush 0\npush 0\ncall a, isin", "0"},
      {"push \"stand\"\npush 0\ncall a, setframe\npush -1\ncall a, actionnr", "1"},
      {"push 0\ncall a, nameofaction", "walk"},
      {"push 2\ncall a, nameofaction", "null"},
      {"push \"walk\"\npush 2\ncall a, nameofframe", "w2"},
      {"push -1\npush 0\ncall a, nameofframe", "s0"},
      {"push 0\npush 9\ncall a, nameofframe", "null"},
      {"push \"walk\"\npush \"w1\"\ncall a, nrofframe", "1"},
      {"push -1\npush \"w1\"\ncall a, nrofframe", "-1"},
      {"push -1\ncall a, isplaying", "0"},
      {"push 0\ncall a, play\npush -1\ncall a, isplaying", "1"},
      {"push \"walk\"\ncall a, isplaying", "1"},
      {"push 1\ncall a, isplaying", "0"},
      {"push -1\ncall a, play\ncall a, actionname", "walk"},
      {"push 5\ncall a, setz\ncall a, getz", "5"},
      {"call a, hide\ncall a, isvisible", "0"},
      {"call a, show\ncall a, isvisible", "1"},
      {"push 0\npush 0\npush 50\npush 50\ncall a, clip\npush 49\npush 10\ncall a, withincut", "1"},
      {"push 50\npush 10\ncall a, withincut", "0"},
      {"push -10\npush 5\ncall a, move\ncall a, getposx", "90"},
      {"push 3\ncall a, setdelay\ncall a, getdelay", "3"},
      {"push \"n\"\ncall b, copy\ncall b, nofactions", "2"},
      {"push \"a\"\ncall b, copy\ncall b, nofactions", "2"},
      {"call b, getposx", "90"},
      {"push \"@/walk.pyz\"\ncall b, subload\ncall b, nofactions", "4"},
      {"push \"@/nosuch.pyz\"\ncall b, load\ncall b, nofactions", "0"},
      {"call b, actionname", ""},
      {"push 0\npush 0\ncall b, setframe\ncall b, framename", ""},
  };
  std::string methods =
      "new anima, a\nnew anima, b\nnew int, n\npush \"@/walk.pyz\"\ncall a, load\n"
      "push \"@/walk.pyz\"\ncall b, load\npush 100\npush 50\ncall a, setpos\n"
      "method dump\npop $a\ncall $a, print\nend method\n";
  for (size_t i = 0; i < std::size(cases); ++i)
    methods += "method q" + std::to_string(i) + "\n" + cases[i].Body + "\nend method\n";
  Load(methods);
  Printed();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].Body);
    // A script error ends the test, since every later case builds on the state this one left.
    try {
      Step("q" + std::to_string(i));
      // Print whatever the case left on the stack.
      while (Interpreter::Sp >= 0) Step("dump");
    } catch (const ScriptError&) {
      ADD_FAILURE() << "script error";
      return;
    }
    // Values print from the top of the stack down, so a getrgb that pushes red first prints red
    // last, as in "0 0 180".
    EXPECT_EQ(Printed(), cases[i].Printed);
    // A failure's report lands in the captured output that the next case reads, which would
    // repeat it, escaped, in every later report.
    if (HasFailure()) return;
  }
}

// The warning goes to stderr, which is captured separately here; stdout must stay empty.
TEST_F(AnimaScriptTest, CopyOfAnotherKindWarnsAndChangesNothing) {
  Load("new anima, b\nnew int, n\nmethod q\npush \"n\"\ncall b, copy\nend method\n");
  Printed();
  testing::internal::CaptureStderr();
  Step("q");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("warning: animation copy: n is not an animation\n"), std::string::npos) << err;
  EXPECT_EQ(Printed(), "");
}

TEST_F(AnimaScriptTest, UnknownMethodNumbersGoOn) {
  Load("new anima, a\n");
  // kAnimaMethodCount is one past the last method number; the animation prints a message and
  // carries on, unlike the timer, whose case ends the program.
  Anima("a")->CallBuiltin(kAnimaMethodCount);
  EXPECT_EQ(Printed(), "animation unknown built in method " + std::to_string(kAnimaMethodCount));
}

// Handlers may delete the animation whose event is running, at every event.
TEST_F(AnimaScriptTest, HandlersMayDeleteTheirAnimation) {
  // For each event a fresh interpreter is loaded; kill calls drop on the global object, which
  // deletes a while a's own handler is running.
  const char* events[] = {"onstart", "onsetframe", "onendframe", "onfinish"};
  for (const char* event : events) {
    SCOPED_TRACE(event);
    Load(
        std::string("new anima, a\npush \"@/walk.pyz\"\ncall a, load\npush 1\ncall a, setdelay\n") +
        "method kill\ncall global, drop\nend method\nmethod drop\ndelete a\nend method\n"
        "push \"" +
        event +
        "\"\npush \"kill\"\ncall a, addmethod\n"
        "method play\npush 0\ncall a, play\nend method\n");
    Step("play");
    // With delay 1, four frames pass through every event of the three-frame walk action.
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(Interp->LookupVar("a"), nullptr);
    EXPECT_EQ(gScene->ImageCount(), 0);
    // Resetting the interpreter lets the next iteration's Load start clean.
    Interp.reset();
  }
}

// A copy outlives its source, and a sound object that is gone is skipped.
TEST_F(AnimaScriptTest, CopiesOutliveTheirSourceAndGoneSoundsAreSkipped) {
  // b is copied from a, and then both a and the sound object are deleted before b plays.
  Load(
      "new anima, a\nnew anima, b\npush \"@/walk.pyz\"\ncall a, load\n"
      "push \"a\"\ncall b, copy\ncall b, events\ndelete a\ndelete thud\n"
      "method play\npush 0\ncall b, play\nend method\n");
  Printed();
  Step("play");
  for (int i = 0; i < 2; ++i) Frame();
  // With the sound object gone, frame 1 prints no "thud", only "end" and its number.
  EXPECT_EQ(Printed(), "0 start end 1");
  AnimaObject* b = Anima("b");
  ASSERT_NE(b, nullptr);
  int r = 0;
  ASSERT_TRUE(b->GetRGBA(b->GetPx(), b->GetPy(), &r, nullptr, nullptr, nullptr));
  // Red 120 is the colour of picture 1, so the copy still holds its pictures after its source is
  // gone.
  EXPECT_EQ(r, 120);
}

// Ticks every 100 ms, three times; at 50 ms per frame: frame 1 starts at tick 0, frames 2 and 4
// tick, and frame 6 reaches tick 3, where it prints "finish" in place of a tick.
TEST_F(AnimaScriptTest, TimerEventsTickByTick) {
  Load(
      "new timer, t\ncall t, events\npush 3\ncall t, settick\npush 100\ncall t, setdelay\n"
      "method play\ncall t, play\nend method\n"
      "method count\ncall t, gettick\npop $a\ncall $a, print\nend method\n"
      "method info\ncall t, getdelay\ncall t, isplaying\nend method\n"
      "method redelay\npush 250\ncall t, delay\ncall t, getdelay\npop $a\ncall $a, print\nend "
      "method\n");
  Step("play");
  std::vector<std::string> frames;
  for (int i = 0; i < 7; ++i) {
    Frame(50);
    Step("count");
    frames.push_back(Printed());
  }
  EXPECT_EQ(frames,
            (std::vector<std::string>{"start 0", "tick 1", "1", "tick 2", "2", "finish 3", "3"}));
  Step("info");
  Step("count");
  EXPECT_EQ(Printed(), "3");
  EXPECT_EQ(Interpreter::Sp, 1);  // getdelay and isplaying left 100 and 0
  Step("redelay");                // "delay" is the other name of "setdelay"
  EXPECT_EQ(Printed(), "250");
}

TEST_F(AnimaScriptTest, TimerCyclesPausesAndStops) {
  Load(
      "new timer, t\ncall t, events\npush 2\ncall t, settick\npush 5\ncall t, setcycle\n"
      "push 0\ncall t, setcycle\npush 0\ncall t, settick\n"
      "method play\ncall t, play\nend method\n"
      "method pause\ncall t, pause\nend method\n"
      "method resume\ncall t, resume\nend method\n"
      "method stop0\npush 0\ncall t, stop\nend method\n"
      "method stop1\npush 1\ncall t, stop\nend method\n");
  Step("play");
  std::string log;
  for (int i = 1; i <= 12; ++i) {
    // A pause before frame 3 and a resume before frame 5.
    if (i == 3) Step("pause");
    if (i == 5) Step("resume");
    Frame();
    const std::string p = Printed();
    if (!p.empty()) log += " " + std::to_string(i) + ":" + p;
  }
  // Paused for frames 3 and 4: the ticks come two updates later.
  EXPECT_EQ(log, " 1:start 7:tick 12:finish");
  // As with the animation, stop 0 ends silently and stop 1 fires onfinish.
  Step("play");
  Step("stop0");
  Step("play");
  Step("stop1");
  EXPECT_EQ(Printed(), "start start finish");
}

// The ontick handler deletes its own timer; the second frame checks that the frame loop runs on
// with the timer gone.
TEST_F(AnimaScriptTest, TimerDeletedByItsOwnHandler) {
  Load(
      "new timer, t\npush 1\ncall t, setcycle\npush 5\ncall t, settick\n"
      "method kill\ncall global, drop\nend method\nmethod drop\ndelete t\nend method\n"
      "push \"ontick\"\npush \"kill\"\ncall t, addmethod\ncall t, play\n");
  Frame();
  EXPECT_EQ(Interp->LookupVar("t"), nullptr);
  EXPECT_EQ(gScene->TimerCount(), 0);
  Frame();
}

TEST(TimerScript, UnknownMethodNumberEndsTheProgram) {
  RegisterTimerType();
  // RunScript runs the source and then the callback; the unknown method number ends the program
  // with status 1, and the expected text shows kTimerMethodCount as 10.
  const ScriptRun run = RunScript(
      "new timer, t\n", {}, [] { gInterpreter->LookupVar("t")->CallBuiltin(kTimerMethodCount); });
  EXPECT_EQ(run.Out, "\ntimer unknown built in method 10");
  EXPECT_EQ(run.Status, 1);
}

}  // namespace
