// Sygnal: the base of everything in a scene that lives in time or space (images, sounds,
// timers). A depth, a rectangle with optional pixels, a paused flag, and the started and
// finished notifications delivered to a plain callback with an owner.
#pragma once

#include "platform/graphapi.h"
#include "script/asmclassobj.h"

using SygnalCallback = void (*)(void* owner, void* userData);

class Sygnal : public asmClassObj {
 public:
  explicit Sygnal(asmClass* cls = nullptr);
  ~Sygnal() override;

  virtual void SetOwner(void* owner);
  virtual void SetFinishCallback(SygnalCallback fn);
  virtual void SetStartCallback(SygnalCallback fn);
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
  SygnalCallback FinishCallback;
  SygnalCallback StartCallback;
};

// The callback a new signal starts with: it does nothing.
void NoSygnalCallback(void* owner, void* userData);
