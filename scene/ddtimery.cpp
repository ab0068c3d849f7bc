/*
 * Removes the timer from the scene's list when it is retired or destroyed.
 */
#include "scene/ddtimery.h"

#include "scene/scene.h"

ddTimery::~ddTimery() {
  if (TheScene) TheScene->RemoveTimer(this);
}

void ddTimery::OnRetire() {
  if (TheScene) TheScene->RemoveTimer(this);
}
