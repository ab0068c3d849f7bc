// A fresh scene (with its cursor) on the shared dummy display for every test.
#pragma once

#include <memory>

#include "platform/input.h"
#include "platform/video_fixture.h"
#include "scene/cursor.h"
#include "scene/image.h"
#include "scene/scene.h"

using namespace adv;

namespace testscene {

using namespace testvideo;

// An image of one colour, placed, sharing nothing with the caller.
inline std::unique_ptr<Image> Solid(int w, int h, Uint32 argb, int x = 0, int y = 0,
                                    bool alpha = true) {
  SurfaceView v = MakeView(w, h, alpha, argb);
  auto image = std::make_unique<Image>(&v);
  image->SetPos(x, y);
  return image;
}

class SceneTest : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    gScene = new Scene();
    gMouseX = gMouseY = 0;
    gMouseMoved = 0;
    ClearScreen(0);
  }
  void TearDown() override {
    delete gScene;
    VideoTest::TearDown();
  }
};

}  // namespace testscene
