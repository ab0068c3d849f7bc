// Animation: the image object that plays frame animations. It owns a list of frame images
// (loaded from picture files or one packed frame file), groups frames into named actions
// (AnimationAction), shows one frame of one action at a time and steps through the frames of
// the current action on the scene's per-frame update. Its content comes from an animation
// description file (".pyz"), read and written by the operations of scene/animation_file.cpp.
//
// The animation's own View holds no pixels: only its X and Y are used, as the animation's
// position. What it shows (GetView) is the current frame's view moved by that position; a
// frame's offset (OffsetX, OffsetY) comes on top.
//
// Lifetime: notifications run script handlers, which may delete this animation, stop it, or
// delete the object walking it. Every step re-checks IsAlive() after a notification, and the
// walker is held weakly. Frames share their pixels by reference count, so a copy that
// outlives its source still draws; a sound bank is shared by the animations copied from the
// one that loaded it and lives as long as the last of them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/string.h"
#include "scene/animation_action.h"
#include "scene/image.h"
#include "scene/sound_bank.h"
#include "scene/stop_notice.h"

namespace adv {

class AnimationFileSource;

// The object walking an animation along a path. The animation calls these two only.
class AnimationWalker {
 public:
  virtual void WalkStep() = 0;
  virtual void LoopWalkAction() = 0;

 protected:
  ~AnimationWalker() = default;
};

using AnimationCallback = void (*)(void* owner, void* userData);

class Animation : public Image, public AnimFrameCounts {
 public:
  explicit Animation(ScriptClass* cls = nullptr);
  // Reset, then Load of the description file.
  explicit Animation(const char* path, ScriptClass* cls = nullptr);
  // Reset, then Copy.
  explicit Animation(Animation* src, ScriptClass* cls = nullptr);
  ~Animation() override;

  // --- Image operations with a meaning of their own ---
  // Reads a description file (animation_file.cpp): missing when it cannot be read, damaged
  // when it held bad input (reported in one line).
  LoadResult Load(const char* path) override;
  void SetAlpha(int alpha) override;
  void SetDelay(int n) override;
  void Update() override;
  void SetPosClearOffset(int x, int y) override;
  void Recalc() override;
  void OnRetire() override;
  const SurfaceView& GetView() override;
  const SurfaceView& GetPlacedView() override;
  const SurfaceView& GetDrawView() override;
  const SurfaceView& GetPlacedDrawView() override;
  int GetOffsetX() override;
  int GetOffsetY() override;
  // With another animation: see Copy below. Anything else is ignored.
  void Copy(Image* src) override;
  // Pixel access works on the current frame's pixels (shared with copies).
  bool GetRGBA(int x, int y, int* r, int* g, int* b, int* a) override;
  void PutRGBA(int x, int y, int r, int g, int b, int a) override;
  void PutRGB(int x, int y, int r, int g, int b) override;
  void Paint(int r, int g, int b, int a, int mode) override;

  // --- the animation's own operations ---
  // The time of the shown frame is up (before every step).
  virtual void OnEndFrame();
  // After every SetFrame on a valid action.
  virtual void OnSetFrame();
  // Writes the description file (animation_file.cpp); false when nothing was written.
  virtual bool Save(const char* path);
  // One one-frame action per image of basePath + ".ruq".
  virtual void LoadImageFile(const char* basePath);
  // Starts an action from frame 0; an action out of range plays the current one.
  virtual void Play(int action);
  virtual void Play(const char* action);
  virtual void Stop(StopNotice notice);
  virtual Image* GetFrame();
  virtual AnimationAction* GetAction();
  virtual int ActionIndex();
  virtual const char* ActionName();
  virtual const char* NameOfAction(int i);
  virtual int ActionIndex(const char* name);
  virtual int IsPlaying(int action);
  virtual int IsPlaying(const char* name);
  // The action playing plus one, 0 when none plays.
  virtual int IsPlaying();
  virtual void SetFrame(int frame);
  virtual void SetFrame(int action, int frame);
  virtual void SetFrame(const char* action, int frame);
  virtual const char* FrameName();
  virtual int FrameNr();
  virtual const char* NameOfFrame(const char* action, int frame);
  virtual const char* NameOfFrame(int action, int frame);
  virtual int FrameIndex(const char* action, const char* frame);
  virtual int FrameIndex(int action, const char* frame);
  virtual int FrameCount();
  int FrameCount(int action) override;
  virtual int FrameCount(const char* action);
  int NofActions() override;
  virtual void SetAction(const char* name);
  virtual void SetAction(int action);

  // Loads a sound bank file (the path is used as given); a bank that fails leaves none.
  void LoadBank(const char* path);
  // Appends the actions and images of another description file.
  void SubLoad(const char* path);
  // Appends a copy of an action (frames share pixels) / a new empty action.
  AnimationAction* AddAction(AnimationAction* src);
  AnimationAction* AddAction(const char* name);
  // Index of an image with the same pixels, or the index of the newly appended image (which
  // the animation now owns).
  int AddImage(SurfaceView&& image);
  // Frees everything and resets (position and depth included); the image then shows nothing.
  void Clear();
  void SetWalker(AnimationWalker* walker);
  AnimationWalker* GetWalker() const;
  // The frame images into one packed frame file (".ruq" or ".r16" by the path).
  bool SaveFrames(const char* path);
  // The frame images beside the description, then the description.
  bool SaveAll(const char* path);
  // The same as Load and SubLoad with another source of files (tests, fuzzing).
  LoadResult LoadFrom(const char* path, AnimationFileSource& source);
  void SubLoadFrom(const char* path, AnimationFileSource& source);
  // Loads a description held in memory; `dir` is the folder names are relative to, `name`
  // names the file in messages.
  LoadResult LoadText(const char* text, size_t length, const char* dir, const char* name,
                      AnimationFileSource& source);
  // The description text Save writes (empty when there are no actions).
  std::string DescriptionText();

  AnimationAction* ActionAt(int i) const;
  int ImageCount() const { return static_cast<int>(FrameImages.size()); }
  int FileNameCount() const { return static_cast<int>(FileNames.size()); }
  AnimationSoundBank* Bank() const { return SoundBank.get(); }
  bool IsPlayingFlag() const { return Playing; }

  std::shared_ptr<AnimationSoundBank> SoundBank;
  String BankFile;
  bool OwnsBank = false;
  std::vector<std::unique_ptr<AnimationAction>> Actions;
  std::vector<SurfaceView> FrameImages;  // each owns a reference on its pixels
  std::vector<String> FileNames;
  // How the images were loaded, which decides how Save lists them: one packed frame file, or
  // one picture file per image. Unknown (images added in code): by the first name's ending.
  enum class ImageSource { Unknown, Pictures, Packed };
  ImageSource ImagesFrom = ImageSource::Unknown;
  bool Playing = false;
  int CurrentAction = 0;
  AnimationCallback EndFrameCallback;

 private:
  void Reset();
  // Frees the frames and resets, leaving the views to the caller (the destructor).
  void DropFrames();
  // After the frames were cleared or replaced: the shown view and a linked filter's output are
  // rebuilt from the frames held now.
  void FramesReplaced();
  void CopyFrom(Animation* src);
  void PlaceEmpty(SurfaceView* view);

  // Set when the object model retires this animation; read on every step instead of the
  // shared life token, which lives in another cache line.
  bool Retired = false;
  AnimationWalker* Walker = nullptr;
  Weak<ScriptObject> WalkerObj;
  bool WalkerTracked = false;
  SurfaceView ShownView;  // what GetView returns
};

}  // namespace adv
