#include "app/program.h"

#include <string>

#include "app/registry.h"
#include "bindings/script_game.h"
#include "core/log.h"
#include "loop/game.h"
#include "script/interpreter.h"
#include "tools/frame_factory.h"
#include "tools/game_chooser.h"
#include "tools/path_editor.h"

namespace adv {

String ActiveGame;

namespace {

// The names "activegame" may hold.
const char* const kKnownGames[] = {"asmgame", "pyza", "ptbuilder", "gamechooser"};

}  // namespace

Program::Program() = default;

Program::~Program() {
  // A script error unwinds through here: the script's objects, the game among them, retire
  // with its interpreter.
  Current = nullptr;
  CurrentObject = nullptr;
  Tool.reset();
  Script.reset();
}

bool Program::BeginNext(FrameHost& host) {
  for (;;) {
    if (Script) {
      ScriptObject* object = Script->BeginNextGame();
      if (!object) {
        Script.reset();  // the script's games are over: "activegame" names what follows
        continue;
      }
      ScriptGame* game = PrepareScriptGame(object);
      if (!game) {
        Script->EndGame(object, String("exit"));
        continue;
      }
      CurrentObject = object;
      Current = game;
    } else {
      if (ActiveGame.Equals("exit")) return false;
      const String name = ActiveGame;
      // Whatever runs now names the next one; by default nothing follows it.
      ActiveGame = "exit";
      if (name.Equals("asmgame")) {
        RegisterScriptTypes();
        Script = std::make_unique<Interpreter>();
        Script->NextGameName = "exit";
        Script->Load();  // its top-level "play" names the first game
        continue;
      }
      if (name.Equals("pyza")) {
        Tool = std::make_unique<FrameFactory>();
      } else if (name.Equals("ptbuilder")) {
        Tool = std::make_unique<PathEditor>();
      } else if (name.Equals("gamechooser")) {
        Tool = std::make_unique<GameChooser>(&ActiveGame);
      } else {
        // Nothing runs; without a word the author would not know why.
        std::string names;
        for (const char* k : kKnownGames) names += std::string(names.empty() ? "" : ", ") + k;
        Warn("activegame \"%s\" names no game or tool this program knows; it knows %s",
             name.CStr() ? name.CStr() : "", names.c_str());
        continue;
      }
      Current = Tool.get();
    }
    host.BeginGame(*Current);
    if (Current->Running) return true;
    EndCurrent(host);  // stopped in its "init", or refused by the host
  }
}

void Program::EndCurrent(FrameHost& host) {
  const String next(host.EndGame(*Current));
  Game* ended = Current;
  Current = nullptr;
  if (Script && CurrentObject) {
    ScriptObject* object = CurrentObject;
    CurrentObject = nullptr;
    Script->EndGame(object, next);
  } else if (Tool.get() == ended) {
    Tool.reset();
  }
}

bool Program::Step(FrameHost& host) {
  if (!Current && !BeginNext(host)) return false;
  host.StepGame(*Current);
  if (!Current->Running) EndCurrent(host);
  return true;
}

void Program::Run(FrameHost& host) {
  for (;;) {
    const uint32_t started = host.FrameStart();
    if (!Step(host)) return;
    if (Current) host.Pace(started);
  }
}

}  // namespace adv
