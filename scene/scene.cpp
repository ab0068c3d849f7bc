#include "scene/scene.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "platform/input.h"
#include "scene/button.h"
#include "scene/cursor.h"
#include "scene/image.h"
#include "scene/sound.h"
#include "scene/timer.h"

namespace adv {

bool gRedrawRequested = true;
bool gResortRequested = true;
bool gUpdateOnRedraw = true;
Scene* gScene = nullptr;

void RequestRedraw() {
  gRedrawRequested = true;
}

namespace {

bool FirstSceneBuilt = false;

template <class T>
bool Listed(const std::vector<T*>& list, const T* p) {
  return std::find(list.begin(), list.end(), p) != list.end();
}

template <class T>
bool Erase(std::vector<T*>* list, const T* p) {
  auto it = std::find(list->begin(), list->end(), p);
  if (it == list->end()) return false;
  list->erase(it);
  return true;
}

// Images draw in ascending (depth, creation serial).
bool ImageBefore(Image* a, Image* b) {
  const int za = a->GetZ(), zb = b->GetZ();
  return za < zb || (za == zb && a->Id < b->Id);
}

// Buttons take the mouse in descending (SortZ, SortId).
bool ButtonBefore(Button* a, Button* b) {
  return a->SortZ > b->SortZ || (a->SortZ == b->SortZ && a->SortId > b->SortId);
}

// The engine's quicksort: the middle element is the pivot, moved to the front; later
// elements that sort before it go to the low part. Kept as it is because the order of
// buttons with equal keys follows from it.
template <class T, class Less>
void QuickSort(std::vector<T*>& v, int left, int right, Less less) {
  while (left < right) {
    std::swap(v[left], v[left + (right - left) / 2]);
    int last = left;
    for (int i = left + 1; i <= right; ++i)
      if (less(v[i], v[left])) std::swap(v[++last], v[i]);
    std::swap(v[left], v[last]);
    // Recurse into the smaller part and loop on the larger one to bound the stack.
    if (last - left < right - last) {
      QuickSort(v, left, last - 1, less);
      left = last + 1;
    } else {
      QuickSort(v, last + 1, right, less);
      right = last - 1;
    }
  }
}

}  // namespace

template <class T, class Fn>
void Scene::Walk(const std::vector<T*>& list, Fn fn) {
  // Objects a handler deletes during the walk stay allocated until it ends, so an address in
  // the snapshot can never be reused by an object created meanwhile.
  LifetimeScope scope;
  const std::vector<T*> snapshot(list);
  const unsigned removals = Removals;
  for (T* p : snapshot) {
    if (Removals != removals && !Listed(list, p)) continue;
    fn(p);
  }
}

Scene::Scene() {
  if (!FirstSceneBuilt) {
    FirstSceneBuilt = true;
    SDL_EnableUNICODE(1);
    DefaultKeyRepeat();
  }
  ButtonHover = 0;
  RequestRedraw();
  ClearChannelTable();
  delete gCursor;
  gCursor = nullptr;
  gCursor = new Cursor();
}

Scene::~Scene() {
  delete gCursor;
  gCursor = nullptr;
  if (gScene == this) gScene = nullptr;
}

bool Scene::AddImage(Image* image) {
  if (!image || HasImage(image)) return false;
  auto at = std::find_if(Images.begin(), Images.end(),
                         [image](Image* other) { return ImageBefore(image, other); });
  Images.insert(at, image);
  RequestRedraw();
  return true;
}

void Scene::RemoveImage(Image* image) {
  if (Erase(&Images, image)) ++Removals;
  RequestRedraw();
}

bool Scene::HasImage(const Image* image) const {
  return Listed(Images, image);
}

void Scene::AddTimer(Timer* t) {
  if (t && !Listed(Timers, t)) Timers.push_back(t);
}

void Scene::RemoveTimer(Timer* t) {
  if (Erase(&Timers, t)) ++Removals;
}

void Scene::AddSound(Sound* s) {
  if (s && !Listed(Sounds, s)) Sounds.push_back(s);
}

void Scene::RemoveSound(Sound* s) {
  if (Erase(&Sounds, s)) ++Removals;
}

void Scene::AddButton(Button* b) {
  if (!b || Listed(Buttons, b)) return;
  Buttons.push_back(b);
  QuickSort(Buttons, 0, ButtonCount() - 1, ButtonBefore);
}

void Scene::RemoveButton(Button* b) {
  if (Erase(&Buttons, b)) ++Removals;
}

void Scene::Sort() {
  QuickSort(Images, 0, ImageCount() - 1, ImageBefore);
}

void Scene::Redraw() {
  if (Images.empty()) return;
  if (gResortRequested) {
    gResortRequested = false;
    Sort();
  }
  if (gUpdateOnRedraw) Walk(Images, [](Image* image) { image->Update(); });
  if (gResortRequested) {
    gResortRequested = false;
    Sort();
  }
  if (gRedrawRequested) {
    Walk(Images, [](Image* image) { image->Draw(); });
    if (gCursor) {
      // The whole screen is presented next and was drawn afresh: no restore, no own present.
      gCursor->RestorePending = 0;
      gCursor->ClearPresent();
      gCursor->DrawCursor();
    }
    UpdateScreen();
  } else if (gMouseMoved && gCursor) {
    gCursor->RequestRestore();
    gCursor->RequestPresent();
    gCursor->DrawCursor();
  }
  gRedrawRequested = false;
}

void Scene::TickTimers() {
  Walk(Timers, [](Timer* t) { t->Update(); });
}

void Scene::UpdateSounds() {
  Walk(Sounds, [](Sound* s) {
    // Taken in one step: an end the audio thread marks meanwhile is never cleared unseen.
    if (!s->IsPaused() && s->TakeFinish()) s->Finish();
  });
}

void Scene::PauseAll() {
  Walk(Buttons, [](Button* b) { b->Pause(); });
  Walk(Sounds, [](Sound* s) { s->Pause(); });
  Walk(Timers, [](Timer* t) { t->Pause(); });
  Walk(Images, [](Image* i) { i->Pause(); });
}

void Scene::ResumeAll() {
  Walk(Buttons, [](Button* b) { b->Resume(); });
  Walk(Sounds, [](Sound* s) { s->Resume(); });
  Walk(Timers, [](Timer* t) { t->Resume(); });
  Walk(Images, [](Image* i) { i->Resume(); });
}

Image* Scene::FindTopAt(int x, int y, int mustBeVisible, int mustBeOpaque, int zmin, int zmax) {
  if (Images.empty()) return nullptr;
  Image* first = Images[0];
  Image* candidate = first;
  for (size_t i = 0; i < Images.size(); ++i) {
    Image* image = Images[i];
    const int z = image->GetZ();
    if (z > zmax) break;
    if (z >= zmin && ImageBefore(candidate, image) &&
        image->IsIn(x, y, mustBeVisible, mustBeOpaque))
      candidate = image;
  }
  if (candidate == first) {
    const int z = first->GetZ();
    return (z >= zmin && z <= zmax) ? first : nullptr;
  }
  return candidate;
}

bool Scene::ButtonsPress(int x, int y) {
  bool taken = false;
  Walk(Buttons, [&](Button* b) {
    if (!taken && b->MouseDown(x, y)) taken = true;
  });
  return taken;
}

bool Scene::ButtonsRelease(int x, int y) {
  bool taken = false;
  Walk(Buttons, [&](Button* b) {
    if (!taken && b->MouseUp(x, y)) taken = true;
  });
  return taken;
}

void Scene::ButtonsMouseMove(int x, int y) {
  int over = 0;
  Walk(Buttons, [&](Button* b) {
    if (b->MouseMove(x, y)) ++over;
  });
  if (over > 0) {
    ButtonHover = 1;
  } else if (ButtonHover == 1) {
    RestoreDefaultCursor();
    ButtonHover = 0;
  }
}

void Scene::ResetButtonHover() {
  ButtonHover = 0;
  RestoreDefaultCursor();
}

}  // namespace adv
