// What every type with file methods shares: the answer to "fileok".
#include "script/stack.h"
#include "script/variables.h"

namespace adv {

void object_fileok(ScriptObject& self) {
  PushInt(self.FileOk ? 1 : 0);
}

}  // namespace adv
