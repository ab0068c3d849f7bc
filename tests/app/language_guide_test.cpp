// The language guide docs/script-language.md keeps its promises: every example in it runs, in
// the program as a game author runs it, and writes exactly the output shown next to it; the
// tutorial's pieces are the tutorial game in games/tutorial, which plays through both rooms.
//
// The guide marks its code with the info string of a fenced block:
//   ```script example=NAME [status=N] [events=E,E,...]   a script, run as a game's only script
//   ```output                                            what it writes (the next block)
//   ```file example=NAME path=PATH                       a file the example finds in its folder
//   ```script tutorial                                   a piece of games/tutorial/scripts/tworooms
// Every example runs in a copy of games/tutorial, so it can load that game's pictures and
// sounds. Events are given to the running game one per frame: move:X:Y, lpress, lrel, rpress,
// rrel, key:NAME, altf4 and wait; a few frames after the last one the window is closed.
#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/entry.h"
#include "core/log.h"
#include "platform/clock.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const std::string kGuide = std::string(ADV_SOURCE_DIR) + "/docs/script-language.md";
const std::string kTutorial = std::string(ADV_SOURCE_DIR) + "/games/tutorial";
const char* const kSystemFont = "/usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf";

struct Block {
  std::string Kind;  // the info string's first word
  std::map<std::string, std::string> Attr;
  std::string Text;
  int Line = 0;  // of the opening fence
};

// Every fenced block of the guide, in order.
std::vector<Block> ReadBlocks() {
  std::vector<Block> blocks;
  std::istringstream in(ReadFile(kGuide));
  std::string line;
  int number = 0;
  Block* open = nullptr;
  while (std::getline(in, line)) {
    ++number;
    if (line.rfind("```", 0) != 0) {
      if (open) open->Text += line + "\n";
      continue;
    }
    if (open) {
      open = nullptr;
      continue;
    }
    blocks.emplace_back();
    open = &blocks.back();
    open->Line = number;
    std::istringstream info(line.substr(3));
    info >> open->Kind;
    std::string word;
    while (info >> word) {
      size_t eq = word.find('=');
      if (eq == std::string::npos)
        open->Attr[word] = "";
      else
        open->Attr[word.substr(0, eq)] = word.substr(eq + 1);
    }
  }
  return blocks;
}

struct Example {
  std::string Name;
  std::string Script;
  std::string Output;
  bool HasOutput = false;
  int Status = 0;
  std::string Events;
  std::vector<std::pair<std::string, std::string>> Files;  // path, content
  int Line = 0;
};

std::vector<Example> ReadExamples() {
  std::vector<Block> blocks = ReadBlocks();
  std::vector<Example> examples;
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> files;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const Block& b = blocks[i];
    if (b.Kind == "file" && b.Attr.count("example"))
      files[b.Attr.at("example")].emplace_back(b.Attr.count("path") ? b.Attr.at("path") : "",
                                               b.Text);
    if (b.Kind != "script" || !b.Attr.count("example")) continue;
    Example e;
    e.Name = b.Attr.at("example");
    e.Script = b.Text;
    e.Line = b.Line;
    if (b.Attr.count("status")) e.Status = std::atoi(b.Attr.at("status").c_str());
    if (b.Attr.count("events")) e.Events = b.Attr.at("events");
    if (i + 1 < blocks.size() && blocks[i + 1].Kind == "output") {
      e.Output = blocks[i + 1].Text;
      e.HasOutput = true;
    }
    examples.push_back(e);
  }
  for (Example& e : examples) e.Files = files[e.Name];
  return examples;
}

// ---------------------------------------------------------------------------------------------
// Running a game folder in a child process: the program's own entry, on a clock that does not
// sleep, with the events handed in one per frame.

std::vector<std::string> gEvents;
size_t gNextEvent = 0;
int gIdleFrames = 0;
Uint32 gTicks = 1000;
int gPointerX = 0, gPointerY = 0;

Uint32 FakeTicks() {
  return gTicks;
}

void PushKey(SDLKey sym, Uint16 unicode, SDLMod mod) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = sym;
  e.key.keysym.unicode = unicode;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  SDL_PushEvent(&e);
}

void PushButton(Uint8 type, Uint8 button) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = static_cast<Uint16>(gPointerX);
  e.button.y = static_cast<Uint16>(gPointerY);
  SDL_PushEvent(&e);
}

SDLKey KeyOf(const std::string& name, Uint16& unicode) {
  static const std::map<std::string, int> named = {
      {"escape", SDLK_ESCAPE}, {"enter", SDLK_RETURN}, {"space", SDLK_SPACE}, {"left", SDLK_LEFT},
      {"right", SDLK_RIGHT},   {"up", SDLK_UP},        {"down", SDLK_DOWN},   {"F1", SDLK_F1}};
  unicode = 0;
  if (name.size() == 1) {
    unicode = static_cast<Uint16>(name[0]);
    char lower =
        static_cast<char>(name[0] >= 'A' && name[0] <= 'Z' ? name[0] - 'A' + 'a' : name[0]);
    return static_cast<SDLKey>(lower);
  }
  auto it = named.find(name);
  if (it == named.end()) {
    std::fprintf(stderr, "unknown key in events: %s\n", name.c_str());
    adv::EngineExit(3);
  }
  if (it->second == SDLK_SPACE) unicode = ' ';
  if (it->second == SDLK_RETURN) unicode = '\r';
  if (it->second == SDLK_ESCAPE) unicode = 27;
  return static_cast<SDLKey>(it->second);
}

void PushEvent(const std::string& event) {
  if (event.rfind("move:", 0) == 0) {
    std::sscanf(event.c_str(), "move:%d:%d", &gPointerX, &gPointerY);
    SDL_WarpMouse(static_cast<Uint16>(gPointerX), static_cast<Uint16>(gPointerY));
  } else if (event == "lpress") {
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  } else if (event == "lrel") {
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
  } else if (event == "rpress") {
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
  } else if (event == "rrel") {
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
  } else if (event.rfind("key:", 0) == 0) {
    Uint16 unicode = 0;
    SDLKey sym = KeyOf(event.substr(4), unicode);
    PushKey(sym, unicode, KMOD_NONE);
  } else if (event == "altf4") {
    PushKey(SDLK_F4, 0, KMOD_LALT);
  } else if (event != "wait") {
    std::fprintf(stderr, "unknown event: %s\n", event.c_str());
    adv::EngineExit(3);
  }
}

// The frame loop sleeps once a frame: that is where the next event goes in.
void FakeDelay(Uint32 ms) {
  gTicks += ms;
  if (gNextEvent < gEvents.size()) {
    PushEvent(gEvents[gNextEvent++]);
    return;
  }
  if (++gIdleFrames == 3) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }
}

std::vector<std::string> SplitEvents(const std::string& list) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(list);
  while (std::getline(in, item, ','))
    if (!item.empty()) out.push_back(item);
  return out;
}

struct Outcome {
  std::string Out;
  int Status = -1;
};

Outcome PlayFolder(const std::string& folder, const std::string& events) {
  std::fflush(stdout);
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], 1);
    close(fds[1]);
    if (chdir(folder.c_str()) != 0) _exit(3);
    // Saves go to the example's folder, not the user's.
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    gEvents = SplitEvents(events);
    adv::SetEngineClock(FakeTicks, FakeDelay);
    char name[] = "advengine";
    char* argv[] = {name, nullptr};
    adv::EngineExit(adv::EngineMain(1, argv));
  }
  close(fds[1]);
  Outcome o;
  // A game that never ends (one that starts itself again from its "init", say) fails the
  // test instead of hanging it. The engine's video library turns SIGTERM into a quit
  // event, so the child is killed outright.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  char buf[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{fds[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    o.Out.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  o.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return o;
}

// A fresh copy of the tutorial game, with the default font where the set-up has not put it.
class GameFolder : public TempDir {
 public:
  GameFolder() {
    fs::copy(kTutorial, Path, fs::copy_options::recursive);
    const fs::path font = fs::path(Path) / "configs/fonts/Vera.ttf";
    if (!fs::exists(font) && fs::exists(kSystemFont)) {
      fs::create_directories(font.parent_path());
      fs::copy_file(kSystemFont, font);
    }
  }
  const std::string Path = Dir();
};

// Messages begin with a line feed; the guide shows them as lines.
std::string AsShown(std::string out) {
  while (!out.empty() && out.front() == '\n') out.erase(0, 1);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// ---------------------------------------------------------------------------------------------

TEST(LanguageGuide, CodeBlocksAreMarkedAndComplete) {
  std::vector<Block> blocks = ReadBlocks();
  ASSERT_FALSE(blocks.empty()) << kGuide;
  std::map<std::string, int> names;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const Block& b = blocks[i];
    if (b.Kind == "script") {
      EXPECT_TRUE(b.Attr.count("example") || b.Attr.count("tutorial"))
          << "line " << b.Line << ": a script block is an example or part of the tutorial";
      if (!b.Attr.count("example")) continue;
      const std::string& name = b.Attr.at("example");
      EXPECT_EQ(++names[name], 1) << "line " << b.Line << ": example " << name << " twice";
      EXPECT_TRUE(!name.empty() &&
                  name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") ==
                      std::string::npos)
          << "line " << b.Line << ": example names are lower-case words";
      EXPECT_TRUE(i + 1 < blocks.size() && blocks[i + 1].Kind == "output")
          << "line " << b.Line << ": example " << name << " has no output block after it";
    }
    if (b.Kind == "output") {
      EXPECT_TRUE(i > 0 && blocks[i - 1].Kind == "script" && blocks[i - 1].Attr.count("example"))
          << "line " << b.Line << ": an output block follows an example";
    }
  }
  for (const Block& b : blocks) {
    if (b.Kind == "file") {
      EXPECT_TRUE(b.Attr.count("example") && names.count(b.Attr.at("example")) &&
                  b.Attr.count("path"))
          << "line " << b.Line << ": a file block names its example and its path";
    }
  }
}

void PrintTo(const Example& e, std::ostream* os) {
  *os << e.Name;
}

class GuideExample : public ::testing::TestWithParam<Example> {};

TEST_P(GuideExample, WritesWhatTheGuideShows) {
  const Example& e = GetParam();
  GameFolder game;
  game.Write("scripts/game", "main\n");
  game.Write("scripts/main", e.Script);
  for (const auto& [path, text] : e.Files) game.Write(path, text);
  Outcome o = PlayFolder(game.Path, e.Events);
  EXPECT_EQ(o.Status, e.Status) << "example " << e.Name << " (line " << e.Line << ")\n" << o.Out;
  EXPECT_EQ(AsShown(o.Out), Trimmed(e.Output))
      << "example " << e.Name << " (line " << e.Line << ")";
}

std::vector<Example> GuideExamples() {
  std::vector<Example> all = ReadExamples();
  if (all.empty()) all.push_back(Example{"guide_has_no_examples", "", "", true, 0, "", {}, 0});
  return all;
}

INSTANTIATE_TEST_SUITE_P(LanguageGuide, GuideExample, ::testing::ValuesIn(GuideExamples()),
                         [](const ::testing::TestParamInfo<Example>& info) {
                           return info.param.Name;
                         });

// The tutorial shows the whole game, piece by piece, in the order of the file.
TEST(LanguageGuide, TutorialPiecesAreTheTutorialGame) {
  std::string pieces;
  for (const Block& b : ReadBlocks())
    if (b.Kind == "script" && b.Attr.count("tutorial")) pieces += b.Text;
  ASSERT_FALSE(pieces.empty());
  std::string name = ReadFile(kTutorial + "/scripts/game");
  while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
  EXPECT_EQ(pieces, ReadFile(kTutorial + "/scripts/" + name));
}

// The tutorial game played as a player would: the locked door, the key, the garden and back,
// the flower.
TEST(TutorialGame, PlaysThroughBothRooms) {
  GameFolder game;
  const std::string events =
      "move:530:200,lpress,lrel,"       // the door, still locked
      "move:220:410,lpress,lrel,"       // the key
      "move:300:100,lpress,lrel,"       // the wall: nothing
      "move:530:200,lpress,lrel,"       // the door opens: the garden
      "wait,move:60:200,lpress,lrel,"   // through the gate back to the hall
      "wait,move:225:410,lpress,lrel,"  // where the key lay: nothing any more
      "move:530:200,lpress,lrel,"       // the door again
      "wait,move:420:345,lpress,lrel";  // the flower
  Outcome o = PlayFolder(game.Path, events);
  EXPECT_EQ(o.Status, 0) << o.Out;
  EXPECT_EQ(AsShown(o.Out),
            "string say: The door is locked.\n"
            "string say: You pick up the key.\n"
            "string say: The door opens.\n"
            "string say: The door opens.\n"
            "string say: You pick the flower. Well done!");
}

TEST(TutorialGame, EscapeLeavesTheGame) {
  GameFolder game;
  Outcome o = PlayFolder(game.Path, "wait,key:escape,move:530:200,lpress,lrel");
  EXPECT_EQ(o.Status, 0) << o.Out;
  EXPECT_EQ(AsShown(o.Out), "");
}

// The program itself, started on the folder as `make run GAME=games/tutorial` does, keeps
// running until the player leaves.
TEST(TutorialGame, StartsAndKeepsRunning) {
  GameFolder game;
  std::string cmd =
      "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
      "timeout 3 '" +
      std::string(ADV_BINARY_DIR) + "/advengine' '" + game.Path + "' 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = pclose(p);
  EXPECT_EQ(WEXITSTATUS(status), 124) << out;  // still running when the timeout ended it
  EXPECT_EQ(AsShown(out), "");
}

}  // namespace
