#include "app/registry.h"

#include "bindings/snd.h"
#include "bindings/img.h"
#include "bindings/db.h"
#include "bindings/engine.h"
#include "bindings/script_game.h"
#include "bindings/vector.h"

namespace adv {

void RegisterScriptTypes() {
  InstallGameObject();
  RegisterEngineGlobals();
  RegisterVectorType();
  RegisterDbType();
  RegisterImgType();
  RegisterSndType();
}

}  // namespace adv
