#include "scene/timer.h"

#include "scene/scene.h"

namespace adv {

Timer::~Timer() {
  if (TheScene) TheScene->RemoveTimer(this);
}

void Timer::OnRetire() {
  if (TheScene) TheScene->RemoveTimer(this);
}

}  // namespace adv
