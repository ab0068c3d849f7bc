// Scene: the one registry through which the frame loop finds everything alive: images in
// drawing order, timers, sounds and buttons. It owns none of them; each object leaves the
// lists when it is retired or destroyed.
//
// Handlers run during the scene's walks may add or remove entries (and delete objects), so
// every walk goes over a snapshot and skips entries that left the list meanwhile.
#pragma once

#include <vector>

namespace adv {

class Image;
class Timer;
class Sound;
class Button;

// Drawing flags of the frame.
extern bool gRedrawRequested;
extern bool gResortRequested;
extern bool gUpdateOnRedraw;
void RequestRedraw();

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  bool AddImage(Image* image);
  void RemoveImage(Image* image);
  bool HasImage(const Image* image) const;
  void AddTimer(Timer* t);
  void RemoveTimer(Timer* t);
  void AddSound(Sound* s);
  void RemoveSound(Sound* s);
  void AddButton(Button* b);
  void RemoveButton(Button* b);
  void Sort();
  void Redraw();
  void TickTimers();
  void UpdateSounds();
  void PauseAll();
  void ResumeAll();
  Image* FindTopAt(int x, int y, int mustBeVisible, int mustBeOpaque, int zmin, int zmax);
  bool ButtonsPress(int x, int y);
  bool ButtonsRelease(int x, int y);
  void ButtonsMouseMove(int x, int y);
  void ResetButtonHover();

  int ImageCount() const { return static_cast<int>(Images.size()); }
  int TimerCount() const { return static_cast<int>(Timers.size()); }
  int SoundCount() const { return static_cast<int>(Sounds.size()); }
  int ButtonCount() const { return static_cast<int>(Buttons.size()); }

  std::vector<Image*> Images;
  std::vector<Timer*> Timers;
  std::vector<Sound*> Sounds;
  std::vector<Button*> Buttons;
  unsigned char ButtonHover = 0;

 private:
  template <class T, class Fn>
  void Walk(const std::vector<T*>& list, Fn fn);
  // Bumped by every removal, so a walk knows when its snapshot may hold departed entries.
  unsigned Removals = 0;
};

extern Scene* gScene;

}  // namespace adv
