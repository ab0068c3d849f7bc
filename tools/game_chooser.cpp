#include "tools/game_chooser.h"

#include "platform/input.h"
#include "scene/cursor.h"

namespace adv {

namespace {
const char* const kChoices[] = {"asmgame", "pyza", "ptbuilder", "exit"};
}

GameChooser::GameChooser(String* sequence, const char* menuFile)
    : Sequence(sequence), MenuFile(menuFile ? menuFile : kChooserMenuFile) {}

GameChooser::~GameChooser() {
  FreeImage(ChooserMenu);
}

void GameChooser::OnInit() {
  if (gCursor) gCursor->Hide();
  ShowSystemCursor();
  NewStdBackground();
  // A missing or broken menu file gives one message and an empty menu; the chooser keeps
  // running and Alt+F4 still leaves it.
  NewMenu(this, ChooserMenu, MenuFile.CStr());
}

void GameChooser::OnMouseLClick() {
  if (!ChooserMenu || !ChooserMenu->IsIn(gMouseX, gMouseY, 1, 1)) return;
  const char* picked = ChooserMenu->SelectedName();
  if (picked && Sequence) {
    for (const char* name : kChoices) {
      if (String(picked).Equals(name)) {
        *Sequence = name;
        break;
      }
    }
  }
  Stop();
}

void GameChooser::OnExit() {
  FreeStdBackground();
  FreeImage(ChooserMenu);
}

}  // namespace adv
