// Signal: the base of everything in a scene that lives in time or space (images, sounds,
// timers). A depth, a rectangle with optional pixels, a paused flag, and the started and
// finished notifications delivered to a plain callback with an owner.
#pragma once

#include "object/script_object.h"
#include "platform/video.h"

namespace adv {

using SignalCallback = void (*)(void* owner, void* userData);

class Signal : public ScriptObject {
 public:
  explicit Signal(ScriptClass* cls = nullptr);
  ~Signal() override;

  virtual void SetOwner(void* owner);
  virtual void SetFinishCallback(SignalCallback fn);
  virtual void SetStartCallback(SignalCallback fn);
  virtual void SetRect(const SurfaceView& rect);
  virtual bool IsInside(int x, int y);
  virtual void OnFinish();
  virtual void OnStart();
  virtual void SetZ(int z);
  virtual int GetZ();
  virtual void Pause();
  virtual void Resume();
  virtual int IsPaused();

  int PausedFlag = 0;
  int Z = 0;
  void* Owner = nullptr;
  void* UserData = nullptr;
  SurfaceView View;
  SignalCallback FinishCallback;
  SignalCallback StartCallback;
};

// The callback a new signal starts with: it does nothing.
void NoSignalCallback(void* owner, void* userData);

}  // namespace adv
