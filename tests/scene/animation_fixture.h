// Animations built from description texts held in memory, with pictures made on the spot,
// and an animation that writes down its notifications.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "scene/animation.h"
#include "scene/animation_file.h"
#include "scene/scene_fixture.h"

using namespace adv;

namespace testanim {

using namespace testscene;

// Pictures and packed files by name: "pN" is a 4x4 picture of colour N (a name starting with
// "missing" fails); packed files are registered with their frames.
class MemorySource : public AnimationFileSource {
 public:
  bool ReadText(const char* path, std::string* text) override {
    auto it = Texts.find(path);
    if (it == Texts.end()) return false;
    *text = it->second;
    return true;
  }
  LoadResult LoadPicture(const char* path, SurfaceView* out) override {
    Pictures.push_back(path);
    const std::string name(path);
    if (name.rfind("missing", 0) == 0) return LoadResult::Missing;
    int colour = 0;
    if (name.size() > 1 && name[0] == 'p') colour = std::atoi(name.c_str() + 1);
    *out = MakeView(4, 4, true, Argb(255, colour, 0, 0));
    return LoadResult::Loaded;
  }
  bool LoadPacked(const char* path, FrameFormat format, std::vector<SurfaceView>* frames) override {
    Packed.push_back(std::string(path) + (format == FrameFormat::R16 ? " r16" : " ruq"));
    auto it = PackedFrames.find(path);
    if (it == PackedFrames.end()) return false;
    frames->clear();
    for (int i = 0; i < it->second; ++i) {
      frames->push_back(MakeView(8, 6, true, Argb(255, 0, 10 * i, 0)));
      frames->back().X = i;
      frames->back().Y = 2 * i;
    }
    return true;
  }
  void LoadBank(Animation&, const char* path) override { Banks.push_back(path); }

  std::map<std::string, std::string> Texts;
  std::map<std::string, int> PackedFrames;
  std::vector<std::string> Pictures, Packed, Banks;
};

// Writes every notification as a word: "set A:F" (the action and frame shown after the set),
// "start", "end", "finish".
class RecordingAnimation : public Animation {
 public:
  void OnStart() override { Log.push_back("start"); }
  void OnFinish() override { Log.push_back("finish"); }
  void OnEndFrame() override {
    Log.push_back("end");
    if (OnEnd) OnEnd(this);
  }
  void OnSetFrame() override {
    Log.push_back("set " + std::to_string(ActionIndex()) + ":" + std::to_string(FrameNr()));
  }
  // The log since the last call, joined by spaces.
  std::string Take() {
    std::string out;
    for (const auto& w : Log) out += (out.empty() ? "" : " ") + w;
    Log.clear();
    return out;
  }
  std::vector<std::string> Log;
  void (*OnEnd)(RecordingAnimation*) = nullptr;
};

// A description of actions with the given frame counts over pictures p1, p2, ... (one per
// frame, so every frame has its own pixels); frame j of action a is named "a<a>f<j>" and
// offset by (j, 10 * a).
inline std::string Description(const std::vector<int>& frames, int delay,
                               const std::string& extra = "") {
  int pictures = 0;
  for (int n : frames) pictures += n;
  std::string text = "<delay> " + std::to_string(delay) + "\n<files> " + std::to_string(pictures);
  for (int i = 1; i <= pictures; ++i) text += " p" + std::to_string(i);
  text += "\n" + extra + "\n";
  int image = 0;
  for (size_t a = 0; a < frames.size(); ++a) {
    text += "<action> act" + std::to_string(a) + "\n";
    for (int j = 0; j < frames[a]; ++j)
      text += "\t<f> " + std::to_string(image++) + " a" + std::to_string(a) + "f" +
              std::to_string(j) + " " + std::to_string(j) + " " + std::to_string(10 * a) + "\n";
  }
  return text;
}

inline LoadResult LoadDescription(Animation& anim, const std::string& text, MemorySource& source,
                                  const char* dir = "anims/") {
  return anim.LoadText(text.data(), text.size(), dir, "test.pyz", source);
}

}  // namespace testanim
