// Every save and load method leaves its success readable through "fileok" (the methods push
// nothing themselves), so a script can see a failed save or load; the messages stay as they
// were. "mkdirs" makes the folders a save needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/registry.h"
#include "platform/video_fixture.h"
#include "scene/scene.h"
#include "support/script_case.h"

using namespace adv;

namespace {

void SceneSetup() {
  testvideo::EnsureVideo();
  gScene = new Scene();
}

// Asks `object` for "fileok" and prints the answer.
std::string Ok(const std::string& object) {
  return "call " + object + ", fileok\npop v\ncall v, print\n";
}

// What Ok prints for each answer, in order.
std::string Printed(std::initializer_list<int> answers) {
  std::string out;
  for (int a : answers) out += "\nint v: " + std::to_string(a);
  return out;
}

class FileOk : public testing::Test {
 protected:
  void SetUp() override { RegisterScriptTypes(); }
  void Run(std::initializer_list<ScriptCase> cases) {
    RunScriptCases(cases, {.Prelude = "new int, v\n", .Data = &Dir, .Setup = SceneSetup});
  }
  TempDir Dir;
};

// Each kind fails first (a folder that does not exist, a missing or damaged file), then works;
// "fileok" is 0 before any file method.
TEST_F(FileOk, FailedSavesAndLoadsAreVisibleToTheScript) {
  Dir.Write("plain.csv", "x\na b");
  Dir.Write("list.vec", "2\n7\n8\n");
  Run({
      {"int save and load",
       "new int, i\n" + Ok("i") + "push \"@/none/i\"\ncall i, save\n" + Ok("i") +
           "push \"@/i\"\ncall i, save\n" + Ok("i") + "push \"@/none/j\"\npush 5\ncall i, load\n" +
           Ok("i") + "push \"@/i\"\npush 5\ncall i, load\n" + Ok("i"),
       Printed({0, 0, 1, 0, 1}), 0, "warning: can't save int i to " + Dir.File("none/i")},
      {"real save and load",
       "new real, r\npush \"@/none/r\"\ncall r, save\n" + Ok("r") + "push \"@/r\"\ncall r, save\n" +
           Ok("r") + "push \"@/none/q\"\npush 1.5\ncall r, load\n" + Ok("r") +
           "push \"@/r\"\npush 1.5\ncall r, load\n" + Ok("r"),
       Printed({0, 1, 0, 1}), 0, "warning: can't save real r to " + Dir.File("none/r")},
      {"string save and load",
       "new string, s\npush \"@/none/s\"\ncall s, save\n" + Ok("s") +
           "push \"@/s\"\ncall s, save\n" + Ok("s") +
           "push \"@/none/t\"\npush \"x\"\ncall s, load\n" + Ok("s") +
           "push \"@/s\"\npush \"x\"\ncall s, load\n" + Ok("s"),
       Printed({0, 1, 0, 1}), 0, "warning: can't save string s to " + Dir.File("none/s")},
      {"vector save and load",
       "new vector, w\npush \"@/none/w\"\ncall w, save\n" + Ok("w") +
           "push \"@/w\"\ncall w, save\n" + Ok("w") + "push \"@/missing.vec\"\ncall w, load\n" +
           Ok("w") + "push \"@/list.vec\"\ncall w, load\n" + Ok("w"),
       Printed({0, 1, 0, 1})},
      {"db load without its separator line, then a save",
       "new db, d\npush \"@/plain.csv\"\ncall d, load\n" + Ok("d") +
           "push \"@/d.csv\"\ncall d, save\n" + Ok("d"),
       Printed({0, 1}), 0, "warning: db d: no separator line in " + Dir.File("plain.csv")},
      {"img save without pixels, with an unknown ending, then as bmp; load",
       "new img, p\npush \"@/p.bmp\"\ncall p, save\n" + Ok("p") +
           "push 4\npush 3\npush 1\npush 2\npush 3\npush 255\ncall p, create\n"
           "push \"@/p.png\"\ncall p, save\n" +
           Ok("p") + "push \"@/p.bmp\"\ncall p, save\n" + Ok("p") +
           "push \"@/missing.png\"\ncall p, load\n" + Ok("p") + "push \"@/p.bmp\"\ncall p, load\n" +
           Ok("p"),
       Printed({0, 0, 1, 0, 1}), 0,
       "warning: save " + Dir.File("p.png") + ": only names ending in ruq or bmp are written"},
      {"anima load, loadbank and subload of missing files",
       "new anima, a\npush \"@/missing.pyz\"\ncall a, load\n" + Ok("a") +
           "push \"@/missing.bnk\"\ncall a, loadbank\n" + Ok("a") +
           "push \"@/missing.pyz\"\ncall a, subload\n" + Ok("a"),
       Printed({0, 0, 0})},
      {"snd, font and path loads of missing files",
       "new snd, n\npush \"@/missing.wav\"\ncall n, load\n" + Ok("n") +
           "new font, f\npush \"@/missing.ttf\"\npush 12\ncall f, load\n" + Ok("f") +
           "new path, g\npush \"@/missing.ptf\"\npush 10\npush 10\npush 1.0\npush 0\n"
           "call g, build\n" +
           Ok("g"),
       // The font's own message is the one SDL_ttf's loader gives, on standard output.
       Printed({0}) + "TTF_OpenFont: Couldn't open @/missing.ttf\n" + Printed({0, 0})},
  });
}

// "mkdirs" makes every missing folder of the path; "mkdir" still makes one folder only and
// answers -1 when the folder above is missing.
TEST_F(FileOk, MkdirsMakesMissingParents) {
  Run({
      {"mkdir and mkdirs",
       "push \"@/a/b\"\ncall engine, mkdir\npop v\ncall v, print\n"
       "push \"@/a/b/c\"\ncall engine, mkdirs\npop v\ncall v, print\n"
       "push \"@/a/b/c\"\ncall engine, mkdirs\npop v\ncall v, print\n"
       "push 7\npop v\npush \"@/a/b/c/i\"\ncall v, save\n" +
           Ok("v"),
       Printed({-1, 0, 0, 1})},
  });
  EXPECT_TRUE(std::filesystem::is_directory(Dir.File("a/b/c")));
  EXPECT_EQ(Dir.Read("a/b/c/i"), "7");
}

}  // namespace
