// Game: the base of every game and tool. It is a state machine driven from outside: Begin()
// ("init"), then one Step() per frame, in which input events are turned into calls of the
// nine handlers below, timers and sounds are advanced and the scene is redrawn, and End()
// ("exit") once it stops. The host (loop/frame_input.h) paces the frames: the desktop runs at
// most one every 33 ms. A subclass overrides the handlers it needs and ends itself with Stop()
// or SetNextGame().
#pragma once

#include "core/string.h"
#include "loop/frame_input.h"
#include "object/script_object.h"
#include "scene/animation.h"
#include "scene/image.h"
#include "scene/music.h"
#include "scene/scene.h"
#include "scene/text.h"

namespace adv {

class Canvas;

constexpr int kFrameMs = 33;

class Game : public ScriptObject {
 public:
  Game();
  ~Game() override;

  virtual void OnMouseMove() {}
  virtual void OnMouseLClick() {}
  virtual void OnMouseRClick() {}
  virtual void OnMouseLeftRelease() {}
  virtual void OnMouseRRel() {}
  virtual void OnKeyDown() {}
  virtual void OnMusicFinished() {}
  virtual void OnInit() {}
  virtual void OnExit() {}

  // Plays the game through the active host until Stop(), blocking; returns the name of the
  // game to run next.
  const char* Run();
  // The three states of a game. Begin runs "init"; Step runs one frame on the given input and
  // neither sleeps nor reads the wall clock; End runs "exit" and returns the next game's name.
  void Begin();
  void Step(FrameInput& input);
  const char* End();
  void Stop() { Running = 0; }
  void SetNextGame(const char* name);
  int IsPaused() const { return Paused; }
  void Pause();
  void Resume();

  void SetTextInput(TextInputTarget* text);
  void ClearTextInput();

  void NewStdBackground();
  void FreeStdBackground();
  // Writes the screen as a Windows BMP file; false when it could not be written.
  bool SaveScreenshot(const char* path);

  void SetMusicVolume(int v) { Music.SetVolume(v); }
  void LoadMusic(const char* path) { Music.Load(path); }
  void PlayMusicForever() { Music.Play(-1, 0); }

  // Factories: the object gets `owner` and is registered in the scene; Free* undoes that and
  // nulls the caller's pointer.
  void NewCanvas(void* owner, Canvas*& canvas, int x, int y, int w, int h);
  void FreeImage(Image*& image);
  template <class T>
  void FreeImage(T*& image) {
    Image* plain = image;
    FreeImage(plain);
    image = nullptr;
  }
  // A menu built from a menu file: any image class constructed from the file's path.
  template <class Menu>
  void NewMenu(void* owner, Menu*& menu, const char* file) {
    menu = new Menu(file);
    menu->SetOwner(owner);
    if (gScene) gScene->AddImage(menu);
  }
  // `n` animations: element 0 loaded from `path` (a ".pyz" file), the others copies of it
  // (sharing its pixels and sound bank), each owned by `owner` and registered in the scene,
  // element i named after the base name of `path` followed by "_" and i. The array ends with
  // a null entry.
  void NewAnimationSet(void* owner, Animation**& set, const char* path, int n);
  // Unregisters and ends every element (by the object model's rule: an element whose own
  // handler is running is destroyed once that handler has returned), frees the array and
  // nulls the pointer.
  void FreeAnimationSet(Animation**& set);

  // One desktop frame: a Step on SDL's input, then the rest of the 33 ms slept.
  void Frame();

  // The focused text object, or null. The text belongs to the scene and may be deleted by a
  // handler while focused; Focused() then reads null.
  TextInputTarget* Focused() const;
  TextInputTarget* TextInput = nullptr;
  Weak<ScriptObject> TextInputObj;
  bool TextInputTracked = false;
  Canvas* StdBackground = nullptr;
  String NextGame{"exit"};
  MusicPlayer Music;
  int Paused = 0;
  int KeysPaused = 0;
  int Running = 0;

 private:
  void DispatchEvent();
  void DispatchKey();
  void DispatchMouseMove();
  // A button event carries its own position: when it differs from the last one, the move is
  // dispatched before the press or release.
  void TakeButtonPosition();
  void DispatchLeftPress();
  void DispatchLeftRelease();
  void DispatchRightPress();
  void DispatchRightRelease();
};

// The base name of an animation file: the part between the last "/" and ".pyz".
String AnimationBaseName(const char* path);

}  // namespace adv
