// The script type "snd". Scripts that play sounds run in this process (a forked child would
// have no audio thread, so no sound could end); the fatal path runs in a child.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bindings/snd.h"
#include "scene/scene.h"
#include "scene/sound_fixture.h"
#include "script/interpreter.h"
#include "support/script_harness.h"

using namespace adv;

using namespace testsound;

namespace {

// Handlers that print a count per event, and a sound "s" with them added.
const char kPrelude[] =
    "new snd, s\nnew int, starts\nnew int, fins\n"
    "method st\nadd starts, 1\npop starts\ncall starts, print\nend method\n"
    "method fin\nadd fins, 1\npop fins\ncall fins, print\nend method\n"
    "push \"onstart\"\npush \"st\"\ncall s, addmethod\n"
    "push \"onfinish\"\npush \"fin\"\ncall s, addmethod\n";

// Each test's stdout is captured from SetUp to TearDown, and script print output is compared
// against that text. Output() can read the text part way through a test, and TearDown echoes any
// text still captured to stderr, but only when the test failed.
class SndScriptTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    testing::internal::CaptureStdout();
  }
  void TearDown() override {
    // The interpreter is destroyed first, so anything it writes while going is still captured, and
    // it is gone before the base fixture tears down.
    Interp.reset();
    // Failure reports were written into the capture too.
    const std::string rest = testing::internal::GetCapturedStdout();
    // The capture also swallowed gtest's own failure messages, so they are printed here or they
    // would be lost; on success the text is dropped.
    if (HasFailure()) std::fprintf(stderr, "%s\n", rest.c_str());
    SoundTest::TearDown();
  }

  // Loads the prelude, then `source` (which may define step methods); "@" is the test folder.
  void Load(const std::string& source) {
    std::string text;
    // Each '@' becomes the test folder, so "@/long.wav" turns into that folder's path followed by
    // "/long.wav".
    for (char c : std::string(kPrelude) + source) text += c == '@' ? Dir.Dir() : std::string(1, c);
    RegisterSndType();  // before the interpreter builds its types
    Interp = std::make_unique<Interpreter>();
    Interp->LoadSource(text.data(), text.size());
  }
  // Runs a method that the loaded source defined at top level, one script step at a time.
  void Step(const char* method) { Interp->GlobalObj->CallMethod(method); }
  // One scene sound update: this is where a pending onfinish handler runs, so a finish shows up in
  // the output only after a Frame.
  void Frame() {
    LifetimeScope frame;  // as the frame loop holds
    gScene->UpdateSounds();
  }
  // Null when "s" has been deleted or is not a sound, because dynamic_cast passes a null lookup
  // through as null.
  SndObject* SoundVar() { return dynamic_cast<SndObject*>(Interp->LookupVar("s")); }
  // Everything written so far; capturing goes on.
  std::string Output() {
    // A capture cannot be read without ending it, so the text is appended to Captured and
    // capturing starts again; each call returns everything since SetUp.
    Captured += testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    return Captured;
  }

  std::unique_ptr<Interpreter> Interp;
  std::string Captured;
};

// Trace: two plays print starts 1 and 2 with no finish between them; stop 0 prints nothing; only
// the first playif plays (starts 3); stop 1 yields fins 1; playloop gives starts 4; isplaying
// prints 1, then 0 after stop 1; the last Frame delivers fins 2, after that 0.
TEST_F(SndScriptTest, StartAndFinishEvents) {
  Load(
      "push \"@/long.wav\"\ncall s, load\n"
      "method play\ncall s, play\nend method\n"
      "method stop0\npush 0\ncall s, stop\nend method\n"
      "method stop1\npush 1\ncall s, stop\nend method\n"
      "method playloop\ncall s, playloop\nend method\n"
      "method playif\ncall s, playif\nend method\n"
      "method isplaying\ncall s, isplaying\npop $a\ncall $a, print\nend method\n");
  Step("play");
  Step("play");  // restart: onstart again, no onfinish
  Frame();
  Step("stop0");  // silent
  Frame();
  Step("playif");
  Step("playif");  // already playing
  Step("stop1");
  Frame();
  Frame();
  Step("playloop");
  Step("isplaying");
  Step("stop1");
  Step("isplaying");
  Frame();
  EXPECT_EQ(Output(),
            "\nint starts: 1\nint starts: 2\nint starts: 3\nint fins: 1\nint starts: 4"
            "\nint _regax: 1\nint _regax: 0\nint fins: 2");
}

// short.wav ends on its own; the audio thread only raises FinishPending, and the onfinish handler
// runs at a later Frame even though loop was called.
TEST_F(SndScriptTest, NaturalEndFiresOnfinishAtTheNextFrameAndLoopIsIgnored) {
  Load("push \"@/short.wav\"\ncall s, load\ncall s, loop\ncall s, play\n");
  SndObject* s = SoundVar();
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(WaitFor([&] { return s->FinishPending.load() != 0; }));
  // The finish is pending here, but no "fins" line exists yet.
  EXPECT_EQ(Output(), "\nint starts: 1");
  Frame();
  Frame();
  EXPECT_EQ(Output(), "\nint starts: 1\nint fins: 1") << "no replay: script sounds ignore loop";
  EXPECT_EQ(s->IsPlaying(), 0);
}

TEST_F(SndScriptTest, VolumeAndLoadMode) {
  Load(
      "push 50\ncall s, setvol\ncall s, getvol\npop $a\ncall $a, print\n"
      "push 0\npush 1\ncall s, setstartstopflag\npush \"@/long.wav\"\ncall s, load\n"
      "method play\ncall s, play\nend method\n"
      "method stop0\npush 0\ncall s, stop\nend method\n"
      "method full\npush 100\ncall s, setvol\nend method\n");
  SndObject* s = SoundVar();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Chunk, nullptr) << "load only records the file";
  EXPECT_EQ(s->Volume, 50);
  Step("play");
  ASSERT_NE(s->Chunk, nullptr);
  // A script volume of 50 out of 100 becomes 64 on the mixer's 0 to 128 scale (128 * 50 / 100),
  // and 100 gives 128; passing -1 reads the volume without changing it.
  EXPECT_EQ(Mix_VolumeChunk(s->Chunk, -1), 64);
  Step("full");
  EXPECT_EQ(Mix_VolumeChunk(s->Chunk, -1), 128);
  Step("stop0");
  EXPECT_EQ(s->Chunk, nullptr) << "freed by the stop";
  EXPECT_EQ(Output(), "\nint _regax: 50\nint starts: 1");
}

// Handlers may delete the sound whose event is running.
TEST_F(SndScriptTest, HandlersMayDeleteTheirSound) {
  // Natural marks the case where the finish comes from the sound running out rather than from a
  // stop.
  struct Case {
    const char* Name;
    const char* Source;
    bool Natural;
  };
  const Case cases[] = {
      {"onfinish after stop 1",
       "call s, play\npush \"onfinish\"\npush \"kill\"\ncall s, addmethod\n"
       "push 1\ncall s, stop\n",
       false},
      {"onfinish after the end",
       "push \"onfinish\"\npush \"kill\"\ncall s, addmethod\ncall s, play\n", true},
      {"onstart", "push \"onstart\"\npush \"kill\"\ncall s, addmethod\ncall s, play\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // kill does not delete s itself: it calls global's drop, which does.
    Load(std::string(
             "push \"@/short.wav\"\ncall s, load\nmethod kill\ncall global, drop\nend method\n"
             "method drop\ndelete s\nend method\n") +
         c.Source);
    // In the onstart case, s is already gone after play, so there is nothing to wait for.
    if (Interp->LookupVar("s") && c.Natural) {
      SndObject* s = SoundVar();
      ASSERT_TRUE(WaitFor([&] { return s->FinishPending.load() != 0; }));
    }
    Frame();
    EXPECT_EQ(Interp->LookupVar("s"), nullptr);
    EXPECT_EQ(gScene->SoundCount(), 0);
    // Each case needs its own interpreter, because the next Load builds a fresh one.
    Interp.reset();
  }
}

// kSndMethodCount is not a method number the sound type knows, so the call prints the message and
// the run ends with status 1.
TEST(SndScript, UnknownMethodNumberEndsTheProgram) {
  RegisterSndType();
  const ScriptRun run = RunScript(
      "new snd, s\n", {}, [] { gInterpreter->LookupVar("s")->CallBuiltin(kSndMethodCount); });
  EXPECT_EQ(run.Out, "\nsound unknown built in method " + std::to_string(kSndMethodCount));
  EXPECT_EQ(run.Status, 1);
}

}  // namespace
