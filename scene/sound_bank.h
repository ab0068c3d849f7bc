// Sound sets (SoundBank) and the animation sound bank (AnimationSoundBank): sounds loaded from a
// bank file and bound to (action, frame) pairs of an animation, so that showing a frame starts
// its sound.
//
// Bank file: a Document document; only the elements "wav", "set" and "anima" are looked for
// (each by Find, anywhere in the document), and the keys of their children are free.
//   <wav>   each child "N file"        : the wavs 0, 1, ... in order (N is not used)
//   <set>   each child "N flags", with children "W" each naming a wav: the sets 0, 1, ...
//   <anima> each child "A F flags T"   : frame F of action A plays wav T, or set T when the
//                                        word T contains 's'; flags 'c' restart, 's' stop flag
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/document.h"
#include "scene/sound.h"

namespace adv {

// A group of sounds. It has no sample of its own: playing it plays its members by its mode.
class SoundBank : public Sound {
 public:
  SoundBank() = default;

  // Plays one member (mode 0: random; 1: member NextIndex, advancing cyclically) or every
  // member (mode 2). Nothing without members.
  void Play(int loops) override;
  // Whether the member played last is still playing.
  bool IsPlaying() override;

  void Add(Sound* member);
  // flags: 'r' in order, else 'a' all, else random; 't' starts at a random member. Nothing
  // while the set is empty.
  void SetMode(const char* flags);
  int MemberCount() const { return static_cast<int>(Members.size()); }

  std::vector<Weak<Sound>> Members;
  Weak<Sound> LastPlayed;
  int Mode = 0;
  int NextIndex = 0;
};

// What the bank needs of its animation: the number of actions and of frames per action.
class AnimFrameCounts {
 public:
  virtual ~AnimFrameCounts() = default;
  virtual int NofActions() = 0;
  virtual int FrameCount(int action) = 0;
};

struct SndBinding {
  Sound* Target = nullptr;  // a wav or a set of the same bank
  int StopFlag = 0;         // stored for the file's sake; nothing uses it
  int Restart = 0;          // 1: Play(0) every time; 0: PlayIf()
};

// Ends a bank's sound by the object model's rule: it leaves the scene at once and is destroyed
// when no engine frame can still touch it.
struct RetireSound {
  void operator()(Sound* s) const;
};

class AnimationSoundBank {
 public:
  AnimationSoundBank() = default;
  ~AnimationSoundBank();
  AnimationSoundBank(const AnimationSoundBank&) = delete;
  AnimationSoundBank& operator=(const AnimationSoundBank&) = delete;

  // Sizes the table from the animation's current actions and frames: one empty entry per
  // frame. Actions or frames added later have no entries.
  void Bind(AnimFrameCounts* anim);
  void Bind(int actions, const std::function<int(int)>& framesOf);
  // False when the file cannot be read or has no "wav" element. Replaces what an earlier load
  // put in the bank.
  bool LoadFile(const char* path);
  // The same over a loaded document; `what` names it in messages.
  bool LoadDocument(Document& doc, const char* what);
  // Showing frame `frame` of action `action`: its binding, if any, plays.
  void OnFrame(int action, int frame);

  SndBinding* BindingAt(int action, int frame) const;
  int WavCount() const { return static_cast<int>(Wavs.size()); }
  int SetCount() const { return static_cast<int>(Sets.size()); }
  int ActionCount() const { return static_cast<int>(Table.size()); }

  std::vector<std::unique_ptr<SoundBank, RetireSound>> Sets;
  std::vector<std::unique_ptr<Sound, RetireSound>> Wavs;
  // Only read by Bind; a bank shared by copies of an animation may outlive it.
  AnimFrameCounts* Anim = nullptr;
  std::vector<std::vector<std::unique_ptr<SndBinding>>> Table;
  SndBinding* LastBinding = nullptr;

 private:
  void Clear();
};

}  // namespace adv
