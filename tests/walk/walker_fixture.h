// A character to walk: an animation with a walking ("go") and a standing ("stand") action of
// two frames for each of the eight directions, and a path object that writes down its events.
// Frames are stepped by calling the animation's update, as the scene does once per frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scene/animation_fixture.h"
#include "walk/path_walker.h"

namespace walktest {

using namespace adv;

inline const char* const kDirections[] = {"uu", "ru", "rr", "rd", "dd", "ld", "ll", "lu"};

// The description of the character; `prefixes` name the sets of actions it has.
inline std::string CharacterDescription(const std::vector<std::string>& prefixes = {"go",
                                                                                    "stand"}) {
  std::string text = "<delay> 1\n<files> 1 p1\n";
  for (const std::string& p : prefixes) {
    for (const char* d : kDirections) {
      text += "<action> " + p + d + "\n\t<f> 0 a 0 0\n\t<f> 0 b 0 0\n";
    }
  }
  return text;
}

class RecordingWalker : public PathWalker {
 public:
  RecordingWalker() : PathWalker(nullptr, "p") {}
  void OnVisit() override {
    Events += " visit" + std::to_string(From);
    if (OnVisitDo) OnVisitDo(this);
    PathWalker::OnVisit();
  }
  void OnFinish() override {
    Events += " finish";
    PathWalker::OnFinish();
  }
  std::string Events;
  void (*OnVisitDo)(RecordingWalker*) = nullptr;
};

class WalkerTest : public testscene::SceneTest {
 public:
  void SetUp() override {
    SceneTest::SetUp();
    Anim = new Animation();
    testanim::MemorySource source;
    const std::string text = CharacterDescription();
    Anim->LoadText(text.data(), text.size(), "", "hero.pyz", source);
    Anim->SetName("hero");
    Walker = std::make_unique<RecordingWalker>();
    Walker->LinkAnima(Anim);
  }
  void TearDown() override {
    Walker.reset();
    if (Anim) RetireObject(Anim);
    SceneTest::TearDown();
  }

  // Shows a standing (or any) action at frame 0, not playing, at (x, y).
  void Place(const char* action, int x, int y) {
    Anim->SetFrame(action, 0);
    Anim->SetPos(x, y);
  }
  // Vertices at the given points (depth 0 unless given), joined along the list.
  struct Point {
    int x, y;
    float z = 0.0f;
  };
  void Chain(const std::vector<Point>& points, bool join = true) {
    for (const Point& p : points) Walker->Graph.Add(p.x, p.y, p.z);
    if (!join) return;
    for (size_t i = 1; i < points.size(); ++i)
      Walker->Connect(static_cast<int>(i - 1), static_cast<int>(i));
  }
  // One line per frame: the animation's position, its action, frame number and the events of
  // the frame.
  std::vector<std::string> Frames(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
      Walker->Events.clear();
      {
        LifetimeScope frame;
        Anim->Update();
      }
      out.push_back(State() + Walker->Events);
    }
    return out;
  }
  std::string State() {
    if (!Anim) return "(gone)";
    return std::to_string(Anim->GetRawX()) + "," + std::to_string(Anim->GetRawY()) + " " +
           Anim->ActionName() + ":" + std::to_string(Anim->FrameNr());
  }

  Animation* Anim = nullptr;
  std::unique_ptr<RecordingWalker> Walker;
};

}  // namespace walktest
