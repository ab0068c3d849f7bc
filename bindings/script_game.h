// ScriptGame: a script game. The frame loop drives it like any game, and each of its event
// hooks calls the script method of the same event on the game's class. The built-in object
// "gameapi" forwards its methods ("play", music, pause, standard background) to whichever
// game is running.
#pragma once

#include "loop/game.h"

namespace adv {

class ScriptGame : public Game {
 public:
  ScriptGame(ScriptClass* cls, const char* name);
  ~ScriptGame() override = default;

  void OnMouseMove() override { CallMethod("mousemove"); }
  void OnMouseLClick() override { CallMethod("mouselclick"); }
  void OnMouseRClick() override { CallMethod("mouserclick"); }
  void OnMouseLeftRelease() override { CallMethod("mouselrel"); }
  void OnMouseRRel() override { CallMethod("mouserrel"); }
  void OnKeyDown() override { CallMethod("keydown"); }
  void OnMusicFinished() override { CallMethod("onmusicfin"); }
  void OnInit() override { CallMethod("init"); }
  void OnExit() override { CallMethod("exit"); }
};

// The game a script game object plays as, its pointer shown (a script game draws its own);
// null when the object is no ScriptGame.
ScriptGame* PrepareScriptGame(ScriptObject* game);

// Plugs the game object into the interpreter: games are created as ScriptGame and played by
// their frame loop. Safe to call more than once.
void InstallGameObject();

}  // namespace adv
