// Files the tools read that are not there: each gives one message naming the file, and the tool
// keeps running with what it had.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "support/warning_capture.h"
#include "tools/frame_factory.h"
#include "tools/game_chooser.h"
#include "tools/path_editor.h"
#include "tools/tool_fixture.h"

using namespace adv;
using namespace testtools;

namespace {

class MissingFilesTest : public ToolTest {
 protected:
  void CtrlKey(Game& g, SDLKey key) {
    Hold(SDLK_LCTRL);
    Key(g, key);
    Hold(SDLK_LCTRL, false);
  }
  std::unique_ptr<PathEditor> Editor(const std::string& remembered) {
    Names = {
        Write("editor.db", "<m><size>80 20</size><menu>0 100 bottom<exit>Exit</exit></menu></m>"),
        Write("remembered", remembered)};
    PathEditor::Files files;
    files.Menu = Names[0].c_str();
    files.Background = files.Graph = files.Animation = Names[1].c_str();
    return std::make_unique<PathEditor>(files);
  }
  std::vector<std::string> Names;
  String Next{"exit"};
};

TEST_F(MissingFilesTest, MissingFileGivesAMessageAndTheToolKeepsRunning) {
  std::string missing;
  struct Case {
    const char* what;
    const char* file;  // in the scratch folder, not there
    // Makes the tool, has it read `missing`, and answers whether it kept what it had.
    std::function<bool(std::unique_ptr<Game>&)> run;
  } cases[] = {
      {"chooser menu", "configs/progs/menu.db",
       [&](std::unique_ptr<Game>& g) {
         auto chooser = std::make_unique<GameChooser>(&Next, missing.c_str());
         GameChooser* c = chooser.get();
         g = std::move(chooser);
         c->OnInit();
         Click(*c, 60, 50);
         return Next.Equals("exit") && c->ChooserMenu != nullptr;
       }},
      {"editor background", "bg.png",
       [&](std::unique_ptr<Game>& g) {
         auto editor = Editor(missing);
         PathEditor* e = editor.get();
         g = std::move(editor);
         CtrlKey(*e, SDLK_l);
         Key(*e, SDLK_RETURN);
         return e->Mode == kModeInitial && e->Background->GetView().Surface == nullptr;
       }},
      {"editor graph", "graph",
       [&](std::unique_ptr<Game>& g) {
         auto editor = Editor(missing);
         PathEditor* e = editor.get();
         g = std::move(editor);
         CtrlKey(*e, SDLK_o);
         Key(*e, SDLK_RETURN);
         return e->Mode == kModeInitial && e->Path->Graph.Count() == 0;
       }},
      {"factory background", "backdrop.png",
       [&](std::unique_ptr<Game>& g) {
         Names = {Write("txtpath", Dir + "/"), Write("txtfile", "backdrop.png")};
         FrameFactory::Files files;
         files.PathTextFile = Names[0].c_str();
         files.FileTextFile = Names[1].c_str();
         auto factory = std::make_unique<FrameFactory>(files);
         FrameFactory* f = factory.get();
         g = std::move(factory);
         CtrlKey(*f, SDLK_b);
         Key(*f, SDLK_RETURN);  // to the file name
         Key(*f, SDLK_RETURN);
         return f->Mode == kFactoryNormal && !f->Backdrop->IsVisible();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    missing = Dir + "/" + c.file;
    std::unique_ptr<Game> tool;
    // The tools warn on standard error; a lower layer may write its own line on standard output.
    testing::internal::CaptureStdout();
    CaptureWarnings();
    const bool kept = c.run(tool);
    const std::string warnings = CapturedWarnings();
    const std::string out = testing::internal::GetCapturedStdout() + warnings;
    EXPECT_TRUE(kept);
    EXPECT_NE(out.find("cannot read"), std::string::npos) << out;
    EXPECT_NE(out.find(missing), std::string::npos) << out;
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->Running, 1);
    tool->OnExit();
  }
}

}  // namespace
