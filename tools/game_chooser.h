// GameChooser: a full-screen menu from which the user picks what the program runs next: the
// script game, the frame factory, the walk-path editor, or leaving. The choice is written into
// the program's sequence name (given at construction), which the program reads when the
// chooser has ended.
#pragma once

#include "core/string.h"
#include "loop/game.h"
#include "scene/menu.h"

namespace adv {

// The chooser's menu file and the item names it recognises, in the order they are compared.
constexpr const char* kChooserMenuFile = "configs/progs/menu.db";

class GameChooser : public Game {
 public:
  // `sequence` is the name of the game or tool the program runs next; the chooser writes it
  // only when the user picks a known item.
  explicit GameChooser(String* sequence, const char* menuFile = kChooserMenuFile);
  ~GameChooser() override;

  void OnInit() override;
  void OnMouseLClick() override;
  void OnExit() override;

  Menu* ChooserMenu = nullptr;

 private:
  String* Sequence;
  String MenuFile;
};

}  // namespace adv
