// libFuzzer target: walking along untrusted graphs. Arbitrary bytes are loaded as a graph file
// (as the path object's "build" of a ".ptf" file does) and a character is walked along it to a
// point, frame by frame, with the speed, depth scale, scale power, move type and the points
// taken from the first bytes. Coordinates and depths of any size, ways through disabled and
// excluded vertices and turns on a character without actions must neither crash nor trip the
// sanitizers; a walk that ends must leave the animation unlinked.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/video.h"
#include "scene/animation.h"
#include "scene/scene.h"
#include "walk/path_walker.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

uint8_t Byte(const uint8_t* data, size_t size, size_t i) {
  return i < size ? data[i] : 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Damaged files write a message line each; keep them off the fuzzer's output.
  if (!std::freopen("/dev/null", "w", stdout)) return 0;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SDL_Init(SDL_INIT_VIDEO);
  adv::InitVideo(320, 240, 32, 0, 0);
  adv::gScene = new adv::Scene();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kHead = 8;
  const uint8_t flags = Byte(data, size, 0);
  adv::LifetimeScope scope;
  adv::Animation anim;
  anim.SetPos(static_cast<int8_t>(Byte(data, size, 1)) * 8,
              static_cast<int8_t>(Byte(data, size, 2)) * 8);
  adv::PathWalker walker(nullptr, "fuzz");
  walker.SetZSize(static_cast<float>(Byte(data, size, 3)));
  walker.SetScalePower(static_cast<float>(static_cast<int8_t>(Byte(data, size, 4))) / 32.0f);
  walker.SetAnimationStep(static_cast<float>(Byte(data, size, 5)) / 4.0f);
  walker.MoveType = flags & 1;
  walker.LetTurn = (flags >> 1) & 1;
  const size_t body = size > kHead ? size - kHead : 0;
  walker.Graph.LoadGraphFromMemory(reinterpret_cast<const char*>(data) + (size - body), body,
                                   "fuzz", walker.ZSize);
  if (walker.Graph.Count() > 20000) return 0;
  walker.LinkAnima(&anim);
  if (flags & 4) walker.LinkFilter();
  if ((flags & 8) && walker.Graph.Count() > 0)
    if (adv::Vertex* v = walker.Graph.At(Byte(data, size, 6) % walker.Graph.Count()))
      v->Excluded = true;
  const int x = static_cast<int8_t>(Byte(data, size, 6)) * 16;
  const int y = static_cast<int8_t>(Byte(data, size, 7)) * 16;
  if (flags & 16) {
    walker.Turn((flags & 32) ? "ld" : "xyz");
  } else if (walker.GoTo(x, y) != 0) {
    Check(!walker.IsWalking());
    return 0;
  }
  for (int frame = 0; frame < 400 && walker.IsWalking(); ++frame) anim.Update();
  if (!walker.IsWalking()) Check(anim.GetWalker() == nullptr);
  walker.Length(x, y);
  Check(!walker.IsWalking());
  return 0;
}
