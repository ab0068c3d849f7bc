/*
 * Installs the game object, then registers each script global and type by calling its binding in
 * turn. Entry and program code call it before making an interpreter: for --check, for the language
 * server, and each time asmgame begins.
 */
#include "app/registry.h"

#include "bindings/anima.h"
#include "bindings/button.h"
#include "bindings/db.h"
#include "bindings/engine.h"
#include "bindings/filter.h"
#include "bindings/font.h"
#include "bindings/gameapi.h"
#include "bindings/img.h"
#include "bindings/keyboard.h"
#include "bindings/menu.h"
#include "bindings/mouse.h"
#include "bindings/path.h"
#include "bindings/script_game.h"
#include "bindings/snd.h"
#include "bindings/text.h"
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
  RegisterFilterType();
  RegisterButtonType();
  RegisterFontType();
  RegisterTextType();
  RegisterMenuType();
  RegisterPathType();
}

}  // namespace adv
