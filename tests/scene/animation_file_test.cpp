// Animation description files: reading (tags, defaults, comments, folders), writing, merging,
// packed frame files, and what bad input gives.
#include "scene/animation_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/files.h"
#include "platform/frame_files.h"
#include "scene/animation.h"
#include "scene/animation_fixture.h"
#include "support/temp_dir.h"
#include "support/warning_capture.h"

using namespace adv;
using namespace testanim;

namespace {

// Captures standard output and warnings for each whole test. Output hands out the warnings case by
// case, and TearDown checks that nothing reached standard output.
class AnimationFileTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    testing::internal::CaptureStdout();
    CaptureWarnings();
  }
  void TearDown() override {
    // Warnings that no Output call took are shown on stderr only when the test failed, so a
    // passing run stays quiet.
    const std::string rest = CapturedWarnings();
    if (HasFailure()) std::fprintf(stderr, "%s\n", rest.c_str());
    // Reading animations writes nothing on standard output, which belongs to the script.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    SceneTest::TearDown();
  }
  // The warnings written since the last call.
  std::string Output() {
    std::string out = CapturedWarnings();
    // Restarting the capture makes the next call return only newer warnings.
    CaptureWarnings();
    return out;
  }
  MemorySource Source;
};

// One line per frame: "image name x y [sound]"; actions as "name[ loop][ hide]:".
std::string Shape(Animation& anim) {
  // Each action gives one line with its frames in brackets, so two animations with equal Shape
  // have the same actions, order, image numbers, names, offsets and sounds. "empty" marks a frame
  // whose view has no surface.
  std::string out;
  for (int a = 0; a < anim.NofActions(); ++a) {
    AnimationAction* action = anim.ActionAt(a);
    out += std::string(action->Name()) + (action->Loop ? " loop" : "") +
           (action->HideAtEnd ? " hide" : "") + ":";
    for (int f = 0; f < action->FrameCount(); ++f) {
      Image* frame = action->FrameAt(f);
      out += " [" + std::to_string(frame->ImageNr) + " " + action->NameOfFrame(f) + " " +
             std::to_string(frame->GetPx()) + " " + std::to_string(frame->GetPy()) +
             (frame->GetView().Surface ? "" : " empty") +
             (action->SoundOf(f) ? std::string(" ") + action->SoundOf(f) : "") + "]";
    }
    out += "\n";
  }
  return out;
}

// The description loads without a warning although it has a frame line inside a comment (ignored),
// a <snd> before its action, a <hide> after the actions, and a <loop> naming an unknown action.
const char kExample[] =
    "<< an example: <f> 9 x 0 0 inside a comment is no frame >>\n"
    "<delay>\t3\n"
    "<bank>\tsteps.bank\n"
    "<files>\t2\n"
    "\t<< 0 >>\tp5\n"
    "\t<< 1 >>\tp6\n"
    "<loop>\twalk\n"
    "<snd>\twalk\t1\tstepsound\n"
    "<action>\twalk\n"
    "\t<f>\t0\tw0\t1\t2\n"
    "\t<f>\t1\tw1\t-3\t4\n"
    "<action>\tstand\n"
    "\t<f>\t-1\ts0\t0\t0\n"
    "<hide>\tstand\n"
    "<loop>\tnosuch\n"
    "</action>\n";

// The saved text drops the comment and the unknown <loop>, and moves <hide> up with the other
// flags before the first <action>.
const char kExampleSaved[] =
    "<delay>\t3\n"
    "<bank>\tsteps.bank\n"
    "<files>\t2\n"
    "\t<< 0 >>\tp5\n"
    "\t<< 1 >>\tp6\n"
    "<loop>\twalk\n"
    "<snd>\twalk\t1\tstepsound\n"
    "<hide>\tstand\n"
    "<action>\twalk\n"
    "\t<f>\t0\tw0\t1\t2\n"
    "\t<f>\t1\tw1\t-3\t4\n"
    "<action>\tstand\n"
    "\t<f>\t-1\ts0\t0\t0\n"
    "</action>\n";

// Loading the saved text gives the same Shape and the very same text, so one save and load reaches
// text that no longer changes.
TEST_F(AnimationFileTest, ReadsTheTagsAndWritesThemBack) {
  Animation anim;
  LoadDescription(anim, kExample, Source);
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(anim.Delay, 3);
  EXPECT_EQ(anim.ActionAt(1)->Delay, 3);
  EXPECT_STREQ(anim.BankFile.CStr(), "steps.bank");
  // Picture names are used as written; the bank is joined with the description's folder.
  EXPECT_EQ(Source.Pictures, (std::vector<std::string>{"p5", "p6"}));
  EXPECT_EQ(Source.Banks, (std::vector<std::string>{"anims/steps.bank"}));
  EXPECT_EQ(Shape(anim),
            "walk loop: [0 w0 1 2] [1 w1 -3 4 stepsound]\n"
            "stand hide: [-1 s0 0 0 empty]\n");
  // After loading, the animation rests on action 0, frame 0, not playing.
  EXPECT_EQ(anim.ActionIndex(), 0);
  EXPECT_EQ(anim.FrameNr(), 0);
  EXPECT_FALSE(anim.IsPlaying());
  EXPECT_EQ(anim.DescriptionText(), kExampleSaved);
  Animation again;
  LoadDescription(again, anim.DescriptionText(), Source);
  EXPECT_EQ(Shape(again), Shape(anim));
  EXPECT_EQ(again.DescriptionText(), kExampleSaved);
}

// With <files> 0, one packed-file name follows. A bare name is joined with the description's
// folder, and a name with its own folder is used as written. The source is also told the extension
// as a type, and .dat is read as ruq. The saved text keeps the name as written.
TEST_F(AnimationFileTest, PackedFrameFilesAndTheirFolder) {
  struct Case {
    const char* Text;
    const char* Dir;
    const char* Opened;  // what the source was asked for
    const char* SavedFiles;
  };
  const Case cases[] = {
      {"<files> 0 frames.ruq", "anims/", "anims/frames.ruq ruq",
       "<files>\t0\n\t<< >>\tframes.ruq\n"},
      {"<files> 0 other/frames.r16", "anims/", "other/frames.r16 r16",
       "<files>\t0\n\t<< >>\tother/frames.r16\n"},
      {"<files>\t0\n\t<< >>\tframes.dat", "", "frames.dat ruq",
       "<files>\t0\n\t<< >>\tframes.dat\n"},
      {"no files tag", "anims/", "", "<files>\t0\n"},
  };
  Source.PackedFrames = {{"anims/frames.ruq", 3}, {"other/frames.r16", 3}, {"frames.dat", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    Source.Packed.clear();
    Animation anim;
    // Each case adds a frame showing image 2, the third packed frame, so that image must become
    // the current view.
    const std::string text = std::string(c.Text) + "\n<action> a <f> 2 x 0 0";
    LoadDescription(anim, text, Source, c.Dir);
    EXPECT_EQ(Source.Packed.empty() ? "" : Source.Packed[0], c.Opened);
    EXPECT_NE(anim.DescriptionText().find(c.SavedFiles), std::string::npos);
    if (*c.Opened) {
      ASSERT_EQ(anim.ImageCount(), 3);
      EXPECT_EQ(anim.GetView().Surface, anim.FrameImages[2].Surface);
      EXPECT_EQ(Output(), "");
    }
  }
}

// Bad input: one message line and a defined animation.
TEST_F(AnimationFileTest, BadInputGivesOneLineAndADefinedAnimation) {
  std::string many;
  // 1001 actions, one more than the reader takes.
  for (int i = 0; i <= 1000; ++i) many += "<action> a" + std::to_string(i) + " <f> -1 f 0 0\n";
  struct Case {
    std::string Text;
    const char* Message;  // the one line, "" for none
    const char* Shape;    // the first action
    int Actions;
  };
  // A frame line that cannot be read is dropped. An action left without frames gets a placeholder
  // "-1 none 0 0", and an image number out of range becomes -1. 99999999999 is clamped to INT_MAX
  // before it is checked. Names after the given file count are not read. A "<<" with no closing
  // ends the text, and so does a NUL. A carriage return stays part of a name. Frames with no
  // <action> at all go into an action named 0.
  const Case cases[] = {
      {"<files> 1 p1 <action> a <f> 0 x 1", "unreadable frame line in action a (and 1 more",
       "a: [-1 none 0 0 empty]\n", 1},
      {"<files> 2 p1 missing.png <action> a <f> 1 x 0 0", "cannot read picture missing.png",
       "a: [1 x 0 0 empty]\n", 1},
      {"<files> 0 nothere.ruq <action> a <f> 0 x 0 0",
       "cannot read packed frame file anims/nothere.ruq (and 1 more", "a: [-1 x 0 0 empty]\n", 1},
      {"<files> 1 p1 <action> a <f> -5 x 0 0 <f> 99999999999 y 0 0",
       "frame y of action a shows image 2147483647 of 1", "a: [-1 x 0 0 empty] [-1 y 0 0 empty]\n",
       1},
      {"<files> 1 p1 <action> a <f> 1 x 0 0", "frame x of action a shows image 1 of 1",
       "a: [-1 x 0 0 empty]\n", 1},
      {"<files> 1 p1 <action> a <action> b <f> 0 x 0 0", "action a has no frames",
       "a: [-1 none 0 0 empty]\n", 2},
      {"<files> 1 p1 <snd> a 5 s <snd> a -1 s <action> a <f> 0 x 0 0",
       "sound s for frame 5 of action a, which has 1 frames (and 1 more", "a: [0 x 0 0]\n", 1},
      {"<files> -2 <action> a <f> -1 x 0 0", "negative file count -2", "a: [-1 x 0 0 empty]\n", 1},
      {"<files> 99999 p1 p2 <action> a <f> 1 x 0 0", "<files> 99999 names only 2 files",
       "a: [1 x 0 0]\n", 1},
      {"<files> 1 p1 <f> 0 x 1 1", "", "0: [0 x 1 1]\n", 1},
      {"", "action 0 has no frames", "0: [-1 none 0 0 empty]\n", 1},
      {"<action> <loop> <f> -1 x 0 0", "action name \"<loop>\" holds a tag",
       "0: [-1 x 0 0 empty]\n", 1},
      {many, "1001 actions, only the first 1000 are read", "a0: [-1 f 0 0 empty]\n", 1000},
      {"<files> 1 p1 <action> a <f> 0 x 0 0 << <action> b", "", "a: [0 x 0 0]\n", 1},
      {"<delay> 7 <action> walk\r\n<f> -1 x 0 0", "", "walk\r: [-1 x 0 0 empty]\n", 1},
      {std::string("<action> a <f> -1 x 0 0\0<action> b", 32), "", "a: [-1 x 0 0 empty]\n", 1},
      {"<action> a <f> -1 x 0 0 <snd> a 0", "", "a: [-1 x 0 0 empty]\n", 1},
      {"<f> -1 early 0 0 <action> a <f> -1 x 0 0",
       "1 frame lines before the first <action> are left out", "a: [-1 x 0 0 empty]\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text.substr(0, 60));
    Animation anim;
    const LoadResult result = LoadDescription(anim, c.Text, Source);
    // The result is Damaged exactly when a message is expected. Further problems are counted into
    // "(and N more" instead of getting lines of their own.
    EXPECT_EQ(result, *c.Message ? LoadResult::Damaged : LoadResult::Loaded);
    const std::string out = Output();
    if (*c.Message) {
      EXPECT_EQ(out.find("animation test.pyz: "), 0u) << out;
      EXPECT_NE(out.find(c.Message), std::string::npos) << out;
      EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
    } else {
      EXPECT_EQ(out, "");
    }
    EXPECT_EQ(anim.NofActions(), c.Actions);
    std::string first = Shape(anim);
    first = first.substr(0, first.find('\n') + 1);
    EXPECT_EQ(first, c.Shape);
    // Whatever loaded saves and loads back alike.
    Animation again;
    // Even a damaged load saves to text that reads back to the same Shape.
    LoadDescription(again, anim.DescriptionText(), Source);
    EXPECT_EQ(Shape(again), Shape(anim));
    Output();
  }
}

// Animations made in code (as the frame factory makes them) save to text that reads back whole
// and without complaint: names become single tokens, and no images is "<files> 0" alone.
TEST_F(AnimationFileTest, WhatSaveWritesReadsBackWithoutComplaint) {
  // Saving turns names into single tokens: whitespace and "<<" become underscores, a tag's leading
  // "<" becomes "_", and an empty name becomes "0". Without a picture the frame uses image -1 and
  // no images are listed.
  struct Case {
    const char* Action;
    const char* Frame;
    const char* Sound;  // null: none
    bool Picture;       // the frame shows a picture; else there are no images at all
    const char* Shape;
  };
  const Case cases[] = {
      {"walk", "w0", "thud", false, "walk loop: [-1 w0 1 2 empty thud]\n"},
      {"", "", nullptr, false, "0 loop: [-1 0 1 2 empty]\n"},
      {"two words", "f a", "s<<x", true, "two_words loop: [0 f_a 1 2 s__x]\n"},
      {"<loop>", "<f>", "<snd>", true, "_loop> loop: [0 _f> 1 2 _snd>]\n"},
      {"a<<b", "x\ty", nullptr, true, "a__b loop: [0 x_y 1 2]\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Shape);
    Animation anim;
    if (c.Picture) {
      anim.AddImage(MakeView(4, 4, true, Argb(255, 1, 0, 0)));
      anim.FileNames.emplace_back("p1");
    }
    AnimationAction* action = anim.AddAction(c.Action);
    action->Loop = 1;
    action->AddFrame(c.Picture ? &anim.FrameImages[0] : nullptr, c.Picture ? 0 : -1, c.Frame, 1, 2);
    if (c.Sound) action->SetSound(0, c.Sound);
    Animation back;
    EXPECT_EQ(LoadDescription(back, anim.DescriptionText(), Source), LoadResult::Loaded);
    EXPECT_EQ(Output(), "");
    EXPECT_EQ(Shape(back), c.Shape);
    if (HasFailure()) return;  // the report is in the captured output the next case reads
  }
}

// Each call reloads the same animation: the <delay> at the very end is still read, and an
// unreadable value gives 0 rather than keeping the 7 from the load before.
TEST_F(AnimationFileTest, DelayDefaultsAndTokensAtTheEnd) {
  Animation anim;
  LoadDescription(anim, "<action> a <f> -1 x 0 0", Source);
  EXPECT_EQ(anim.Delay, 0);  // no "<delay>"
  LoadDescription(anim, "<action> a <f> -1 x 0 0 <delay> 7", Source);
  EXPECT_EQ(anim.Delay, 7);
  LoadDescription(anim, "<action> a <f> -1 x 0 0 <delay> abc", Source);
  EXPECT_EQ(anim.Delay, 0);
}

// A missing file returns Missing, empties the animation (actions gone, position back to 0) and
// warns nothing, unlike damaged input.
TEST_F(AnimationFileTest, AnUnreadableDescriptionLeavesTheAnimationEmptyAndSilent) {
  Animation anim;
  LoadDescription(anim, Description({2}, 1), Source);
  anim.SetPos(5, 5);
  EXPECT_EQ(anim.LoadFrom("nosuch.pyz", Source), LoadResult::Missing);
  EXPECT_EQ(anim.NofActions(), 0);
  EXPECT_EQ(anim.GetRawX(), 0);
  EXPECT_EQ(Output(), "");
}

// The other file's actions and images are appended, with its image numbers shifted by the 2 images
// already there: its frames 1 and 0 become 3 and 2.
TEST_F(AnimationFileTest, SubLoadMergesActionsAndRenumbersTheirImages) {
  Animation anim;
  LoadDescription(anim, Description({2}, 1), Source);
  Source.Texts["other.pyz"] = "<delay> 9 <files> 2 p7 p8 <action> extra <f> 1 e1 0 0 <f> 0 e0 0 0";
  anim.SubLoadFrom("other.pyz", Source);
  ASSERT_EQ(anim.NofActions(), 2);
  EXPECT_EQ(anim.ImageCount(), 4);
  EXPECT_EQ(anim.Delay, 1);  // the other file's delay is not taken
  AnimationAction* extra = anim.ActionAt(1);
  EXPECT_EQ(extra->FrameAt(0)->ImageNr, 3);
  EXPECT_EQ(extra->FrameAt(1)->ImageNr, 2);
  EXPECT_EQ(extra->FrameAt(0)->GetView().Surface, anim.FrameImages[3].Surface);
  // The merged images have no file names: the description lists them as "-".
  EXPECT_NE(anim.DescriptionText().find("\t<< 3 >>\t-\n"), std::string::npos);
}

// SaveRuqSeq stores three frames with their offsets in one packed file. Given the name without an
// extension, LoadImageFile makes one single-frame action per image. Each frame takes its offset
// from the stored X and Y, and delay is 1.
TEST_F(AnimationFileTest, FilesOnDiskSaveAllAndLoadImageFile) {
  TempDir dir;
  std::vector<SurfaceView> frames;
  for (int i = 0; i < 3; ++i) {
    frames.push_back(MakeView(5 + i, 4, true, Argb(255, 40 * i, 0, 0)));
    frames.back().X = 10 * i;
    frames.back().Y = -i;
  }
  SaveRuqSeq(frames.data(), dir.File("walk.ruq").c_str(), 3);

  Animation byFrames;
  byFrames.LoadImageFile(dir.File("walk").c_str());
  EXPECT_EQ(Shape(byFrames), "0: [0 0 0 0]\n1: [1 1 10 -1]\n2: [2 2 20 -2]\n");
  EXPECT_EQ(byFrames.FrameImages[2].X, 0);  // the image itself goes to (0, 0)
  EXPECT_EQ(byFrames.Delay, 1);

  WriteFile(dir.File("walk.pyz"),
            "<delay> 2 <files> 0 walk.ruq <action> go <f> 2 a 1 1 <f> 0 b 2 2 <snd> go 1 thud");
  Animation anim(dir.File("walk.pyz").c_str());
  ASSERT_EQ(anim.ImageCount(), 3);
  // The first frame of go shows image 2, which is 5 + 2 = 7 wide.
  EXPECT_EQ(anim.GetW(), 7);
  TempDir other;
  ASSERT_TRUE(anim.SaveAll(other.File("copy.pyz").c_str()));
  EXPECT_EQ(ReadFile(other.File("copy.pyz")), anim.DescriptionText());
  // back can only find its three equal images if SaveAll also wrote the packed frames next to the
  // copy, because the description names walk.ruq relative to its folder.
  Animation back(other.File("copy.pyz").c_str());
  EXPECT_EQ(Shape(back), Shape(anim));
  ASSERT_EQ(back.ImageCount(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(Equal(&back.FrameImages[static_cast<size_t>(i)],
                      &anim.FrameImages[static_cast<size_t>(i)]));
  EXPECT_FALSE(anim.SaveFrames(other.File("frames.png").c_str()));
  EXPECT_EQ(Output(), "");

  // A save that cannot be written reports it and leaves nothing behind.
  EXPECT_FALSE(anim.Save(dir.File("nosuch/x.pyz").c_str()));
  EXPECT_NE(Output().find("cannot write"), std::string::npos);
  // An animation with nothing in it refuses to save, and no file is created.
  Animation empty;
  EXPECT_FALSE(empty.Save(dir.File("empty.pyz").c_str()));
  EXPECT_FALSE(FileExists(dir.File("empty.pyz").c_str()));
}

}  // namespace
