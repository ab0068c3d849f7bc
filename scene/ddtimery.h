// ddTimery: a timer the scene ticks once per frame. This holds what the scene calls on it;
// counting, ticks and the script class come with the timer's own module.
#pragma once

#include "scene/sygnal.h"

class ddTimery : public Sygnal {
 public:
  explicit ddTimery(asmClass* cls = nullptr) : Sygnal(cls) {}
  ~ddTimery() override;
  void OnRetire() override;

  // The per-frame step.
  virtual void Update() {}
};
