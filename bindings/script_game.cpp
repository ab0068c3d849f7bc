#include "bindings/script_game.h"

#include "bindings/save_slots.h"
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

void ScriptGame::OnInit() {
  CallMethod("init");
  AfterGameInit();
}

void InstallGameObject() {
  gGameHooks.CreateGame = [](ScriptClass* cls, const char* name) -> ScriptObject* {
    return new ScriptGame(cls, name);
  };
  gGameHooks.PlayGame = [](ScriptObject* game) -> String {
    auto* g = dynamic_cast<ScriptGame*>(game);
    if (!g) return String("exit");
    // A script game draws its own pointer.
    if (gCursor) gCursor->Show();
    HideSystemCursor();
    return String(g->Run());
  };
}

}  // namespace adv
