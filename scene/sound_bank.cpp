/*
 * Reads a bank document into sounds and plays them when animation frames are shown. Bind sizes
 * Table to one empty cell per (action, frame). LoadDocument then fills Wavs, then Sets, whose
 * members are weak references to those wavs, and last the bindings into Table's cells. Bind must
 * therefore come before a load: an anima line for a cell that does not exist is dropped. OnFrame
 * looks up a cell and plays its target. Every wav and set is registered with the scene and
 * released through RetireSound, which takes it out of the scene.
 */
#include "scene/sound_bank.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/log.h"
#include "core/random.h"
#include "scene/scene.h"

namespace adv {

namespace {

bool IsBlank(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Reads an int the way "%d" does (blanks, a sign, at least one digit); values beyond int
// saturate instead of being undefined.
bool ScanInt(const char*& p, int* out) {
  // The cursor `p` moves only on success. For example, "  -12abc" yields -12 and leaves p at 'a'.
  const char* s = p;
  while (*s && IsBlank(*s)) ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  if (!std::isdigit(static_cast<unsigned char>(*s))) return false;
  long long v = 0;
  for (; std::isdigit(static_cast<unsigned char>(*s)); ++s)
    if (v <= INT_MAX) v = v * 10 + (*s - '0');
  if (negative) v = -v;
  *out = static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
  p = s;
  return true;
}

// Reads a word the way "%s" does: blanks, then everything up to the next blank.
bool ScanWord(const char*& p, std::string* out) {
  const char* s = p;
  while (*s && IsBlank(*s)) ++s;
  const char* begin = s;
  while (*s && !IsBlank(*s)) ++s;
  // Only blanks or an empty string: false, with `p` left where it was.
  if (s == begin) return false;
  out->assign(begin, static_cast<size_t>(s - begin));
  p = s;
  return true;
}

// The number a word starts with, like atoi: 0 when it starts with no number.
int LeadingInt(const std::string& word) {
  const char* p = word.c_str();
  int v = 0;
  // For example, "3s" gives 3 and "s3" gives 0.
  return ScanInt(p, &v) ? v : 0;
}

const char* ValueOf(const Document* e) {
  const char* v = e->OwnValue().CStr();
  // An element without a value reads as an empty string, so the scanners fail on it instead of
  // reading null.
  return v ? v : "";
}

// The element `key` found anywhere in the document, or null.
Document* FindElement(Document& doc, const char* key) {
  return doc.Find(key) ? doc.CurrentElement() : nullptr;
}

}  // namespace

// ---- SoundBank ------------------------------------------------------------------------------

void SoundBank::Add(Sound* member) {
  Members.emplace_back(member);
}

void SoundBank::SetMode(const char* flags) {
  // The 't' start takes RandomInt() modulo the member count, so an empty set returns before that
  // and keeps its old mode. 'r' wins over 'a', so "ra" is mode 1.
  if (Members.empty()) return;
  const char* f = flags ? flags : "";
  if (std::strchr(f, 'r'))
    Mode = 1;
  else if (std::strchr(f, 'a'))
    Mode = 2;
  else
    Mode = 0;
  NextIndex = std::strchr(f, 't') ? RandomInt() % MemberCount() : 0;
}

void SoundBank::Play(int loops) {
  if (Members.empty()) return;
  const int n = MemberCount();
  switch (Mode) {
    case 0:
      // A member whose sound is gone leaves LastPlayed null, so IsPlaying reports false and
      // nothing plays.
      LastPlayed = Members[static_cast<size_t>(RandomInt() % n)];
      if (LastPlayed) LastPlayed->Play(loops);
      break;
    case 1: {
      // With 3 members, successive plays use 0, 1, 2, 0, and so on.
      if (NextIndex < 0 || NextIndex >= n) NextIndex = 0;
      LastPlayed = Members[static_cast<size_t>(NextIndex)];
      NextIndex = (NextIndex + 1) % n;
      if (LastPlayed) LastPlayed->Play(loops);
      break;
    }
    case 2: {
      // A member's start handler may change the set; walk a copy.
      const std::vector<Weak<Sound>> members(Members);
      for (const auto& m : members) {
        if (!m) continue;
        LastPlayed = m;
        m->Play(loops);
      }
      break;
    }
    default:
      // Mode is a public field, and any value other than 0, 1 or 2 ends the program.
      FatalError(1, "\nddSndBank: bad flag %d", Mode);
  }
}

bool SoundBank::IsPlaying() {
  return LastPlayed && LastPlayed->IsPlaying();
}

// ---- AnimationSoundBank
// --------------------------------------------------------------------------

void RetireSound::operator()(Sound* s) const {
  if (!s) return;
  // Leaving the scene first means no later UpdateSounds walk reaches the sound, whichever way it
  // is then ended.
  if (gScene) gScene->RemoveSound(s);
  if (s->IsAlive())
    RetireObject(s);
  else
    delete s;  // never handed to the object model's graveyard
}

AnimationSoundBank::~AnimationSoundBank() {
  Wavs.clear();
  // LastBinding points into Table, so it is cleared before the bindings are freed.
  LastBinding = nullptr;
  Table.clear();
  Sets.clear();
}

void AnimationSoundBank::Clear() {
  LastBinding = nullptr;
  // The table keeps the shape Bind gave it, so a reload binds against the same animation.
  for (auto& row : Table)
    for (auto& entry : row) entry.reset();
  Wavs.clear();
  Sets.clear();
}

void AnimationSoundBank::Bind(AnimFrameCounts* anim) {
  Anim = anim;
  if (!anim) {
    // A null animation gives an empty table, on which every OnFrame finds nothing.
    Bind(0, {});
    return;
  }
  Bind(anim->NofActions(), [anim](int action) { return anim->FrameCount(action); });
}

void AnimationSoundBank::Bind(int actions, const std::function<int(int)>& framesOf) {
  LastBinding = nullptr;
  Table.clear();
  // Negative action or frame counts become 0.
  Table.resize(static_cast<size_t>(std::max(actions, 0)));
  for (int a = 0; a < ActionCount(); ++a)
    Table[static_cast<size_t>(a)].resize(
        static_cast<size_t>(std::max(framesOf ? framesOf(a) : 0, 0)));
}

SndBinding* AnimationSoundBank::BindingAt(int action, int frame) const {
  if (action < 0 || action >= ActionCount()) return nullptr;
  const auto& row = Table[static_cast<size_t>(action)];
  if (frame < 0 || frame >= static_cast<int>(row.size())) return nullptr;
  return row[static_cast<size_t>(frame)].get();
}

void AnimationSoundBank::OnFrame(int action, int frame) {
  SndBinding* b = BindingAt(action, frame);
  if (!b || !b->Target) return;
  LastBinding = b;
  // Restart 1 restarts the sample even while it plays; 0 only starts a sound that is silent.
  if (b->Restart)
    b->Target->Play(0);
  else
    b->Target->PlayIf();
}

bool AnimationSoundBank::LoadFile(const char* path) {
  Document doc;
  if (!path || !doc.Load(path)) {
    Warn("cannot read sound bank %s", path ? path : "(null)");
    return false;
  }
  return LoadDocument(doc, path);
}

bool AnimationSoundBank::LoadDocument(Document& doc, const char* what) {
  // Cleared first, so a document without wavs leaves the bank empty.
  Clear();
  Document* wavs = FindElement(doc, "wav");
  if (!wavs) {
    EngineMessage("\n no wavs to load ");
    return false;
  }
  int bad = 0;

  // Every child is a wav, even one that does not scan: the numbers of the later wavs, which
  // sets and bindings refer to, stay those of the document order.
  for (int i = 0; i < wavs->OwnChildCount(); ++i) {
    const char* p = ValueOf(wavs->ChildAt(i));
    int unused = 0;
    std::string file;
    // Held by its deleter from creation, and added to the scene even when its file failed to load.
    std::unique_ptr<Sound, RetireSound> wav(new Sound());
    if (ScanInt(p, &unused) && ScanWord(p, &file))
      wav->Load(file.c_str());
    else
      ++bad;
    if (gScene) gScene->AddSound(wav.get());
    Wavs.push_back(std::move(wav));
  }

  if (Document* sets = FindElement(doc, "set")) {
    for (int i = 0; i < sets->OwnChildCount(); ++i) {
      const Document* entry = sets->ChildAt(i);
      const char* p = ValueOf(entry);
      int unused = 0;
      std::string flags;
      // A set whose header does not scan is still kept so the later sets keep their numbers. Its
      // flags stay empty, which means random mode.
      if (!ScanInt(p, &unused) || !ScanWord(p, &flags)) ++bad;
      std::unique_ptr<SoundBank, RetireSound> set(new SoundBank());
      for (int m = 0; m < entry->OwnChildCount(); ++m) {
        const char* q = ValueOf(entry->ChildAt(m));
        int wav = 0;
        if (!ScanInt(q, &wav))
          ++bad;
        else if (wav >= 0 && wav < WavCount())
          set->Add(Wavs[static_cast<size_t>(wav)].get());
      }
      // After the members, so that the file's flag word takes effect.
      set->SetMode(flags.c_str());
      Sets.push_back(std::move(set));
    }
  }

  if (Document* anima = FindElement(doc, "anima")) {
    for (int i = 0; i < anima->OwnChildCount(); ++i) {
      const char* p = ValueOf(anima->ChildAt(i));
      int action = 0, frame = 0;
      std::string flags, target;
      if (!ScanInt(p, &action) || !ScanInt(p, &frame) || !ScanWord(p, &flags) ||
          !ScanWord(p, &target)) {
        ++bad;
        continue;
      }
      const int n = LeadingInt(target);
      Sound* sound = nullptr;
      // For example, target "2s" names set 2, and "2" names wav 2.
      if (target.find('s') != std::string::npos) {
        if (n >= 0 && n < SetCount()) sound = Sets[static_cast<size_t>(n)].get();
      } else if (n >= 0 && n < WavCount()) {
        sound = Wavs[static_cast<size_t>(n)].get();
      }
      // Lines outside the animation or the lists are ignored.
      if (!sound || action < 0 || action >= ActionCount()) continue;
      auto& row = Table[static_cast<size_t>(action)];
      if (frame < 0 || frame >= static_cast<int>(row.size())) continue;
      auto binding = std::make_unique<SndBinding>();
      binding->Target = sound;
      binding->Restart = flags.find('c') != std::string::npos ? 1 : 0;
      binding->StopFlag = flags.find('s') != std::string::npos ? 1 : 0;
      // A later line for the same frame replaces the earlier binding.
      row[static_cast<size_t>(frame)] = std::move(binding);
    }
  }

  // Bad lines only warn: the bank still loads what it understood.
  if (bad > 0) Warn("sound bank %s: %d lines not understood", what ? what : "", bad);
  return true;
}

}  // namespace adv
