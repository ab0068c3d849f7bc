// Animation description files (".pyz"): the text that names an animation's frame images,
// lists its actions and their frames with offsets, and marks actions that loop or hide at the
// end, per-frame sounds and an optional sound bank file. Animation::Load, Save, SubLoad,
// LoadImageFile, SaveFrames and SaveAll are defined in animation_file.cpp.
//
// The format. Tokens are separated by tab, newline or space (carriage return is part of a
// token); a token also ends at the end of the text. Comments "<<" ... ">>" are removed first
// (an unclosed "<<" removes the rest). Tags are found by searching the text, so their order is
// free; a value starts at the first non-separator after its tag.
//   <delay> N          delay of the animation and its actions (absent: 0)
//   <bank> NAME        sound bank file, relative to the description's folder
//   <files> N NAME...  N > 0: N picture files, named relative to the working directory;
//                      N = 0: one packed frame file (".r16" in the name: 16-bit, else ".ruq"),
//                      relative to the description's folder unless the name holds a '/'
//   <action> NAME      starts an action block, which runs to the next "<action>"
//   <f> IMG NAME X Y   a frame of the block it stands in (IMG < 0: an empty frame)
//   <loop> ACTION, <hide> ACTION, <snd> ACTION FRAME SOUND   anywhere, any number of times
//   </action>          written after the last block; not needed when reading
//
// Bad input (a truncated frame line, a missing picture or packed file, an image number outside
// the list, an action without frames, a sound for a frame that does not exist, more than 1000
// actions, a name holding a tag) gives one message line per file and a defined animation:
// such frames are dropped or shown empty, an action without frames gets one empty frame,
// and a name holding a tag is refused (an action then takes its number as its name).
//
// The writer puts every action, frame and sound name down as one token that reads back: blanks
// become '_', a name holding "<<" or a tag has its '<' turned into '_', an empty name is written
// as its number. An animation without images is written with "<files> 0" and no file name,
// which reads back as no images.
#pragma once

#include <string>
#include <vector>

#include "platform/frame_files.h"
#include "platform/video.h"

namespace adv {

class Animation;

constexpr int kMaxDescriptionActions = 1000;

// Where a description and its files come from. The default reads the file system; tests and
// the fuzz target give their own.
class AnimationFileSource {
 public:
  virtual ~AnimationFileSource() = default;
  // The whole text; false when it cannot be read.
  virtual bool ReadText(const char* path, std::string* text);
  // One picture in the display format (alpha kept); no pixels when it fails. A damaged
  // picture is reported by the picture loader itself.
  virtual LoadResult LoadPicture(const char* path, SurfaceView* out);
  // Every frame of a packed frame file; false when the file cannot be read. A damaged file
  // keeps the frames before the fault (the frame reader reports it).
  virtual bool LoadPacked(const char* path, FrameFormat format, std::vector<SurfaceView>* frames);
  // Loads the sound bank file into the animation (Animation::LoadBank).
  virtual void LoadBank(Animation& anim, const char* path);
};

// The file system.
AnimationFileSource& FileSystemAnimationSource();

}  // namespace adv
