#include "scene/sygnal.h"

void NoSygnalCallback(void*, void*) {}

Sygnal::Sygnal(asmClass* cls)
    : asmClassObj(cls), UserData(this), FinishCallback(NoSygnalCallback),
      StartCallback(NoSygnalCallback) {
  InitView(&View);
  View.W = ScreenW;
  View.H = ScreenH;
}

Sygnal::~Sygnal() { FreeSurface(&View); }

void Sygnal::SetOwner(void* owner) { Owner = owner; }

void Sygnal::SetFinishCallback(SygnalCallback fn) {
  FinishCallback = fn ? fn : NoSygnalCallback;
}

void Sygnal::SetStartCallback(SygnalCallback fn) { StartCallback = fn ? fn : NoSygnalCallback; }

void Sygnal::SetRect(const SurfaceView& rect) {
  // The rectangle now describes something else. Our reference on the pixels is dropped (not
  // just forgotten, which would leak them); anyone sharing them keeps their own.
  FreeSurface(&View);
  View.X = rect.X;
  View.Y = rect.Y;
  View.W = rect.W;
  View.H = rect.H;
}

bool Sygnal::IsInside(int x, int y) {
  return View.X <= x && int64_t{x} < int64_t{View.X} + View.W && View.Y <= y &&
         int64_t{y} < int64_t{View.Y} + View.H;
}

void Sygnal::OnFinish() { FinishCallback(Owner, UserData); }
void Sygnal::OnStart() { StartCallback(Owner, UserData); }
void Sygnal::SetZ(int z) { Z = z; }
int Sygnal::GetZ() { return Z; }
void Sygnal::Pause() { PausedFlag = 1; }
void Sygnal::Resume() { PausedFlag = 0; }
int Sygnal::IsPaused() { return PausedFlag; }
