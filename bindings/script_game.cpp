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

void InstallGameObject() {
  TheGameHooks.CreateGame = [](ScriptClass* cls, const char* name) -> ScriptObject* {
    return new ScriptGame(cls, name);
  };
  TheGameHooks.PlayGame = [](ScriptObject* game) -> String {
    auto* g = dynamic_cast<ScriptGame*>(game);
    if (!g) return String("exit");
    // A script game draws its own pointer.
    if (TheCursor) TheCursor->Show();
    HideSystemCursor();
    return String(g->Run());
  };
}

}  // namespace adv
