#include "app/registry.h"

#include "bindings/anima.h"
#include "bindings/db.h"
#include "bindings/engine.h"
#include "bindings/gameapi.h"
#include "bindings/img.h"
#include "bindings/keyboard.h"
#include "bindings/mouse.h"
#include "bindings/path.h"
#include "bindings/script_game.h"
#include "bindings/snd.h"
#include "bindings/timer.h"
#include "bindings/vector.h"

namespace adv {

void RegisterScriptTypes() {
  InstallGameObject();
  RegisterGameApiGlobal();
  RegisterEngineGlobal();
  RegisterMouseGlobal();
  RegisterKeyboardGlobal();
  RegisterVectorType();
  RegisterDbType();
  RegisterImgType();
  RegisterSndType();
  RegisterAnimaType();
  RegisterTimerType();
  RegisterPathType();
}

}  // namespace adv
