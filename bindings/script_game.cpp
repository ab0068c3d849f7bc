/*
 * Makes and plays script games: InstallGameObject points the interpreter's create and play hooks
 * at ScriptGame, and PrepareScriptGame shows the engine's pointer and hides the system one before
 * the game runs.
 */
#include "bindings/script_game.h"

#include "core/log.h"
#include "platform/input.h"
#include "scene/cursor.h"
#include "script/interpreter.h"
#include "script/stack.h"

namespace adv {

ScriptGame::ScriptGame(ScriptClass* cls, const char* name) {
  Class = cls;
  SetName(name);
}

ScriptGame* PrepareScriptGame(ScriptObject* game) {
  auto* g = dynamic_cast<ScriptGame*>(game);
  if (!g) return nullptr;
  if (gCursor) gCursor->Show();
  HideSystemCursor();
  return g;
}

void InstallGameObject() {
  gGameHooks.CreateGame = [](ScriptClass* cls, const char* name) -> ScriptObject* {
    return new ScriptGame(cls, name);
  };
  gGameHooks.PlayGame = [](ScriptObject* game) -> String {
    ScriptGame* g = PrepareScriptGame(game);
    // An object that is no ScriptGame is never run; playing it returns "exit" at once.
    return String(g ? g->Run() : "exit");
  };
}

}  // namespace adv
