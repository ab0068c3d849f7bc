// libFuzzer target: animation description files. Arbitrary bytes are read as a description
// (pictures and packed frame files come from a source that makes them from their names, so
// no file is opened); whatever loads must save, and the saved text must load back to the same
// animation: the same description text, and frames showing pictures of the same sizes.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/log.h"
#include "platform/video.h"
#include "scene/animation.h"
#include "scene/animation_file.h"

using namespace adv;

namespace {

size_t Hash(const char* s) {
  size_t h = 5381;
  for (; *s; ++s) h = h * 33 + static_cast<unsigned char>(*s);
  return h;
}

class NamedSource : public AnimationFileSource {
 public:
  bool ReadText(const char*, std::string*) override { return false; }
  LoadResult LoadPicture(const char* path, SurfaceView* out) override {
    const size_t h = Hash(path);
    if (h % 5 == 0) return LoadResult::Missing;
    CreateSurface(out, static_cast<int>(1 + h % 7), static_cast<int>(1 + (h / 7) % 5), 1);
    return out->Surface ? LoadResult::Loaded : LoadResult::Damaged;
  }
  bool LoadPacked(const char* path, FrameFormat, std::vector<SurfaceView>* frames) override {
    frames->clear();
    const size_t h = Hash(path);
    if (h % 4 == 0) return false;
    for (size_t i = 0; i < h % 6; ++i) {
      frames->emplace_back();
      CreateSurface(&frames->back(), static_cast<int>(2 + i), 3, 1);
    }
    return true;
  }
  void LoadBank(Animation&, const char*) override {}
};

std::string Pictures(Animation& anim) {
  std::string out;
  for (int a = 0; a < anim.NofActions(); ++a) {
    AnimationAction* action = anim.ActionAt(a);
    for (int f = 0; f < action->FrameCount(); ++f) {
      const SurfaceView& v = action->FrameAt(f)->GetView();
      out += std::to_string(v.Surface ? v.W : -1) + "x" + std::to_string(v.H) + " ";
    }
    out += "|";
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SDL_Init(SDL_INIT_VIDEO);
  gScreenWidth = 320;
  gScreenHeight = 240;
  // Messages of malformed files are expected by the thousand; keep the output quiet.
  std::freopen("/dev/null", "w", stdout);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  NamedSource source;
  Animation first;
  first.LoadText(reinterpret_cast<const char*>(data), size, "dir/", "fuzz", source);
  const std::string text = first.DescriptionText();
  if (first.NofActions() == 0 || text.empty()) std::abort();  // a load always gives an action
  Animation second;
  second.LoadText(text.data(), text.size(), "dir/", "fuzz", source);
  if (second.DescriptionText() != text) std::abort();
  if (Pictures(second) != Pictures(first)) std::abort();
  // Every frame of every action can be shown, and the animation stepped.
  for (int a = -1; a <= first.NofActions(); ++a)
    for (int f = -1; f <= 2; ++f) first.SetFrame(a, f);
  first.Play(0);
  for (int i = 0; i < 4; ++i) first.Update();
  return 0;
}
