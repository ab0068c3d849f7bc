// The frame factory driven by pushed mouse and key events and by direct calls: pictures, XCF
// layers and animations loaded into the lists, actions built and edited, frames placed on the
// stage, and what it saves read back by the animation loader and played.
#include "tools/frame_factory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "core/files.h"
#include "platform/frame_files.h"
#include "support/fatal_stop.h"
#include "support/frames_loaded.h"
#include "tools/tool_fixture.h"

using namespace adv;
using namespace testtools;

namespace {

// XCF samples kept with the sources, read in place.
const std::string kXcfDir = std::string(ADV_SOURCE_DIR) + "/tests/tools/data/xcf/";

class FrameFactoryTest : public ToolTest {
 public:
  // The remembered path and file-name texts are kept in files under the scratch folder's "mem"
  // directory, so each test reads and writes its own. Running is set to 1 on the new factory
  // before it is returned.
  std::unique_ptr<FrameFactory> Make() {
    PathFile = Dir + "/mem/txtpath";
    FileTextFile = Dir + "/mem/txtfile";
    FrameFactory::Files files;
    files.PathTextFile = PathFile.c_str();
    files.FileTextFile = FileTextFile.c_str();
    auto f = std::make_unique<FrameFactory>(files);
    f->Running = 1;
    return f;
  }
  // A one-colour BMP picture of w x h in the scratch folder.
  std::string Picture(const std::string& name, int w, int h, Uint32 colour) {
    SurfaceView v;
    CreateSurface(&v, w, h, 0);
    // The colour value is passed to SDL_FillRect as given; the file is written as BMP whatever
    // extension `name` has.
    SDL_FillRect(v.Surface, nullptr, colour);
    const std::string path = Dir + "/" + name;
    SDL_SaveBMP(v.Surface, path.c_str());
    return path;
  }
  void WithKey(FrameFactory& f, SDLKey held, SDLKey key, Uint16 unicode = 0) {
    // The modifier is held only around this one key and released afterwards, so later keys see no
    // modifier.
    Hold(held);
    Key(f, key, unicode);
    Hold(held, false);
  }
  void Type(FrameFactory& f, const std::string& text) {
    // Each character serves as both key code and unicode value, which works for the plain ASCII
    // typed in these tests.
    for (char c : text) Key(f, static_cast<SDLKey>(c), static_cast<Uint16>(c));
  }
  // An action of copies of image lines (group g, lines ...) of the image list.
  ActionLine* AddAction(FrameFactory& f, const char* name, std::vector<std::pair<int, int>> lines) {
    // Each frame gets its own FactoryImage made from the image line's item and is named after that
    // line. The action becomes a new group of the action list, and the pointer returned is the one
    // that list now owns.
    auto action = std::make_unique<ActionLine>(name);
    for (auto [g, i] : lines) {
      TreeItemLine* line = f.ImagesList.GroupAt(g)->At(i);
      action->Append(std::make_unique<FrameLine>(line->Name(),
                                                 std::make_unique<FactoryImage>(line->Item.get())));
    }
    return static_cast<ActionLine*>(f.ActionsList.AddGroup(std::move(action)));
  }
  // The y of row r of a list panel.
  static int RowY(const TreeList& list, int r) {
    // Rows start 4 pixels below the panel's top; adding half a row height gives the middle of row
    // r, so a click there lands inside it.
    return list.PanelY + 4 + r * TreeList::kRowHeight + TreeList::kRowHeight / 2;
  }
  // The names of the frames an animation shows while playing action `a` to its end.
  static std::vector<std::string> Played(Animation& anim, int a) {
    std::vector<std::string> shown;
    anim.Play(a);
    // Capped at 100 updates so that a looping action still ends. A name is recorded only when it
    // differs from the last one recorded, so a frame held over several updates appears once, and
    // so do two consecutive frames with the same name.
    for (int i = 0; i < 100 && anim.IsPlaying(); ++i) {
      if (shown.empty() || shown.back() != anim.FrameName()) shown.push_back(anim.FrameName());
      anim.Update();
    }
    return shown;
  }
  // Left press at (x0, y0), move to (x1, y1), release.
  void Drag(FrameFactory& f, int x0, int y0, int x1, int y1) {
    // Frames runs after each warp and each button event so the factory handles it before the next
    // step.
    Warp(x0, y0);
    Frames(f);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    Frames(f);
    Warp(x1, y1);
    Frames(f);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    Frames(f);
  }
  // Set by Make; the dialog test reads them back to check what OnExit stored.
  std::string PathFile, FileTextFile;

  using ToolTest::Click;
  using ToolTest::Hold;
  using ToolTest::Key;
};

TEST_F(FrameFactoryTest, SaveNamesChooseDescriptionAndPack) {
  struct Case {
    const char* target;
    const char* description;
    const char* pack;
    const char* absent;
  } cases[] = {{"walk.p16", "walk.pyz", "walk.ruq", "walk.r16"},
               {"run.pyz", "run.pyz", "run.r16", "run.ruq"},
               // The description separates its words by blanks: the pack's name has none.
               {"old run.pyz", "old run.pyz", "old_run.r16", "old run.r16"},
               {"a\tb c.p16", "a\tb c.pyz", "a_b_c.ruq", "a\tb c.ruq"}};
  // A .p16 target gets a .ruq pack and a .pyz target gets an .r16 pack; the description is always
  // .pyz. Tabs and blanks become underscores in the pack's name only, so "a\tb c.p16" packs to
  // "a_b_c.ruq".
  for (const Case& c : cases) {
    auto f = Make();
    f->LoadPicture(Picture("a.bmp", 4, 3, 0xFF0000).c_str());
    AddAction(*f, "go", {{0, 0}});
    ASSERT_TRUE(f->SaveAnimation((Dir + "/" + c.target).c_str())) << c.target;
    EXPECT_TRUE(FileExists((Dir + "/" + c.description).c_str())) << c.target;
    EXPECT_EQ(ReadFrameCount((Dir + "/" + c.pack).c_str()), 1) << c.target;
    EXPECT_FALSE(FileExists((Dir + "/" + c.absent).c_str())) << c.target;
    // The description names its pack on a line after the "<< >>" marker, separated by tabs.
    EXPECT_NE(Read(Dir + "/" + c.description).find(std::string("\t<< >>\t") + c.pack + "\n"),
              std::string::npos)
        << Read(Dir + "/" + c.description);
    // Loading the description through Animation shows that the pack it names is found and read.
    Animation back((Dir + "/" + c.description).c_str());
    EXPECT_EQ(back.ImageCount(), 1) << c.target;
  }
}

TEST_F(FrameFactoryTest, PackHoldsUsedImagesOnceInFirstUseOrder) {
  auto f = Make();
  f->LoadPicture(Picture("a.bmp", 4, 3, 0xFF0000).c_str());
  f->LoadPicture(Picture("b.bmp", 5, 2, 0x00FF00).c_str());
  f->LoadPicture(Picture("unused.bmp", 6, 6, 0x0000FF).c_str());
  // Action "one" uses b (group 1) before a, so b is packed first; unused.bmp appears in no action
  // and is left out.
  AddAction(*f, "one", {{1, 0}, {0, 0}});
  AddAction(*f, "two", {{0, 0}, {1, 0}, {0, 0}});
  ASSERT_TRUE(f->SaveAnimation((Dir + "/anim.p16").c_str()));
  const std::string pack = Dir + "/anim.ruq";
  // Two images for five frame uses over three loaded pictures: each used image is stored once.
  ASSERT_EQ(ReadFrameCount(pack.c_str()), 2);
  SurfaceView frames[2];
  ASSERT_EQ(RuqFrames(frames, pack.c_str()), 2);
  EXPECT_EQ(frames[0].W, 5);  // b first: the first frame uses it
  EXPECT_EQ(frames[1].W, 4);
  const std::string text = Read(Dir + "/anim.pyz");
  // Each frame line gives the image's index in the pack (0 for b, 1 for a), then its name and its
  // x and y.
  EXPECT_NE(text.find("<action>\tone\n\t<f>\t0\tb.bmp\t0\t0\n\t<f>\t1\ta.bmp\t0\t0\n"),
            std::string::npos)
      << text;
}

TEST_F(FrameFactoryTest, DelayIsWrittenAtLeastOneAndTypedDelayIsClamped) {
  auto f = Make();
  f->LoadPicture(Picture("a.bmp", 4, 3, 0xFF0000).c_str());
  AddAction(*f, "go", {{0, 0}});
  // A zero delay is raised to 1 when written.
  f->FrameDelay = 0;
  ASSERT_TRUE(f->SaveAnimation((Dir + "/d.pyz").c_str()));
  // rfind with position 0 checks that the file starts with the delay line.
  EXPECT_EQ(Read(Dir + "/d.pyz").rfind("<delay>\t1\n", 0), 0u) << Read(Dir + "/d.pyz");

  WithKey(*f, SDLK_LCTRL, SDLK_d);
  EXPECT_EQ(f->Mode, kFactoryDelay);
  Key(*f, SDLK_DELETE);  // the text starts with the current delay
  Type(*f, "250");
  // Return takes the typed 250, which is stored as 100.
  Key(*f, SDLK_RETURN);
  EXPECT_EQ(f->Mode, kFactoryNormal);
  EXPECT_EQ(f->FrameDelay, 100);
  WithKey(*f, SDLK_LCTRL, SDLK_d);
  Key(*f, SDLK_DELETE);
  Type(*f, "7");
  Key(*f, SDLK_ESCAPE);  // nothing taken
  EXPECT_EQ(f->FrameDelay, 100);
}

TEST_F(FrameFactoryTest, ExportWritesNumberedBitmapsOverAllActions) {
  auto f = Make();
  f->LoadPicture(Picture("a.bmp", 4, 3, 0xFF0000).c_str());
  f->LoadPicture(Picture("b.bmp", 5, 2, 0x00FF00).c_str());
  AddAction(*f, "one", {{0, 0}, {1, 0}});
  ActionLine* two = AddAction(*f, "two", {{1, 0}});
  // An empty FactoryImage, with no surface, as the action's second frame.
  two->Append(std::make_unique<FrameLine>("empty", std::make_unique<FactoryImage>()));
  // Four frames over both actions give three bitmaps, numbered from 0 after the target's name
  // without its extension; the empty frame writes none.
  EXPECT_EQ(f->ExportFrames((Dir + "/walk.avi").c_str()), 3);
  for (int n = 0; n < 3; ++n) {
    SDL_Surface* bmp = SDL_LoadBMP((Dir + "/walk" + std::to_string(n) + ".bmp").c_str());
    ASSERT_NE(bmp, nullptr) << n;
    // Every exported bitmap has the backdrop's width.
    EXPECT_EQ(bmp->w, f->Backdrop->GetW());
    SDL_FreeSurface(bmp);
  }
  EXPECT_FALSE(FileExists((Dir + "/walk3.bmp").c_str()));  // the empty frame gives none
}

TEST_F(FrameFactoryTest, TabCyclesWindowsAndAStrayWindowIsFatal) {
  auto f = Make();
  const int start = f->Window;
  std::vector<int> seen;
  // Tab steps the window 0, 1, 2 and back to 0, so three presses return to the start.
  for (int i = 0; i < 3; ++i) {
    Key(*f, SDLK_TAB);
    seen.push_back(f->Window);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(f->Window, start);
  // 5 is not one of the windows Tab cycles through: NextWindow prints its message and throws, and
  // StopOf turns that into status 1.
  f->Window = static_cast<adv::FactoryWindow>(5);
  const FatalStop stop = StopOf([&] { f->NextWindow(); });
  EXPECT_EQ(stop.Status, 1);
  EXPECT_EQ(stop.Out, "\nvoid pyza2Game::nextwin() unknown window");
}

TEST_F(FrameFactoryTest, XcfLayersBecomeNamedImagesAtTheirOffsets) {
  auto f = Make();
  f->LoadXcf((kXcfDir + "rgb.xcf").c_str());
  ASSERT_EQ(f->ImagesList.GroupCount(), 1);
  TreeGroupLine* group = f->ImagesList.GroupAt(0);
  EXPECT_STREQ(group->Name(), "rgb.xcf");
  ASSERT_EQ(group->Count(), 4);
  struct Want {
    const char* name;
    int x, y, w, h;
  } want[] = {{"Background", 0, 0, 120, 90},
              {"sprite", 10, 20, 100, 70},
              {"corner", -5, -7, 30, 40},
              {"overhang", 100, 60, 50, 50}};
  // Layers come in file order at their stored offsets: negative offsets and a layer reaching past
  // the background's 120 x 90 are kept as they are, and every layer sits at depth 100.
  for (int i = 0; i < 4; ++i) {
    FactoryImage* image = group->At(i)->Item.get();
    EXPECT_STREQ(group->At(i)->Name(), want[i].name);
    EXPECT_EQ(image->GetPx(), want[i].x) << i;
    EXPECT_EQ(image->GetPy(), want[i].y) << i;
    EXPECT_EQ(image->GetW(), want[i].w) << i;
    EXPECT_EQ(image->GetH(), want[i].h) << i;
    EXPECT_EQ(image->GetZ(), 100);
  }
  // Loading an XCF switches to the image list window.
  EXPECT_EQ(f->Window, adv::kImageListWindow);
  // A file that is not XCF adds nothing.
  f->LoadXcf(Write("bad.xcf", "not a picture").c_str());
  EXPECT_EQ(f->ImagesList.GroupCount(), 1);
}

TEST_F(FrameFactoryTest, XcfLayerNamesHaveTheirBlanksReplaced) {
  // A one-layer picture of 2 x 1 pixels, uncompressed, its layer named "left arm 2".
  std::string xcf("gimp xcf file\0", 14);
  // Appends v as four bytes, most significant first.
  auto u32 = [&xcf](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) xcf.push_back(static_cast<char>(v >> shift));
  };
  const std::string name = "left arm 2";
  u32(2), u32(1), u32(0);             // canvas, colour
  u32(17), u32(1), xcf.push_back(0);  // no compression
  u32(0), u32(0);
  // The layer's offset points just past the three words written next, 12 bytes on.
  const uint32_t layer = static_cast<uint32_t>(xcf.size()) + 12;
  u32(layer), u32(0), u32(0);  // one layer, no channel
  u32(2), u32(1), u32(0), u32(static_cast<uint32_t>(name.size() + 1));
  xcf += name;
  xcf.push_back(0);
  u32(0), u32(0);  // no properties
  // Likewise the hierarchy starts right after the two words that follow it, 8 bytes on.
  const uint32_t hierarchy = static_cast<uint32_t>(xcf.size()) + 8;
  u32(hierarchy), u32(0);
  // The hierarchy's five words take 20 bytes, so the level written next starts at hierarchy + 20;
  // the level's four words take 16 more, so the tile data starts at hierarchy + 36.
  u32(2), u32(1), u32(4), u32(hierarchy + 20), u32(0);
  u32(2), u32(1), u32(hierarchy + 36), u32(0);
  xcf += std::string("\xff\x00\x00\xff\x00\xff\x00\xff", 8) + std::string(4, '\0');
  auto f = Make();
  // Load takes the .xcf file; the blank in the file's name stays in the group's name, while the
  // blanks in the layer's name become underscores.
  f->Load(Write("arm pose.xcf", xcf).c_str());
  ASSERT_EQ(f->ImagesList.GroupCount(), 1);
  EXPECT_STREQ(f->ImagesList.GroupAt(0)->Name(), "arm pose.xcf");
  ASSERT_EQ(f->ImagesList.GroupAt(0)->Count(), 1);
  EXPECT_STREQ(f->ImagesList.GroupAt(0)->At(0)->Name(), "left_arm_2");
  EXPECT_EQ(f->ImagesList.GroupAt(0)->At(0)->Item->GetW(), 2);
}

TEST_F(FrameFactoryTest, LoadingAnAnimationRebuildsImagesActionsAndFrames) {
  // Two packed images stored at (3, 4) and (0, 0); frames placed by the description.
  SurfaceView views[2];
  // Both images are packed into hero.ruq, which the description lists under <files>; the first
  // carries a stored position of (3, 4).
  CreateSurface(&views[0], 4, 3, 1);
  CreateSurface(&views[1], 2, 2, 1);
  views[0].X = 3;
  views[0].Y = 4;
  SaveRuqSeq(views, (Dir + "/hero.ruq").c_str(), 2);
  // Delay 4, one pack, walk looping, jump hidden at its end, the sound "step" on walk's frame 1,
  // and jump's only frame using image -1.
  const std::string pyz = Write("hero.pyz",
                                "<delay>\t4\n<files>\t0\n\thero.ruq\n<loop>\twalk\n<hide>\tjump\n"
                                "<snd>\twalk\t1\tstep\n"
                                "<action>\twalk\n\t<f>\t0\ta\t10\t20\n\t<f>\t1\tb\t-5\t6\n"
                                "<action>\tjump\n\t<f>\t-1\tnone\t0\t0\n</action>\n");
  auto f = Make();
  f->Load(pyz.c_str());
  EXPECT_EQ(f->FrameDelay, 4);
  EXPECT_EQ(f->DelayText->GetInt(), 4);
  ASSERT_EQ(f->ImagesList.GroupCount(), 1);
  EXPECT_STREQ(f->ImagesList.GroupAt(0)->Name(), "hero.pyz");
  ASSERT_EQ(f->ImagesList.GroupAt(0)->Count(), 2);
  // Images loaded from a pack are named by their index in it.
  EXPECT_STREQ(f->ImagesList.GroupAt(0)->At(1)->Name(), "1");
  ASSERT_EQ(f->ActionsList.GroupCount(), 2);
  auto* walk = dynamic_cast<ActionLine*>(f->ActionsList.GroupAt(0));
  auto* jump = dynamic_cast<ActionLine*>(f->ActionsList.GroupAt(1));
  ASSERT_TRUE(walk && jump);
  EXPECT_STREQ(walk->Name(), "walk");
  EXPECT_EQ(walk->Loop, 1);
  EXPECT_EQ(walk->HideAtEnd, 0);
  EXPECT_EQ(jump->HideAtEnd, 1);
  ASSERT_EQ(walk->Count(), 2);
  FactoryImage* a = walk->At(0)->Item.get();
  EXPECT_EQ(a->OffsetX, 3);  // the stored position becomes the offset
  EXPECT_EQ(a->OffsetY, 4);
  EXPECT_EQ(a->GetPx(), 10);  // shown where the frame was
  EXPECT_EQ(a->GetPy(), 20);
  EXPECT_EQ(walk->At(1)->Item->GetPx(), -5);
  EXPECT_STREQ(walk->At(1)->Item->SoundName(), "step");
  // A frame's sound is shown after its name in parentheses; an action shows (L) when it loops and
  // (H) when it hides at its end.
  EXPECT_EQ(walk->At(1)->Decoration(), " (step)");
  EXPECT_EQ(walk->Decoration(), "(L)");
  EXPECT_EQ(jump->Decoration(), "(H)");
  // Image index -1 gives a frame with no surface.
  EXPECT_FALSE(jump->At(0)->Item->HasSurface());
  EXPECT_EQ(f->Window, adv::kImageListWindow);
}

TEST_F(FrameFactoryTest, WhatTheFactorySavesAnAnimationLoadsAndPlays) {
  auto f = Make();
  f->LoadPicture(Picture("a.bmp", 4, 3, 0xFF0000).c_str());
  f->LoadPicture(Picture("b.bmp", 5, 2, 0x00FF00).c_str());
  ActionLine* walk = AddAction(*f, "walk", {{0, 0}, {1, 0}, {0, 0}});
  // Frame 1 is moved and given a sound and frame 2 is renamed, so that the save and reload must
  // keep each change.
  walk->At(1)->Item->SetPos(7, -3);
  walk->At(1)->Item->SetSoundName("step");
  walk->At(2)->SetText("back");
  ActionLine* stand = AddAction(*f, "stand", {{1, 0}});
  stand->Loop = 1;
  f->FrameDelay = 2;
  ASSERT_TRUE(f->SaveAnimation((Dir + "/hero.pyz").c_str()));

  Animation anim((Dir + "/hero.pyz").c_str());
  ASSERT_EQ(anim.NofActions(), 2);
  EXPECT_EQ(anim.ImageCount(), 2);
  EXPECT_EQ(anim.Delay, 2);
  // The frames play in order, and the renamed third frame shows its new name.
  EXPECT_EQ(Played(anim, 0), (std::vector<std::string>{"a.bmp", "b.bmp", "back"}));
  EXPECT_EQ(anim.NameOfFrame(0, 1), std::string("b.bmp"));
  // Showing action 0's frame 1 gives b's stored position, b's width of 5 and the frame's sound.
  anim.SetFrame(0, 1);
  EXPECT_EQ(anim.GetPx(), 7);
  EXPECT_EQ(anim.GetPy(), -3);
  EXPECT_EQ(anim.GetW(), 5);
  EXPECT_STREQ(anim.GetAction()->SoundOf(1), "step");
  EXPECT_EQ(anim.ActionAt(1)->Loop, 1);

  // Loaded back into a fresh factory, the actions come back the same.
  auto g = Make();
  g->Load((Dir + "/hero.pyz").c_str());
  ASSERT_EQ(g->ActionsList.GroupCount(), 2);
  // The reloaded factory has the moved frame's x and the renamed frame's name back.
  EXPECT_EQ(g->ActionsList.GroupAt(0)->At(1)->Item->GetPx(), 7);
  EXPECT_STREQ(g->ActionsList.GroupAt(0)->At(2)->Name(), "back");
}

TEST_F(FrameFactoryTest, ListKeysMoveMarkDeleteCopyAndPaste) {
  auto f = Make();
  f->LoadPicture(Picture("a.bmp", 4, 3, 0xFF0000).c_str());
  f->LoadPicture(Picture("b.bmp", 5, 2, 0x00FF00).c_str());
  AddAction(*f, "x", {{0, 0}, {1, 0}, {0, 0}});
  TreeList& list = f->ActionsList;
  f->Window = adv::kActionListWindow;
  Key(*f, SDLK_RIGHT);  // opens the action
  EXPECT_TRUE(list.GroupAt(0)->Open);
  // From the group line, which is line -1 within its group, two Downs reach frame 1; moving the
  // cursor marks only the current line.
  Key(*f, SDLK_DOWN);
  Key(*f, SDLK_DOWN);
  EXPECT_EQ(list.CurLine, 1);
  EXPECT_EQ(list.AllMarkedLines(), (std::vector<TreeItemLine*>{list.GroupAt(0)->At(1)}));
  // The stage shows the action's frames.
  EXPECT_EQ(f->Stage.Count(), 3);
  Key(*f, SDLK_PAGEDOWN);  // clamped at the last line
  EXPECT_EQ(list.CurLine, 2);

  // Ctrl+A marks all three frames and Ctrl+C copies them to the list's clipboard.
  Hold(SDLK_LCTRL);
  Key(*f, SDLK_a);
  Key(*f, SDLK_c);
  Hold(SDLK_LCTRL, false);
  EXPECT_EQ(list.Clipboard.size(), 3u);
  // Delete removes every marked frame, and the stage empties along with them.
  Key(*f, SDLK_DELETE);
  EXPECT_EQ(list.GroupAt(0)->Count(), 0);
  EXPECT_EQ(f->Stage.Count(), 0);
  // Ctrl+R pastes the clipboard reversed: a, b, a reversed is a, b, a again, so the middle frame
  // is still b, 5 wide.
  WithKey(*f, SDLK_LCTRL, SDLK_r);  // reversed
  ASSERT_EQ(list.GroupAt(0)->Count(), 3);
  EXPECT_STREQ(list.GroupAt(0)->At(0)->Name(), "a.bmp");
  EXPECT_EQ(list.GroupAt(0)->At(1)->Item->GetW(), 5);
  // The pasted lines are copies: deleting the clipboard's source left them whole.
  Hold(SDLK_LCTRL);
  Key(*f, SDLK_a);
  Hold(SDLK_LCTRL, false);
  Key(*f, SDLK_DELETE);
  Key(*f, SDLK_DELETE);  // an empty current group goes
  EXPECT_EQ(list.GroupCount(), 0);
}

TEST_F(FrameFactoryTest, ClicksMarkLinesAndBuildActions) {
  auto f = Make();
  f->LoadPicture(Picture("a.bmp", 4, 3, 0xFF0000).c_str());
  Key(*f, SDLK_RIGHT);  // open a.bmp's group
  // Row 1 is the first image under a.bmp's open group line.
  Click(*f, 50, RowY(f->ImagesList, 1));
  EXPECT_EQ(f->Window, adv::kImageListWindow);
  ASSERT_EQ(f->ImagesList.AllMarkedLines().size(), 1u);
  // Return with an image marked makes an action named "new" from it.
  Key(*f, SDLK_RETURN);
  ASSERT_EQ(f->ActionsList.GroupCount(), 1);
  EXPECT_STREQ(f->ActionsList.GroupAt(0)->Name(), "new");
  // Two Shift+Returns and one Ctrl+Return add three more actions, named "0", "1" and, after the
  // image, "a.bmp".
  Hold(SDLK_LSHIFT);
  Key(*f, SDLK_RETURN);
  Key(*f, SDLK_RETURN);
  Hold(SDLK_LSHIFT, false);
  WithKey(*f, SDLK_LCTRL, SDLK_RETURN);
  ASSERT_EQ(f->ActionsList.GroupCount(), 4);
  EXPECT_STREQ(f->ActionsList.GroupAt(1)->Name(), "0");
  EXPECT_STREQ(f->ActionsList.GroupAt(2)->Name(), "1");
  EXPECT_STREQ(f->ActionsList.GroupAt(3)->Name(), "a.bmp");

  // A second picture goes into the first action as a frame: the action's line is marked.
  f->LoadPicture(Picture("b.bmp", 5, 2, 0x00FF00).c_str());
  // Clicking an action's line marks it and switches to the action list window.
  Click(*f, 50, RowY(f->ActionsList, 0));
  EXPECT_EQ(f->Window, adv::kActionListWindow);
  Click(*f, 50, RowY(f->ImagesList, 1));  // b.bmp's group line
  Key(*f, SDLK_RIGHT);
  Key(*f, SDLK_DOWN);
  // Space adds the marked image, b.bmp, as a frame at the end of the marked action.
  Key(*f, SDLK_SPACE);
  ASSERT_EQ(f->ActionsList.GroupAt(0)->Count(), 2);
  EXPECT_STREQ(f->ActionsList.GroupAt(0)->At(1)->Name(), "b.bmp");
  // With right Shift, an action "empty" holding one empty frame.
  WithKey(*f, SDLK_RSHIFT, SDLK_SPACE);
  ASSERT_EQ(f->ActionsList.GroupCount(), 5);
  EXPECT_STREQ(f->ActionsList.GroupAt(4)->At(0)->Name(), "empty");
  EXPECT_FALSE(f->ActionsList.GroupAt(4)->At(0)->Item->HasSurface());
}

TEST_F(FrameFactoryTest, ActionKeysRenameNumberFlagAndSounds) {
  auto f = Make();
  f->LoadPicture(Picture("a.bmp", 4, 3, 0xFF0000).c_str());
  ActionLine* action = AddAction(*f, "x", {{0, 0}, {0, 0}});
  TreeList& list = f->ActionsList;
  f->Window = adv::kActionListWindow;
  // Marks only action 0's group line.
  list.MarkOnly(0, -1);
  // Renaming: the old name starts selected, so typing replaces it and Backspace edits it;
  // Return keeps the typed name, an empty name or Escape restores the old one.
  struct Case {
    int backspaces;
    std::string typed;
    SDLKey end;
    const char* name;
  } cases[] = {{0, "run", SDLK_RETURN, "run"},
               {1, "g", SDLK_RETURN, "rug"},
               {6, "", SDLK_RETURN, "rug"},
               {0, "q", SDLK_ESCAPE, "rug"}};
  // "run" replaces the selected old name; one Backspace then "g" makes "rug"; six Backspaces leave
  // it empty, so Return keeps "rug"; Escape discards the typed "q".
  for (const Case& c : cases) {
    Key(*f, SDLK_SPACE);
    ASSERT_EQ(f->Mode, kFactoryRenaming);
    for (int i = 0; i < c.backspaces; ++i) Key(*f, SDLK_BACKSPACE);
    Type(*f, c.typed);
    Key(*f, c.end);
    EXPECT_EQ(f->Mode, kFactoryNormal);
    EXPECT_STREQ(action->Name(), c.name) << c.typed;
  }
  // Shift+L and Shift+H switch loop and hide-at-end on; a second Shift+L switches loop off again.
  WithKey(*f, SDLK_LSHIFT, SDLK_l);
  WithKey(*f, SDLK_LSHIFT, SDLK_h);
  EXPECT_EQ(action->Loop, 1);
  EXPECT_EQ(action->HideAtEnd, 1);
  WithKey(*f, SDLK_LSHIFT, SDLK_l);
  EXPECT_EQ(action->Loop, 0);
  // Ctrl+N with only the action's line marked names the action "0".
  WithKey(*f, SDLK_LCTRL, SDLK_n);
  EXPECT_STREQ(action->Name(), "0");

  // A frame's sound: typed in mode 12, copied and pasted with Ctrl+F.
  list.MarkOnly(0, 0);
  Hold(SDLK_LSHIFT);
  Key(*f, SDLK_SPACE);
  Hold(SDLK_LSHIFT, false);
  ASSERT_EQ(f->Mode, kFactorySound);
  Type(*f, "step");
  // Keypad Enter ends sound entry as Return does.
  Key(*f, SDLK_KP_ENTER);
  EXPECT_EQ(f->Mode, kFactoryNormal);
  EXPECT_EQ(action->At(0)->Decoration(), " (step)");
  // Ctrl+F alone copies the marked frame's sound; with Shift also held it pastes that sound onto
  // the marked frame 1.
  WithKey(*f, SDLK_LCTRL, SDLK_f);
  list.MarkOnly(0, 1);
  Hold(SDLK_LSHIFT);
  WithKey(*f, SDLK_LCTRL, SDLK_f);
  Hold(SDLK_LSHIFT, false);
  EXPECT_STREQ(action->At(1)->Item->SoundName(), "step");
  // With marked frames Ctrl+N numbers them.
  WithKey(*f, SDLK_LCTRL, SDLK_n);
  EXPECT_STREQ(action->At(0)->Name(), "0");
  EXPECT_STREQ(action->At(1)->Name(), "1");
}

TEST_F(FrameFactoryTest, ListErrorsEndTheProgramOrCopyNothing) {
  auto f = Make();
  f->LoadPicture(Picture("a.bmp", 4, 3, 0xFF0000).c_str());
  TreeList& list = f->ImagesList;
  // With nothing marked, Copy prints its error and leaves the clipboard empty; standard output is
  // captured to check the message.
  list.ClearMarks();
  testing::internal::CaptureStdout();
  list.Copy();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\nddObrazContainer *ddSpreadTxtList<T,T2>::Copy() error con=NULL");
  EXPECT_TRUE(list.Clipboard.empty());
  // Space in the action list with nothing marked renames nothing.
  f->Window = adv::kActionListWindow;
  AddAction(*f, "x", {{0, 0}});
  f->ActionsList.ClearMarks();
  Key(*f, SDLK_SPACE);
  EXPECT_EQ(f->Mode, kFactoryNormal);
  // StartWriting with nothing marked in the image list is fatal, with status 1.
  FatalStop stop = StopOf([&] { list.StartWriting(*f); });
  EXPECT_EQ(stop.Status, 1);
  EXPECT_EQ(stop.Out, "\nint ddSpreadTxtList<T,T2>::StartWriting() error!");
  list.CurLine = 7;  // a cursor on a line that is not there
  stop = StopOf([&] { list.HandleListKey(SDLK_DOWN, false); });
  EXPECT_EQ(stop.Status, 1);
  EXPECT_EQ(stop.Out, "\nddSpreadTxtList::ServOnKeyDown() error : sptel = NULL");
}

TEST_F(FrameFactoryTest, StageDragsSpreadsPicksAndGhosts) {
  auto f = Make();
  f->LoadPicture(Picture("a.bmp", 4, 3, 0xFF0000).c_str());
  f->LoadPicture(Picture("b.bmp", 5, 2, 0x00FF00).c_str());
  ActionLine* action = AddAction(*f, "x", {{0, 0}, {1, 0}, {0, 0}});
  // ShowOnStage places each of the action's images by its kept position relative to the anchor.
  f->ShowOnStage(action);
  const int ax = f->Anchor->GetPx(), ay = f->Anchor->GetPy();
  EXPECT_EQ(action->At(1)->Item->GetPx(), ax);  // shown at the anchor

  // Mode 5: the whole stage follows the mouse; the kept positions are relative to the anchor.
  Warp(ax + 2, ay + 2);
  Frames(*f);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  Frames(*f);
  EXPECT_EQ(f->Mode, kFactoryDragStage);
  EXPECT_EQ(f->Window, adv::kStageWindow);
  Warp(ax + 12, ay + 7);
  Frames(*f);
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
  Frames(*f);
  EXPECT_EQ(f->Mode, kFactoryNormal);
  // With the stage cleared, the kept positions are relative to the anchor again: each frame
  // started at 0,0 and the drag moved it by (10, 5).
  f->ClearStage();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(action->At(i)->Item->GetPx(), 10) << i;
    EXPECT_EQ(action->At(i)->Item->GetPy(), 5) << i;
  }
  f->ShowOnStage(action);

  // Arrows in window 2 move by one pixel; Space+Left aligns the first image with the anchor.
  Key(*f, SDLK_LEFT);
  EXPECT_EQ(action->At(0)->Item->GetPx(), ax + 9);
  // Space held with Left puts frame 0 back on the anchor's x.
  WithKey(*f, SDLK_SPACE, SDLK_LEFT);
  EXPECT_EQ(action->At(0)->Item->GetPx(), ax);

  // Mode 7: every image at the first one's place, then image i at start + i * d.
  const int sx = action->At(0)->Item->GetPx(), sy = action->At(0)->Item->GetPy();
  // Left Shift held at the press starts spreading.
  Hold(SDLK_LSHIFT);
  Warp(210, ay + 40);
  Frames(*f);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  Frames(*f);
  EXPECT_EQ(f->Mode, kFactorySpreading);
  // A move of (30, -9) over three images gives a step of (10, -3), applied as i times the step
  // from frame 0's place.
  Warp(240, ay + 40 - 9);
  Frames(*f);
  Hold(SDLK_LSHIFT, false);
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
  Frames(*f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(action->At(i)->Item->GetPx(), sx + i * 10) << i;
    EXPECT_EQ(action->At(i)->Item->GetPy(), sy - i * 3) << i;
  }

  // "m" picks the image under the mouse alone.
  FactoryImage* second = action->At(1)->Item.get();
  // Holding m at the press picks only the image under the mouse.
  Hold(SDLK_m);
  Warp(second->GetPx() + 1, second->GetPy() + 1);
  Frames(*f);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  Frames(*f);
  Hold(SDLK_m, false);
  EXPECT_EQ(f->Mode, kFactoryDragImage);
  const int before0 = action->At(0)->Item->GetPx(), before1 = second->GetPx();
  // A move of 4 pixels right, from +1 to +5, moves only the picked image; frame 0 stays where it
  // was.
  Warp(second->GetPx() + 5, second->GetPy() + 1);
  Frames(*f);
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
  Frames(*f);
  EXPECT_EQ(second->GetPx(), before1 + 4);
  EXPECT_EQ(action->At(0)->Item->GetPx(), before0);

  // A right press on a stage image makes a ghost of it at depth 50.
  Click(*f, second->GetPx() + 1, second->GetPy() + 1, SDL_BUTTON_RIGHT);
  EXPECT_TRUE(f->Ghosts[0]->IsVisible());
  EXPECT_EQ(f->Ghosts[0]->GetZ(), 50);
  EXPECT_EQ(f->Ghosts[0]->GetPx(), second->GetPx());
  // The ghost took slot 0, so the next ghost goes into slot 1.
  EXPECT_EQ(f->NextGhost, 1);
}

TEST_F(FrameFactoryTest, LeftCtrlDragLaysTheFramesAlongTheDrawnPath) {
  auto f = Make();
  f->LoadPicture(Picture("a.bmp", 4, 3, 0xFF0000).c_str());
  ActionLine* action = AddAction(*f, "x", {{0, 0}, {0, 0}, {0, 0}, {0, 0}});
  f->ShowOnStage(action);
  // Right 30 pixels, then down 30: a path of 60, the frames 15 apart along it.
  Hold(SDLK_LCTRL);
  Warp(210, 20);
  Frames(*f);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  Frames(*f);
  // Left Ctrl held at the press lays the frames along the path the mouse draws.
  EXPECT_EQ(f->Mode, kFactoryPathLaying);
  Warp(240, 20);
  Frames(*f);
  Warp(240, 50);
  Frames(*f);
  Hold(SDLK_LCTRL, false);
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
  Frames(*f);
  EXPECT_EQ(f->Mode, kFactoryNormal);
  EXPECT_TRUE(f->PathPoints.empty());  // left Shift was not held
  // Points at 0, 15, 30 and 45 along the 60-pixel path: the first two on the horizontal leg, 30 at
  // the corner (240, 20), and 45 lying 15 pixels down the second leg.
  const int want[4][2] = {{210, 20}, {225, 20}, {240, 20}, {240, 35}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(action->At(i)->Item->GetPx(), want[i][0]) << i;
    EXPECT_EQ(action->At(i)->Item->GetPy(), want[i][1]) << i;
  }
}

TEST_F(FrameFactoryTest, DialogLoadsSavesAndRemembersItsTexts) {
  const std::string picture = Picture("a.bmp", 4, 3, 0xFF0000);
  auto f = Make();
  // Ctrl+L opens the dialog for loading; it takes a path first and then a file name.
  WithKey(*f, SDLK_LCTRL, SDLK_l);
  EXPECT_EQ(f->Mode, kFactoryLoading);
  EXPECT_TRUE(f->Dialog.IsVisible());
  Type(*f, Dir + "/");
  Key(*f, SDLK_RETURN);  // on to the file name
  Type(*f, "a.bmp");
  Key(*f, SDLK_RETURN);
  EXPECT_EQ(f->Mode, kFactoryNormal);
  EXPECT_FALSE(f->Dialog.IsVisible());
  ASSERT_EQ(f->ImagesList.GroupCount(), 1);
  EXPECT_STREQ(f->ImagesList.GroupAt(0)->At(0)->Name(), "a.bmp");
  // Saving with an empty action list does nothing; with an action it writes.
  WithKey(*f, SDLK_LCTRL, SDLK_s);
  Key(*f, SDLK_RETURN);
  for (int i = 0; i < 5; ++i) Key(*f, SDLK_BACKSPACE);
  Type(*f, "s.pyz");
  Key(*f, SDLK_RETURN);
  EXPECT_FALSE(FileExists((Dir + "/s.pyz").c_str()));
  AddAction(*f, "x", {{0, 0}});
  WithKey(*f, SDLK_LCTRL, SDLK_s);
  // The dialog kept "s.pyz", so two Returns save under it again, writing the .pyz and its .r16
  // pack.
  Key(*f, SDLK_RETURN);
  Key(*f, SDLK_RETURN);
  EXPECT_TRUE(FileExists((Dir + "/s.pyz").c_str()));
  EXPECT_TRUE(FileExists((Dir + "/s.r16").c_str()));
  // Escape closes without action.
  WithKey(*f, SDLK_LCTRL, SDLK_b);
  Key(*f, SDLK_ESCAPE);
  EXPECT_EQ(f->Mode, kFactoryNormal);
  EXPECT_FALSE(f->Backdrop->IsVisible());
  // OnExit writes the dialog's path and file texts to the two memory files, and a new factory
  // starts from the file text.
  f->OnExit();
  EXPECT_EQ(Read(PathFile), Dir + "/");
  EXPECT_EQ(Read(FileTextFile), "s.pyz");
  auto g = Make();
  EXPECT_STREQ(g->FileText->GetText(), "s.pyz");
}

TEST_F(FrameFactoryTest, BackdropTakesThePictureAndFollowsTheMouseWithSpace) {
  auto f = Make();
  f->LoadBackdrop(Picture("bg.bmp", 50, 40, 0x123456).c_str());
  EXPECT_TRUE(f->Backdrop->IsVisible());
  EXPECT_EQ(f->Backdrop->GetW(), 50);
  EXPECT_EQ(f->Backdrop->GetH(), 40);
  int r, g, b, a;
  // One pixel inside the backdrop's corner, with red 0x12 and blue 0x56 taken from the fill
  // 0x123456.
  f->Backdrop->GetRGBA(f->Backdrop->GetPx() + 1, f->Backdrop->GetPy() + 1, &r, &g, &b, &a);
  EXPECT_EQ(r, 0x12);
  EXPECT_EQ(b, 0x56);
  const int x0 = f->Backdrop->GetPx(), dx0 = f->Decoration->GetPx();
  // Space held at the press drags the backdrop; a move of 10 pixels right carries the decoration
  // with it.
  Hold(SDLK_SPACE);
  Warp(250, 100);
  Frames(*f);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  Frames(*f);
  EXPECT_EQ(f->Mode, kFactoryDragBackdrop);
  Warp(260, 100);
  Frames(*f);
  Hold(SDLK_SPACE, false);
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
  Frames(*f);
  EXPECT_EQ(f->Backdrop->GetPx(), x0 + 10);
  EXPECT_EQ(f->Decoration->GetPx(), dx0 + 10);
}

TEST_F(FrameFactoryTest, PreviewPlaysTheCurrentActionUntilAKey) {
  auto f = Make();
  f->LoadPicture(Picture("a.bmp", 4, 3, 0xFF0000).c_str());
  f->LoadPicture(Picture("b.bmp", 5, 2, 0x00FF00).c_str());
  AddAction(*f, "one", {{0, 0}});
  ActionLine* loop = AddAction(*f, "two", {{0, 0}, {1, 0}});
  loop->Loop = 1;
  f->ShowOnStage(loop);
  // Ctrl+P previews the action shown on the stage, index 1 (the looping one), at depth 777 in the
  // scene, with the stage hidden.
  WithKey(*f, SDLK_LCTRL, SDLK_p);
  EXPECT_EQ(f->Mode, kFactoryPlaying);
  ASSERT_TRUE(f->Preview);
  EXPECT_EQ(f->Preview->ActionIndex(), 1);
  EXPECT_EQ(f->Preview->GetZ(), 777);
  EXPECT_TRUE(gScene->HasImage(f->Preview.get()));
  EXPECT_FALSE(f->Stage.IsVisible());
  // No temporary description is written under that relative path for the preview.
  EXPECT_FALSE(FileExists("pyza_factory/tmp.pyz"));
  Frames(*f, 5);
  EXPECT_EQ(f->Mode, kFactoryPlaying);  // a looping action plays on
  // Any key ends the preview, hides it and shows the stage again.
  Key(*f, SDLK_x);
  EXPECT_EQ(f->Mode, kFactoryNormal);
  EXPECT_FALSE(f->Preview->IsVisible());
  EXPECT_TRUE(f->Stage.IsVisible());
}

}  // namespace

namespace {

// What the action list holds, with the positions as kept (the stage moves its images by the
// anchor's position while it shows them).
std::string Actions(FrameFactory& f) {
  // One line per action: its name, the (L) and (H) flags, then each frame as name@x,y[sound]. A
  // frame shown on the stage has ShiftX and ShiftY taken off, so it reads the same whether shown
  // or not: raw x 110 with ShiftX 100 reads 10.
  std::string s;
  for (auto& g : f.ActionsList.Groups) {
    auto* a = dynamic_cast<ActionLine*>(g.get());
    s += std::string(g->Name()) + (a && a->Loop ? "(L)" : "") + (a && a->HideAtEnd ? "(H)" : "");
    for (auto& line : g->Lines) {
      int x = line->Item->GetRawX(), y = line->Item->GetRawY();
      for (int i = 0; i < f.Stage.Count(); ++i)
        if (f.Stage.ItemAt(i) == line->Item.get()) {
          x -= f.ShiftX;
          y -= f.ShiftY;
        }
      s += " " + std::string(line->Name()) + "@" + std::to_string(x) + "," + std::to_string(y) +
           "[" + line->Item->SoundName() + "]";
    }
    s += "\n";
  }
  return s;
}

}  // namespace

TEST_F(FrameFactoryTest, EveryKindOfChangeIsUndoneAndRedone) {
  struct Case {
    const char* what;
    std::function<void(FrameFactoryTest&, FrameFactory&)> change;
  } cases[] = {
      {"action added",
       [](FrameFactoryTest& t, FrameFactory& f) {
         f.Window = kImageListWindow;
         f.ImagesList.MarkOnly(0, 0);
         // Return with image (0, 0) marked in the image list adds an action.
         t.Key(f, SDLK_RETURN);
       }},
      {"action removed",
       [](FrameFactoryTest& t, FrameFactory& f) {
         f.ActionsList.SetCursor(1, -1);  // the empty action
         t.Key(f, SDLK_DELETE);
       }},
      {"frames added",
       [](FrameFactoryTest& t, FrameFactory& f) {
         f.ActionsList.MarkOnly(0, -1);
         f.Window = kImageListWindow;
         // Space adds image b, group 1, as a frame to the marked action "act".
         f.ImagesList.MarkOnly(1, 0);
         t.Key(f, SDLK_SPACE);
       }},
      {"frame removed",
       [](FrameFactoryTest& t, FrameFactory& f) {
         f.ActionsList.MarkOnly(0, 0);
         t.Key(f, SDLK_DELETE);
       }},
      {"frames pasted in reverse",
       [](FrameFactoryTest& t, FrameFactory& f) {
         f.ActionsList.MarkOnly(0, 0);
         // Frames 0 and 1 are both marked before copying.
         f.ActionsList.Groups[0]->At(1)->Marked = true;
         t.WithKey(f, SDLK_LCTRL, SDLK_c);
         f.ActionsList.SetCursor(0, 1);
         t.WithKey(f, SDLK_LCTRL, SDLK_r);
       }},
      {"action renamed",
       [](FrameFactoryTest& t, FrameFactory& f) {
         f.ActionsList.MarkOnly(0, -1);
         t.Key(f, SDLK_SPACE);
         t.Type(f, "walk");
         t.Key(f, SDLK_RETURN);
       }},
      {"frames numbered",
       [](FrameFactoryTest& t, FrameFactory& f) {
         f.ActionsList.MarkOnly(0, 0);
         t.WithKey(f, SDLK_LCTRL, SDLK_n);
       }},
      {"loop flag",
       [](FrameFactoryTest& t, FrameFactory& f) {
         f.ActionsList.MarkOnly(0, -1);
         t.WithKey(f, SDLK_LSHIFT, SDLK_l);
       }},
      {"frame sound",
       [](FrameFactoryTest& t, FrameFactory& f) {
         // Frame 1's sound is typed in sound mode and ended with Return.
         f.ActionsList.MarkOnly(0, 1);
         t.Hold(SDLK_LSHIFT);
         t.Key(f, SDLK_SPACE);
         t.Hold(SDLK_LSHIFT, false);
         t.Type(f, "step");
         t.Key(f, SDLK_RETURN);
       }},
      {"frame offsets dragged on the stage",
       [](FrameFactoryTest& t, FrameFactory& f) {
         // The click shows "act" on the stage, and the drag moves its frames by (10, 5).
         t.Click(f, 50, RowY(f.ActionsList, 0));
         const int ax = f.Anchor->GetPx(), ay = f.Anchor->GetPy();
         t.Drag(f, ax + 2, ay + 2, ax + 12, ay + 7);
       }},
  };
  // Each case starts from the same two actions, "act" (a, b) and an empty "none", with the cursor
  // on act's line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto f = Make();
    f->LoadPicture(Picture("a.bmp", 4, 3, 0xFF0000).c_str());
    f->LoadPicture(Picture("b.bmp", 5, 2, 0x00FF00).c_str());
    AddAction(*f, "act", {{0, 0}, {1, 0}});
    AddAction(*f, "none", {});
    f->ActionsList.SetCursor(0, -1);
    // Commits the built state, so the change under test makes exactly one more undo step.
    f->CommitChange();
    f->Window = kActionListWindow;
    const std::string before = Actions(*f);
    const size_t depth = f->UndoDepth();
    c.change(*this, *f);
    const std::string after = Actions(*f);
    // The change must alter the listing, or undo and redo would prove nothing.
    ASSERT_NE(after, before);
    EXPECT_EQ(f->UndoDepth(), depth + 1);
    WithKey(*f, SDLK_LCTRL, SDLK_z);
    EXPECT_EQ(Actions(*f), before);
    // The stage shows the action it showed, made anew.
    if (f->Window == kStageWindow) {
      EXPECT_EQ(f->StageGroup, f->ActionsList.GroupAt(0));
    }
    WithKey(*f, SDLK_LCTRL, SDLK_y);
    EXPECT_EQ(Actions(*f), after);
  }
}

TEST_F(FrameFactoryTest, UndoKeepsAHundredChanges) {
  auto f = Make();
  f->LoadPicture(Picture("a.bmp", 4, 3, 0xFF0000).c_str());
  AddAction(*f, "act", {{0, 0}});
  f->CommitChange();
  f->Window = kActionListWindow;
  f->ActionsList.MarkOnly(0, -1);
  const std::string base = Actions(*f);
  // 121 loop toggles, more than the undo limit, so the oldest steps are dropped.
  for (int i = 0; i < 121; ++i) WithKey(*f, SDLK_LSHIFT, SDLK_l);
  EXPECT_EQ(f->UndoDepth(), kFactoryUndoLimit);
  // 121 undos: only the steps kept take effect, and the rest meet an empty history.
  for (int i = 0; i < 121; ++i) WithKey(*f, SDLK_LCTRL, SDLK_z);
  // A hundred steps back: the oldest ones are gone, so the loop flag is still on.
  EXPECT_EQ(f->RedoDepth(), kFactoryUndoLimit);
  // After 121 toggles loop is on; undoing the 100 kept steps leaves the state after 21 toggles, an
  // odd count, so loop is still on.
  EXPECT_EQ(Actions(*f), "act(L) a.bmp@0,0[]\n");
  EXPECT_NE(f->StatusLine().find("| nothing to undo"), std::string::npos);
  // One redo gives the state after 22 toggles, an even count, which is loop off, the same as base.
  WithKey(*f, SDLK_LCTRL, SDLK_y);
  EXPECT_EQ(Actions(*f), base);
  // A new change drops what could have been redone.
  WithKey(*f, SDLK_LSHIFT, SDLK_h);
  EXPECT_EQ(f->RedoDepth(), 0u);
}

TEST_F(FrameFactoryTest, FrameViewShowsOneFrameOverTheOnePreviousAndADragSetsItsOffset) {
  auto f = Make();
  f->LoadPicture(Picture("a.bmp", 4, 3, 0xFF0000).c_str());
  f->LoadPicture(Picture("b.bmp", 5, 2, 0x00FF00).c_str());
  ActionLine* action = AddAction(*f, "act", {{0, 0}, {1, 0}});
  // F2 turns on the frame view, which puts one frame on the stage at a time.
  Key(*f, SDLK_F2);
  ASSERT_TRUE(f->FrameView);
  Click(*f, 50, RowY(f->ActionsList, 0));
  Key(*f, SDLK_RIGHT);
  ASSERT_EQ(f->Stage.Count(), 1);
  EXPECT_EQ(f->Stage.ItemAt(0), action->At(0)->Item.get());
  EXPECT_FALSE(f->Onion->IsVisible());  // the first frame has none before it
  // Two Downs from the group line reach frame 1 (b), and frame 0 becomes the onion skin at its
  // shown position.
  Key(*f, SDLK_DOWN);
  Key(*f, SDLK_DOWN);
  ASSERT_EQ(f->Stage.Count(), 1);
  EXPECT_EQ(f->Stage.ItemAt(0), action->At(1)->Item.get());
  ASSERT_TRUE(f->Onion->IsVisible());
  EXPECT_EQ(f->Onion->GetPx(), action->At(0)->Item->GetPx() + f->ShiftX);
  EXPECT_EQ(f->Onion->GetW(), 4);
  // The onion skin is faint: its pixels keep a third of their opacity.
  const Uint32 pixel = *static_cast<Uint32*>(f->Onion->GetView().Surface->pixels);
  // Alpha is the pixel's top byte: 255 * 35 / 100 is 89 in integer arithmetic.
  EXPECT_EQ(pixel >> 24, 255u * 35 / 100);
  // Frames are counted from 1 in the status line.
  EXPECT_NE(f->StatusLine().find(", frame 2/2 b.bmp"), std::string::npos) << f->StatusLine();
  // A drag on the stage moves that frame alone: its offset against the anchor.
  const int ax = f->Anchor->GetPx(), ay = f->Anchor->GetPy();
  Drag(*f, ax + 2, ay + 2, ax + 12, ay + 7);
  // The drag moved b by (10, 5) from its offset of 0,0, and a is untouched.
  EXPECT_EQ(Actions(*f), "act a.bmp@0,0[] b.bmp@10,5[]\n");
  ASSERT_TRUE(f->SaveAnimation((Dir + "/v.pyz").c_str()));
  EXPECT_NE(Read(Dir + "/v.pyz").find("\t<f>\t1\tb.bmp\t10\t5\n"), std::string::npos)
      << Read(Dir + "/v.pyz");
  // Pressing F2 again shows both frames and hides the onion skin.
  Key(*f, SDLK_F2);
  EXPECT_EQ(f->Stage.Count(), 2);
  EXPECT_FALSE(f->Onion->IsVisible());
}

TEST_F(FrameFactoryTest, StatusBarShowsModeKeysActionAndTheLastProblem) {
  auto f = Make();
  f->LoadPicture(Picture("a.bmp", 4, 3, 0xFF0000).c_str());
  AddAction(*f, "act", {{0, 0}});
  EXPECT_TRUE(f->StatusBar->IsVisible());
  // After Tab the keys shown are the action list's.
  Key(*f, SDLK_TAB);
  EXPECT_STREQ(f->StatusBar->GetText(),
               "mode: normal | keys: actions | action: act, frame 1/1 a.bmp");
  // The failed load writes to standard error and stays as the last problem in the status bar, even
  // in another mode.
  testing::internal::CaptureStderr();
  f->Load((Dir + "/gone.png").c_str());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cannot load " + Dir + "/gone.png"), std::string::npos) << err;
  WithKey(*f, SDLK_LCTRL, SDLK_d);
  EXPECT_NE(std::string(f->StatusBar->GetText()).find("mode: delay"), std::string::npos);
  EXPECT_NE(std::string(f->StatusBar->GetText()).find("| pyza: cannot load"), std::string::npos);
  Key(*f, SDLK_ESCAPE);
  // F1 hides both the status bar and the status panel; pressing it again shows the bar.
  Key(*f, SDLK_F1);
  EXPECT_FALSE(f->StatusBar->IsVisible());
  EXPECT_FALSE(f->StatusPanel->IsVisible());
  Key(*f, SDLK_F1);
  EXPECT_TRUE(f->StatusBar->IsVisible());
}
