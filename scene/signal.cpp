#include "scene/signal.h"

namespace adv {

void NoSignalCallback(void*, void*) {}

Signal::Signal(ScriptClass* cls)
    : ScriptObject(cls),
      UserData(this),
      FinishCallback(NoSignalCallback),
      StartCallback(NoSignalCallback) {
  InitView(&View);
  View.W = gScreenWidth;
  View.H = gScreenHeight;
}

Signal::~Signal() {
  FreeSurface(&View);
}

void Signal::SetOwner(void* owner) {
  Owner = owner;
}

void Signal::SetFinishCallback(SignalCallback fn) {
  FinishCallback = fn ? fn : NoSignalCallback;
}

void Signal::SetStartCallback(SignalCallback fn) {
  StartCallback = fn ? fn : NoSignalCallback;
}

void Signal::SetRect(const SurfaceView& rect) {
  // The rectangle now describes something else. Our reference on the pixels is dropped (not
  // just forgotten, which would leak them); anyone sharing them keeps their own.
  FreeSurface(&View);
  View.X = rect.X;
  View.Y = rect.Y;
  View.W = rect.W;
  View.H = rect.H;
}

bool Signal::IsInside(int x, int y) {
  return View.X <= x && int64_t{x} < int64_t{View.X} + View.W && View.Y <= y &&
         int64_t{y} < int64_t{View.Y} + View.H;
}

void Signal::OnFinish() {
  FinishCallback(Owner, UserData);
}
void Signal::OnStart() {
  StartCallback(Owner, UserData);
}
void Signal::SetZ(int z) {
  Z = z;
}
int Signal::GetZ() {
  return Z;
}
void Signal::Pause() {
  PausedFlag = 1;
}
void Signal::Resume() {
  PausedFlag = 0;
}
int Signal::IsPaused() {
  return PausedFlag;
}

}  // namespace adv
