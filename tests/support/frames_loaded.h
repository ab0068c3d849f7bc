// The number of frames a packed frame load stored, for tests that look at the frames rather
// than at the load's result.
#pragma once

#include "platform/frame_files.h"

inline int RuqFrames(adv::SurfaceView* frames, const char* path) {
  int n = 0;
  adv::LoadRuq(frames, path, n);
  return n;
}

inline int R16Frames(adv::SurfaceView* frames, const char* path) {
  int n = 0;
  adv::LoadR16(frames, path, n);
  return n;
}

inline int FramesFromMemory(adv::FrameFormat format, const uint8_t* data, size_t size,
                            adv::SurfaceView* frames, int capacity, const char* name) {
  int n = 0;
  adv::LoadFramesFromMemory(format, data, size, frames, capacity, name, n);
  return n;
}
