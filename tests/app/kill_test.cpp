// Every writer of the engine and the tools, killed at random moments: the target is always the
// whole old file or the whole new one, and once the folder is swept no stray file is left.
//
// A child process writes the target in a loop, switching between two contents; the parent
// kills it with SIGKILL after a random short delay. The two contents are made once beforehand
// by the same writer, so the check needs no knowledge of the format.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bindings/save_slots.h"
#include "core/document.h"
#include "core/files.h"
#include "core/typed_vector.h"
#include "loop/game.h"
#include "platform/frame_files.h"
#include "platform/video.h"
#include "scene/animation.h"
#include "support/temp_dir.h"
#include "tools/layer_export.h"

using namespace adv;

namespace {

constexpr int kKills = 50;

// A picture whose pixels depend on `variant`, so that the two contents differ.
SurfaceView Picture(int variant) {
  SurfaceView view;
  CreateSurface(&view, 96, 64, 1);
  FillRGBA(&view, 40 + variant * 100, 80, 120, 255);
  PutRGBA(&view, variant, 3, 255, 0, 0, 128);
  return view;
}

class ShotGame : public Game {};

struct Writer {
  const char* Name;
  const char* File;
  std::function<bool(const std::string& path, int variant)> Write;
};

std::vector<Writer> Writers() {
  return {
      {"text and number files (data tables, strings, file fields)", "data.db",
       [](const std::string& path, int variant) {
         const std::string text(1000 + variant * 3000, static_cast<char>('a' + variant));
         return WriteTextFile(text.c_str(), path.c_str());
       }},
      {"documents", "config.txt",
       [](const std::string& path, int variant) {
         Document doc;
         for (int i = 0; i < 50 + variant * 200; ++i) doc.AddChild("key", variant ? "b" : "a");
         return doc.Save(path.c_str());
       }},
      {"vectors", "numbers.vec",
       [](const std::string& path, int variant) {
         TypedVector<int> v;
         for (int i = 0; i < 300 + variant * 700; ++i) v.PushBack(i * (variant + 1));
         return v.WriteFile(path.c_str());
       }},
      {"packed frames", "walk.ruq",
       [](const std::string& path, int variant) {
         std::vector<SurfaceView> frames;
         for (int i = 0; i < 2 + variant * 3; ++i) frames.push_back(Picture(variant));
         SaveRuqSeq(frames.data(), path.c_str(), static_cast<int>(frames.size()));
         return true;
       }},
      {"packed frames, appended", "walk.r16",
       [](const std::string& path, int variant) {
         SurfaceView frame = Picture(variant);
         return SaveR16(&frame, path.c_str(), 1);
       }},
      {"animation descriptions", "walk.pyz",
       [](const std::string& path, int variant) {
         Animation anim;
         SurfaceView picture = Picture(variant);
         for (int a = 0; a < 3 + variant * 5; ++a) {
           AnimationAction* action = anim.AddAction(("action" + std::to_string(a)).c_str());
           action->AddFrame(&picture, 0, "frame.png", a, variant);
         }
         return anim.Save(path.c_str());
       }},
      {"pictures (image save, canvas export)", "shot.bmp",
       [](const std::string& path, int variant) {
         SurfaceView picture = Picture(variant);
         return SaveBmp(picture.Surface, path.c_str());
       }},
      {"the game's screenshot", "screen.bmp",
       [](const std::string& path, int variant) {
         SurfaceView screen = Picture(variant);
         SDL_Surface* old = gScreen;
         gScreen = screen.Surface;
         ShotGame game;
         const bool ok = game.SaveScreenshot(path.c_str());
         gScreen = old;
         return ok;
       }},
      {"whole-game save slots", "slot01.sav",
       [](const std::string& path, int variant) {
         SaveData save;
         save.Header.GameName = "room";
         save.Header.Description = variant ? "after the bridge" : "before";
         save.Chunks.push_back({"game/map", 1, std::string(2000 + variant * 50000, 'm')});
         return WriteSaveFile(path, save);
       }},
      {"XCF layer export", "00-layer.png",
       [](const std::string& path, int variant) {
         SurfaceView picture = Picture(variant);
         return WritePng(picture.Surface, path);
       }},
  };
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  return names;
}

}  // namespace

TEST(KillTest, EveryWriterLeavesTheWholeOldOrNewFileAndNoStrayFile) {
  std::mt19937 random(20240527);
  for (const Writer& w : Writers()) {
    SCOPED_TRACE(w.Name);
    TempDir reference;
    std::string contents[2];
    for (int v = 0; v < 2; ++v) {
      const std::string path = reference.File(std::to_string(v) + w.File);
      ASSERT_TRUE(w.Write(path, v));
      contents[v] = ReadFile(path);
    }
    ASSERT_NE(contents[0], contents[1]);
    TempDir dir;
    const std::string target = dir.File(w.File);
    ASSERT_TRUE(w.Write(target, 0));
    int torn = 0, stray = 0;
    for (int round = 0; round < kKills; ++round) {
      std::fflush(nullptr);
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        for (int i = 1;; ++i) w.Write(target, i % 2);
      }
      // Between 0 and 4 ms: most kills land inside a write.
      const timespec delay{0, static_cast<long>(random() % 4000000)};
      nanosleep(&delay, nullptr);
      kill(pid, SIGKILL);
      int status = 0;
      waitpid(pid, &status, 0);
      const std::string now = ReadFile(target);
      if (now != contents[0] && now != contents[1]) ++torn;
      // What a writer killed between naming its temporary file and the rename leaves goes with
      // the sweep that the next writer in the folder does first.
      SweepTemporaryFiles(dir.Dir().c_str());
      if (Entries(dir.Dir()) != std::vector<std::string>{w.File}) ++stray;
    }
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(stray, 0);
  }
}
