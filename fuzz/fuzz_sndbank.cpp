// libFuzzer target: sound bank files. Arbitrary bytes become a key/value document, which the
// animation sound bank reads against an animation of 3 actions with 4 frames each; then every
// frame of the table (and some outside it) is shown.
#include <cstddef>
#include <cstdint>

#include "core/document.h"
#include "scene/sound_bank.h"

using namespace adv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Document doc;
  doc.LoadFromMemory(reinterpret_cast<const char*>(data), size);
  AnimationSoundBank bank;
  bank.Bind(3, [](int) { return 4; });
  bank.LoadDocument(doc, "fuzz");
  for (int action = -1; action <= 4; ++action)
    for (int frame = -1; frame <= 5; ++frame) bank.OnFrame(action, frame);
  return 0;
}
