// Scene: the one registry through which the frame loop finds everything alive: images in
// drawing order, timers, sounds and buttons. It owns none of them; each object leaves the
// lists when it is retired or destroyed.
//
// Handlers run during the scene's walks may add or remove entries (and delete objects), so
// every walk goes over a snapshot and skips entries that left the list meanwhile.
#pragma once

#include <vector>

class Obraz;
class ddTimery;
class Dzwieki;
class ddButton;

// Drawing flags of the frame.
extern int RedrawRequested;
extern int ResortRequested;
extern int UpdateOnRedraw;
void RequestRedraw();

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  bool AddImage(Obraz* image);
  void RemoveImage(Obraz* image);
  bool HasImage(const Obraz* image) const;
  void AddTimer(ddTimery* t);
  void RemoveTimer(ddTimery* t);
  void AddSound(Dzwieki* s);
  void RemoveSound(Dzwieki* s);
  void AddButton(ddButton* b);
  void RemoveButton(ddButton* b);
  void Sort();
  void Redraw();
  void TickTimers();
  void UpdateSounds();
  void PauseAll();
  void ResumeAll();
  Obraz* FindTopAt(int x, int y, int mustBeVisible, int mustBeOpaque, int zmin, int zmax);
  bool ButtonsPress(int x, int y);
  bool ButtonsRelease(int x, int y);
  void ButtonsMouseMove(int x, int y);
  void ResetButtonHover();

  int ImageCount() const { return static_cast<int>(Images.size()); }
  int TimerCount() const { return static_cast<int>(Timers.size()); }
  int SoundCount() const { return static_cast<int>(Sounds.size()); }
  int ButtonCount() const { return static_cast<int>(Buttons.size()); }

  std::vector<Obraz*> Images;
  std::vector<ddTimery*> Timers;
  std::vector<Dzwieki*> Sounds;
  std::vector<ddButton*> Buttons;
  unsigned char ButtonHover = 0;

 private:
  template <class T, class Fn>
  void Walk(const std::vector<T*>& list, Fn fn);
  // Bumped by every removal, so a walk knows when its snapshot may hold departed entries.
  unsigned Removals = 0;
};

extern Scene* TheScene;
