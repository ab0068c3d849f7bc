/*
 * Registers every script type in one call: the game object first, then the engine globals,
 * vectors, databases, images and sounds, in that order.
 */
#include "shell/registry.h"

#include "scene/asmdzwieki.h"
#include "scene/asmobraz.h"
#include "script/asmdb.h"
#include "script/asmengine.h"
#include "script/asmgameobj.h"
#include "script/asmvector.h"

void RegisterScriptTypes() {
  asmInstallGameObject();
  asmRegisterEngineGlobals();
  asmRegisterVectorType();
  asmRegisterDbType();
  asmRegisterImgType();
  asmRegisterSndType();
}
