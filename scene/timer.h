// Timer: a timer the scene ticks once per frame. This holds what the scene calls on it;
// counting, ticks and the script class come with the timer's own module.
#pragma once

#include "scene/signal.h"

namespace adv {

class Timer : public Signal {
 public:
  explicit Timer(ScriptClass* cls = nullptr) : Signal(cls) {}
  ~Timer() override;
  void OnRetire() override;

  // The per-frame step.
  virtual void Update() {}
};

}  // namespace adv
