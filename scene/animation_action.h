// AnimationAction: one named sequence of frames inside an animation (walking left, standing,
// opening a door). It is an Image but never drawn itself: it keeps the frame objects, the
// current frame, the two flags the animation consults at the end of the action (repeat,
// hide) and a per-frame sound name. The animation owns its actions, picks the current one,
// steps its frames and draws the current frame. An action can also step itself (Start, Stop,
// Update), without looping or notifications.
//
// Frames are plain images sharing (reference-counted) the pixels of the animation's image
// list; a frame's name is its FileName, its ImageNr the index of its image (-1 for none) and
// its offset from the animation's position its OffsetX/OffsetY.
#pragma once

#include <memory>
#include <vector>

#include "core/string.h"
#include "scene/image.h"
#include "scene/stop_notice.h"

namespace adv {

class AnimationAction : public Image {
 public:
  explicit AnimationAction(ScriptClass* cls = nullptr);
  ~AnimationAction() override;

  // An action's own "paused" state is its Playing flag.
  void Pause() override;
  void Resume() override;
  // Own stepping: one frame every Delay updates, stopping on the last frame; Delay 0 (or
  // below) never steps.
  void Update() override;
  // Each frame is an image without pixels of its own to change; an action ignores alpha.
  void SetAlpha(int alpha) override;
  // With another action: its frames (sharing their pixels) and sound names. Anything else is
  // ignored.
  void Copy(Image* src) override;

  // Appends a frame copied from an image (pixels shared, offsets, clip, depth, hidden state,
  // image number and name), at the action's depth, with no sound.
  Image* AddFrame(Image* src);
  // Appends a frame on the given pixels (shared), numbered with the action's own ImageNr.
  Image* AddFrame(const SurfaceView* image);
  // What the description reader uses: pixels (null for an empty frame), image number, name
  // and offset.
  Image* AddFrame(const SurfaceView* image, int imageNr, const char* name, int x, int y);

  // The current frame, or null when the action has no frames. An out-of-range current frame
  // reads as frame 0.
  Image* GetFrame();
  // No range check here; GetFrame keeps reads safe.
  void SetFrameNr(int frame) { CurrentFrame = frame; }
  int FrameNr() const { return CurrentFrame; }
  void Start();
  void Stop(StopNotice notice);
  void Stop() { Stop(StopNotice::kNotify); }
  // The current frame's name; "" when there is none.
  const char* FrameName();

  int FrameCount() const { return static_cast<int>(Frames.size()); }
  Image* FrameAt(int i) const;
  // Name of frame i; null outside 0..count-1.
  const char* NameOfFrame(int i) const;
  // Index of the first frame with that name; -1 when none.
  int FrameIndex(const char* name) const;
  // Frame `frame` gets a copy of `name` as its sound; out-of-range frames and empty names
  // change nothing.
  void SetSound(int frame, const char* name);
  // The sound name of a frame; null when it has none (or is out of range).
  const char* SoundOf(int frame) const;
  // The sound name of the current frame (frame 0 when the current one is out of range); null
  // when it has none. The script binding plays it when the frame is set.
  const char* CurrentSound() const;
  // Deletes every frame and sound; the current frame and Playing stay.
  void Clear();

  const char* Name() const { return FileName.CStr() ? FileName.CStr() : ""; }

  int CurrentFrame = 0;
  bool Playing = false;
  std::vector<std::unique_ptr<Image>> Frames;
  int HideAtEnd = 0;
  int Loop = 0;
  std::vector<String> Sounds;  // one per frame; empty means none
};

}  // namespace adv
