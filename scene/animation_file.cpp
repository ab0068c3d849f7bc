#include "scene/animation_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/files.h"
#include "core/log.h"
#include "scene/animation.h"

namespace adv {

// ---- the file system ------------------------------------------------------------------

bool AnimationFileSource::ReadText(const char* path, std::string* text) {
  size_t length = 0;
  std::unique_ptr<char[]> data = ReadWholeFile(path, &length);
  if (!data) return false;
  text->assign(data.get(), length);
  return true;
}

LoadResult AnimationFileSource::LoadPicture(const char* path, SurfaceView* out) {
  return LoadImage(out, path);
}

bool AnimationFileSource::LoadPacked(const char* path, FrameFormat format,
                                     std::vector<SurfaceView>* frames) {
  frames->clear();
  size_t size = 0;
  std::unique_ptr<char[]> data = ReadWholeFile(path, &size, FileKind::FramePack);
  if (!data) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.get());
  // The header's count, never more frames than the file has bytes for.
  int count = 0;
  if (size >= 4) {
    const int64_t stated = static_cast<int32_t>(
        static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
        (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
    const int64_t room = static_cast<int64_t>((size - 4) / kFrameHeaderSize);
    count = static_cast<int>(std::clamp<int64_t>(stated, 0, room));
  }
  frames->resize(static_cast<size_t>(count));
  int loaded = 0;
  LoadFramesFromMemory(format, bytes, size, frames->data(), count, path, loaded);
  frames->resize(static_cast<size_t>(loaded));
  return true;
}

void AnimationFileSource::LoadBank(Animation& anim, const char* path) {
  anim.LoadBank(path);
}

AnimationFileSource& FileSystemAnimationSource() {
  static AnimationFileSource source;
  return source;
}

namespace {

// ---- reading --------------------------------------------------------------------------

const char* const kTags[] = {"<delay>", "<bank>", "<files>", "<action>", "</action>",
                             "<f>",     "<loop>", "<hide>",  "<snd>"};

bool IsSeparator(char c) {
  return c == '\t' || c == '\n' || c == ' ';
}

bool HoldsTag(std::string_view word) {
  for (const char* tag : kTags)
    if (word.find(tag) != std::string_view::npos) return true;
  return false;
}

// The messages of one file: the first problem and how many there were, written as one line.
class Problems {
 public:
  explicit Problems(const char* name) : Name(name ? name : "") {}
  void Add(const std::string& what) {
    if (Count++ == 0) First = what;
  }
  bool Any() const { return Count > 0; }
  void Report() const {
    if (Count == 0) return;
    if (Count == 1)
      Warn("animation %s: %s", Name.c_str(), First.c_str());
    else
      Warn("animation %s: %s (and %d more problems)", Name.c_str(), First.c_str(), Count - 1);
  }

 private:
  std::string Name;
  std::string First;
  int Count = 0;
};

// A bounds-checked reader over the comment-free text.
class Reader {
 public:
  explicit Reader(std::string_view text) : Text(text) {}

  size_t Size() const { return Text.size(); }
  // Position of `tag` at or after `from`, or npos.
  size_t Find(const char* tag, size_t from) const { return Text.find(tag, from); }
  // Every position of `tag`.
  std::vector<size_t> FindAll(const char* tag) const {
    std::vector<size_t> at;
    const size_t n = std::strlen(tag);
    for (size_t p = Text.find(tag); p != std::string_view::npos; p = Text.find(tag, p + n))
      at.push_back(p);
    return at;
  }
  size_t SkipSeparators(size_t pos) const {
    while (pos < Text.size() && IsSeparator(Text[pos])) ++pos;
    return pos;
  }
  // The token starting at the first non-separator at or after `pos`; `pos` moves past it.
  // Empty at the end of the text.
  std::string_view Word(size_t& pos) const {
    pos = SkipSeparators(pos);
    const size_t begin = pos;
    while (pos < Text.size() && !IsSeparator(Text[pos])) ++pos;
    return Text.substr(begin, pos - begin);
  }
  // An integer: the run of digits and '-' at the first non-separator, read like atoi (an
  // empty run reads as 0). False when the run is empty; `pos` moves past the run.
  bool Int(size_t& pos, int* out) const {
    pos = SkipSeparators(pos);
    const size_t begin = pos;
    while (pos < Text.size() && ((Text[pos] >= '0' && Text[pos] <= '9') || Text[pos] == '-')) ++pos;
    const std::string run(Text.substr(begin, pos - begin));
    *out = TextToInt(run.c_str());
    return pos > begin;
  }

 private:
  std::string_view Text;
};

std::string Quoted(std::string_view word) {
  std::string out(1, '"');
  out.append(word);
  out.push_back('"');
  return out;
}

// The folder part of a path, with its last '/'; "" without one.
std::string DirectoryOf(const char* path) {
  const std::string p(path ? path : "");
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

// A name as the writer puts it down, so that it reads back as one token: blanks become '_', a
// name that would start a comment or hold a tag has its '<' turned into '_', and an empty name
// is written as `number`.
std::string SavedName(const char* name, int number) {
  std::string word(name ? name : "");
  if (word.empty()) return std::to_string(number);
  for (char& c : word)
    if (IsSeparator(c)) c = '_';
  if (word.find("<<") != std::string::npos || HoldsTag(word))
    for (char& c : word)
      if (c == '<') c = '_';
  return word;
}

bool EndsWith(const char* text, const char* tail) {
  if (!text) return false;
  const size_t n = std::strlen(text), t = std::strlen(tail);
  return n >= t && std::memcmp(text + n - t, tail, t) == 0;
}

}  // namespace

// ---- Animation: loading ---------------------------------------------------------------

LoadResult Animation::Load(const char* path) {
  return LoadFrom(path, FileSystemAnimationSource());
}

LoadResult Animation::LoadFrom(const char* path, AnimationFileSource& source) {
  Clear();
  std::string text;
  // A description that cannot be read leaves the animation empty, without a message.
  if (!path || !source.ReadText(path, &text)) return LoadResult::Missing;
  return LoadText(text.data(), text.size(), DirectoryOf(path).c_str(), path, source);
}

LoadResult Animation::LoadText(const char* data, size_t length, const char* dir, const char* name,
                               AnimationFileSource& source) {
  Clear();
  Problems problems(name);
  const std::string folder(dir ? dir : "");
  // The text ends at its first zero byte, as a text file would.
  std::string buffer(data ? data : "", data ? length : 0);
  buffer.resize(std::strlen(buffer.c_str()));
  buffer.resize(StripCommentsInPlace(buffer.data(), buffer.size()));
  const Reader in(buffer);

  // Delay and bank.
  int delay = 0;
  if (size_t at = in.Find("<delay>", 0); at != std::string::npos) {
    size_t pos = at + 7;
    in.Int(pos, &delay);
  }
  Delay = delay;
  DelayCounter = 0;
  if (size_t at = in.Find("<bank>", 0); at != std::string::npos) {
    size_t pos = at + 6;
    const std::string_view bank = in.Word(pos);
    if (HoldsTag(bank))
      problems.Add("bank name " + Quoted(bank) + " holds a tag");
    else if (!bank.empty())
      BankFile = std::string(bank).c_str();
  }

  // Images.
  if (size_t at = in.Find("<files>", 0); at != std::string::npos) {
    size_t pos = at + 7;
    int count = 0;
    in.Int(pos, &count);
    if (count < 0) {
      problems.Add("negative file count " + std::to_string(count));
    } else if (count == 0) {
      const std::string_view file = in.Word(pos);
      // No name after "<files> 0" (as written for an animation without images): no images.
      // Frames that name one are reported below.
      if (!file.empty() && !HoldsTag(file)) {
        const std::string written(file);
        const std::string full =
            written.find('/') == std::string::npos ? folder + written : written;
        const FrameFormat format =
            written.find(".r16") != std::string::npos ? FrameFormat::R16 : FrameFormat::Ruq;
        FileNames.emplace_back(written.c_str());
        ImagesFrom = ImageSource::Packed;
        std::vector<SurfaceView> frames;
        if (!source.LoadPacked(full.c_str(), format, &frames))
          problems.Add("cannot read packed frame file " + full);
        for (SurfaceView& frame : frames) FrameImages.push_back(std::move(frame));
      }
    } else {
      ImagesFrom = ImageSource::Pictures;
      // A picture named again shares the pixels decoded the first time (one reference each),
      // and once the pictures decoded so far reach the pixel budget of one file no further
      // picture is decoded.
      std::unordered_map<std::string, size_t> decoded;
      int64_t pixels = 0;
      for (int i = 0; i < count; ++i) {
        const std::string_view file = in.Word(pos);
        if (file.empty() || HoldsTag(file)) {
          problems.Add("<files> " + std::to_string(count) + " names only " + std::to_string(i) +
                       " files");
          break;
        }
        const std::string written(file);
        SurfaceView picture;
        if (auto seen = decoded.find(written); seen != decoded.end()) {
          SharedCopy(FrameImages[seen->second], &picture);
        } else if (pixels >= kMaxFilePixels) {
          problems.Add("the pictures need more than " + std::to_string(kMaxFilePixels) +
                       " pixels together; " + written + " is not loaded");
        } else {
          // A damaged picture has been reported by the picture loader.
          if (source.LoadPicture(written.c_str(), &picture) == LoadResult::Missing)
            problems.Add("cannot read picture " + written);
          pixels += int64_t{picture.W} * picture.H;
          decoded.emplace(written, FrameImages.size());
        }
        FileNames.emplace_back(written.c_str());
        FrameImages.push_back(std::move(picture));
      }
    }
  }

  // Actions: each "<action>" starts a block that runs to the next one. Without any, the whole
  // text is one block.
  std::vector<size_t> blocks = in.FindAll("<action>");
  const bool unnamed = blocks.empty();
  if (unnamed) blocks.push_back(0);
  if (static_cast<int>(blocks.size()) > kMaxDescriptionActions) {
    problems.Add(std::to_string(blocks.size()) + " actions, only the first " +
                 std::to_string(kMaxDescriptionActions) + " are read");
    blocks.resize(kMaxDescriptionActions);
  }
  const std::vector<size_t> frameTags = in.FindAll("<f>");
  const std::vector<size_t> allBlocks = in.FindAll("<action>");
  // A frame belongs to the action block it stands in; one before the first block has none.
  if (!unnamed) {
    const auto stray = std::count_if(frameTags.begin(), frameTags.end(),
                                     [&](size_t at) { return at < blocks.front(); });
    if (stray > 0)
      problems.Add(std::to_string(stray) + " frame lines before the first <action> are left out");
  }
  for (size_t b = 0; b < blocks.size(); ++b) {
    const size_t begin = blocks[b];
    const size_t end = b + 1 < allBlocks.size() ? allBlocks[b + 1] : in.Size();
    std::string actionName;
    if (!unnamed) {
      size_t pos = begin + 8;
      const std::string_view word = in.Word(pos);
      if (HoldsTag(word)) problems.Add("action name " + Quoted(word) + " holds a tag");
      if (!word.empty() && !HoldsTag(word)) actionName = word;
    }
    // An action without a name of its own is called by its number.
    if (actionName.empty()) actionName = std::to_string(b);
    AnimationAction* action = AddAction(actionName.c_str());
    for (size_t at : frameTags) {
      if (at < begin || at >= end) continue;
      size_t pos = at + 3;
      int image = 0, x = 0, y = 0;
      bool ok = in.Int(pos, &image);
      const std::string_view frameName = in.Word(pos);
      ok = ok && !frameName.empty() && !HoldsTag(frameName);
      ok = ok && in.Int(pos, &x) && in.Int(pos, &y);
      if (!ok) {
        problems.Add("unreadable frame line in action " + actionName);
        continue;
      }
      const SurfaceView* picture = nullptr;
      if (image >= ImageCount()) {
        problems.Add("frame " + std::string(frameName) + " of action " + actionName +
                     " shows image " + std::to_string(image) + " of " +
                     std::to_string(ImageCount()));
        image = -1;
      } else if (image < 0) {
        image = -1;
      } else {
        picture = &FrameImages[static_cast<size_t>(image)];
      }
      action->AddFrame(picture, image, std::string(frameName).c_str(), x, y);
    }
    if (action->FrameCount() == 0) {
      // Every action shows something, even if it is nothing.
      problems.Add("action " + actionName + " has no frames");
      action->AddFrame(nullptr, -1, "none", 0, 0);
    }
    action->SetZ(GetZ());
  }

  // Loops, hides and sounds, by action name (the first action of that name).
  for (size_t at : in.FindAll("<loop>")) {
    size_t pos = at + 6;
    const std::string action(in.Word(pos));
    if (AnimationAction* a = ActionAt(ActionIndex(action.c_str()))) a->Loop = 1;
  }
  for (size_t at : in.FindAll("<hide>")) {
    size_t pos = at + 6;
    const std::string action(in.Word(pos));
    if (AnimationAction* a = ActionAt(ActionIndex(action.c_str()))) a->HideAtEnd = 1;
  }
  for (size_t at : in.FindAll("<snd>")) {
    size_t pos = at + 5;
    const std::string action(in.Word(pos));
    int frame = 0;
    if (!in.Int(pos, &frame)) {
      problems.Add("unreadable sound line for action " + action);
      continue;
    }
    const std::string_view sound = in.Word(pos);
    if (sound.empty()) continue;  // an empty sound name stores nothing
    if (HoldsTag(sound)) {
      problems.Add("sound name " + Quoted(sound) + " holds a tag");
      continue;
    }
    AnimationAction* a = ActionAt(ActionIndex(action.c_str()));
    if (!a) continue;  // names that match no action are ignored
    if (frame < 0 || frame >= a->FrameCount()) {
      problems.Add("sound " + std::string(sound) + " for frame " + std::to_string(frame) +
                   " of action " + action + ", which has " + std::to_string(a->FrameCount()) +
                   " frames");
      continue;
    }
    a->SetSound(frame, std::string(sound).c_str());
  }

  problems.Report();
  FramesReplaced();
  if (BankFile.Length() > 0) source.LoadBank(*this, (folder + BankFile.CStr()).c_str());
  return problems.Any() ? LoadResult::Damaged : LoadResult::Loaded;
}

void Animation::SubLoad(const char* path) {
  SubLoadFrom(path, FileSystemAnimationSource());
}

void Animation::SubLoadFrom(const char* path, AnimationFileSource& source) {
  Animation other;
  other.LoadFrom(path, source);
  // The other file's images join this list; its frames are renumbered to where their images
  // landed here.
  std::vector<int> moved(static_cast<size_t>(other.ImageCount()), -1);
  for (int i = 0; i < other.ImageCount(); ++i)
    moved[static_cast<size_t>(i)] = AddImage(std::move(other.FrameImages[static_cast<size_t>(i)]));
  other.FrameImages.clear();
  for (auto& src : other.Actions) {
    AnimationAction* action = AddAction(src.get());
    for (auto& frame : action->Frames)
      if (frame->ImageNr >= 0 && frame->ImageNr < static_cast<int>(moved.size()))
        frame->ImageNr = moved[static_cast<size_t>(frame->ImageNr)];
  }
  FramesReplaced();
}

void Animation::LoadImageFile(const char* basePath) {
  if (NofActions() > 0) Clear();
  const std::string path = std::string(basePath ? basePath : "") + ".ruq";
  Delay = 1;
  DelayCounter = 0;
  std::vector<SurfaceView> frames;
  FileSystemAnimationSource().LoadPacked(path.c_str(), FrameFormat::Ruq, &frames);
  const int first = ImageCount();
  for (SurfaceView& frame : frames) FrameImages.push_back(std::move(frame));
  FileNames.emplace_back(path.c_str());
  ImagesFrom = ImageSource::Packed;
  for (int i = first; i < ImageCount(); ++i) {
    SurfaceView& image = FrameImages[static_cast<size_t>(i)];
    const std::string name = std::to_string(i);
    AnimationAction* action = AddAction(name.c_str());
    action->AddFrame(&image, i, name.c_str(), image.X, image.Y);
    image.X = image.Y = 0;
    action->SetZ(GetZ());
  }
  FramesReplaced();
}

// ---- Animation: saving ----------------------------------------------------------------

std::string Animation::DescriptionText() {
  std::string out;
  if (Actions.empty()) return out;
  // Pieces are appended one by one (no temporaries of operator+).
  auto put = [&out](auto... parts) { (out.append(parts), ...); };
  auto num = [](int n) { return std::to_string(n); };
  put("<delay>\t", num(Delay), "\n");
  if (BankFile.Length() > 0) put("<bank>\t", BankFile.CStr(), "\n");
  put("<files>\t");
  const char* first = FileNames.empty() ? nullptr : FileNames[0].CStr();
  const bool packed =
      ImagesFrom == ImageSource::Packed ||
      (ImagesFrom == ImageSource::Unknown && (EndsWith(first, "ruq") || EndsWith(first, "r16")));
  if (packed) {
    put("0\n\t<< >>\t", first ? first : "", "\n");
  } else {
    put(num(ImageCount()), "\n");
    for (int i = 0; i < ImageCount(); ++i) {
      // The comment carries one character counting from '0'; a zero byte would end the text.
      char mark[2] = {static_cast<char>('0' + i), '\0'};
      if (mark[0] == '\0') mark[0] = '0';
      // Images merged from another file have no file name of their own.
      const char* file = i < FileNameCount() ? FileNames[static_cast<size_t>(i)].CStr() : nullptr;
      put("\t<< ", mark, " >>\t", file && *file ? file : "-", "\n");
    }
  }
  // Names go down so that they read back (an unnamed action by its number, as the reader
  // names it; an unnamed frame by its number).
  std::vector<std::string> names;
  for (int a = 0; a < NofActions(); ++a)
    names.push_back(SavedName(Actions[static_cast<size_t>(a)]->Name(), a));
  for (int a = 0; a < NofActions(); ++a) {
    AnimationAction& action = *Actions[static_cast<size_t>(a)];
    const std::string& name = names[static_cast<size_t>(a)];
    if (action.Loop) put("<loop>\t", name, "\n");
    if (action.HideAtEnd) put("<hide>\t", name, "\n");
    for (int j = 0; j < action.FrameCount(); ++j)
      if (const char* sound = action.SoundOf(j))
        put("<snd>\t", name, "\t", num(j), "\t", SavedName(sound, j), "\n");
  }
  for (int a = 0; a < NofActions(); ++a) {
    AnimationAction& action = *Actions[static_cast<size_t>(a)];
    put("<action>\t", names[static_cast<size_t>(a)], "\n");
    for (int j = 0; j < action.FrameCount(); ++j) {
      Image& frame = *action.Frames[static_cast<size_t>(j)];
      put("\t<f>\t", num(frame.ImageNr), "\t", SavedName(frame.GetFileName().CStr(), j), "\t",
          num(frame.GetPx()), "\t", num(frame.GetPy()), "\n");
    }
  }
  put("</action>\n");
  return out;
}

bool Animation::Save(const char* path) {
  if (!path || Actions.empty()) return false;
  const std::string text = DescriptionText();
  if (!WriteWholeFile(path, text.data(), text.size())) {
    Warn("animation: cannot write %s", path);
    return false;
  }
  return true;
}

bool Animation::SaveFrames(const char* path) {
  if (!path || FrameImages.empty()) return false;
  FrameFormat format;
  if (std::strstr(path, ".ruq"))
    format = FrameFormat::Ruq;
  else if (std::strstr(path, ".r16"))
    format = FrameFormat::R16;
  else
    return false;
  // Every image keeps its place in the file, even one without pixels (stored as 0 x 0), so
  // the frames' image numbers stay right.
  std::vector<uint8_t> bytes;
  const uint32_t count = static_cast<uint32_t>(FrameImages.size());
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(count >> (8 * i)));
  for (const SurfaceView& image : FrameImages) {
    if (image.Surface) {
      EncodeFrame(format, image, &bytes);
    } else {
      SurfaceView empty;
      empty.X = image.X;
      empty.Y = image.Y;
      EncodeFrame(format, empty, &bytes);
    }
  }
  if (!WriteWholeFile(path, reinterpret_cast<const char*>(bytes.data()), bytes.size())) {
    Warn("animation: cannot write %s", path);
    return false;
  }
  return true;
}

bool Animation::SaveAll(const char* path) {
  if (!path) return false;
  // Frames go to a packed file only under a packed file's name; SaveFrames tells by the name.
  if (!FileNames.empty() && FileNames[0].CStr())
    SaveFrames((DirectoryOf(path) + FileNames[0].CStr()).c_str());
  return Save(path);
}

}  // namespace adv
