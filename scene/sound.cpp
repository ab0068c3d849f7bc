#include "scene/sound.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include "core/files.h"
#include "core/log.h"
#include "platform/sound_check.h"
#include "scene/scene.h"

namespace adv {

int gSoundVolume = 100;

std::atomic<Sound*> gChannelTable[kChannelTableSize];
bool gChannelHookSet = false;

namespace {

// The channel-finished hook. SDL_mixer calls it with the audio lock held (see the header), so
// it must not lock, and it touches nothing but the marks.
void ChannelDone(int channel) {
  if (channel < 0 || channel >= kChannelTableSize) return;
  Sound* s = gChannelTable[channel].load();
  // An entry whose sound has moved on (or never took the channel) is left alone. An endless
  // loop only ends by Stop, which sets Loops first.
  if (!s || s->Channel.load() != channel || s->Loops.load() == -1) return;
  gChannelTable[channel] = nullptr;
  s->Channel = -1;
  s->FinishPending = 1;
  s->Playing = 0;
}

void InstallChannelHook() {
  if (gChannelHookSet) return;
  Mix_ChannelFinished(ChannelDone);
  gChannelHookSet = true;
}

// After Mix_CloseAudio the mixer's channel array is gone while its channel count is not, so
// channel calls would read freed memory. A sound outliving the device only tidies its marks.
bool AudioOpen() {
  return Mix_QuerySpec(nullptr, nullptr, nullptr) != 0;
}

void LoopCallback(void*, void* userData) {
  // A sound's UserData is the sound itself.
  if (userData) static_cast<Sound*>(static_cast<Signal*>(userData))->Play(0);
}

}  // namespace

void ClearChannelTable() {
  AudioLock lock;
  for (auto& entry : gChannelTable) entry = nullptr;
}

Sound::~Sound() {
  FreeChunk();
  {
    // An entry the hook refused (an endless loop halted by someone else) must not outlive us.
    AudioLock lock;
    for (auto& entry : gChannelTable)
      if (entry.load() == this) entry = nullptr;
  }
  if (gScene) gScene->RemoveSound(this);
}

void Sound::OnRetire() {
  if (gScene) gScene->RemoveSound(this);
}

void Sound::Pause() {
  Signal::Pause();
  AudioLock lock;
  const int ch = Channel;
  if (Playing && ch >= 0 && AudioOpen()) Mix_Pause(ch);
}

void Sound::Resume() {
  Signal::Resume();
  AudioLock lock;
  const int ch = Channel;
  if (Playing && ch >= 0 && AudioOpen()) Mix_Resume(ch);
}

void Sound::Load(const char* path) {
  // The path may be our own FileName (a deferred load from Play).
  const std::string file = path ? path : "";
  FileName = file.c_str();
  FreeChunk();
  if (LoadNow == 0) return;
  // The sample is decoded from the checked bytes, so the mixer sees exactly what was checked.
  size_t size = 0;
  LoadResult read = LoadResult::Missing;
  std::unique_ptr<char[]> bytes = ReadWholeFile(file.c_str(), &size, FileKind::Sound, &read);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.get());
  if (!bytes) {
    // A refused file (not a regular file, too large) has had its warning from the reader.
    if (read == LoadResult::Missing)
      Warn("failed to load sound %s: cannot open the file", file.c_str());
    InstallChannelHook();
    SetVol(Volume);
    return;
  }
  const char* why = CheckSoundData(data, size);
  if (!why && size > static_cast<size_t>(INT_MAX)) why = "file too large";
  if (!why) {
    Chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1);
    if (!Chunk) why = Mix_GetError();
  }
  if (why) Warn("failed to load sound %s: %s", file.c_str(), why);
  InstallChannelHook();
  SetVol(Volume);
}

void Sound::Play(int loops) {
  if (LoadNow == 0) {
    LoadNow = true;
    const String name(FileName);
    Load(name.CStr());
    LoadNow = false;
  }
  // A restart: the interrupted playback ends without a finish of its own, and the sample is
  // kept even with FreeOnStop (a plain Stop(0) would free it and the restart would be silent).
  if (Playing && Channel != -1) EndPlayback(kKeepPending);
  if (!Chunk || !AudioOpen()) return;
  ApplyVolume();
  int ch;
  {
    AudioLock lock;
    ch = Mix_PlayChannelTimed(-1, Chunk, loops, -1);
    if (ch >= kChannelTableSize) {
      // More channels than the table tracks: a playback nobody could stop or finish.
      Mix_HaltChannel(ch);
      ch = -1;
    }
    if (ch >= 0) {
      Loops = loops;
      Channel = ch;
      Playing = 1;
      gChannelTable[ch] = this;
    }
  }
  if (ch >= 0) OnStart();
}

void Sound::PlayIf() {
  if (!IsPlaying()) Play(0);
}

void Sound::EndPlayback(int pending) {
  AudioLock lock;
  const int before = FinishPending;
  const int ch = Channel;
  if (ch != -1) {
    // The hook runs inside the halt, on this thread, under the lock we already hold.
    if (AudioOpen()) Mix_HaltChannel(ch);
    if (Channel != -1) {
      if (ch >= 0 && ch < kChannelTableSize && gChannelTable[ch].load() == this)
        gChannelTable[ch] = nullptr;
      Channel = -1;
    }
  }
  Playing = 0;
  FinishPending = pending == kKeepPending ? before : pending;
}

void Sound::Stop(int notify) {
  bool wasPlaying;
  {
    AudioLock lock;
    Loops = 1;  // so that the hook accepts the halt even of an endless loop
    wasPlaying = Playing != 0;
    if (wasPlaying)
      EndPlayback(notify);
    else if (notify == 0)
      FinishPending = 0;
  }
  if (wasPlaying && FreeOnStop) FreeChunk();
}

int Sound::MixerVolume(int percent) {
  // The global volume scales every sound; a negative one is silence, not a sign flip.
  const double global = std::max(gSoundVolume, 0) / 100.0;
  double v = percent * global / 100.0 * 128 + 0.5;
  v = std::clamp(v, -1.0, 128.0);  // the mixer ignores negative volumes
  return static_cast<int>(v);
}

void Sound::ApplyVolume() {
  if (Chunk) Mix_VolumeChunk(Chunk, MixerVolume(Volume));
}

void Sound::SetVol(int percent) {
  Volume = percent;
  ApplyVolume();
}

bool Sound::IsPlaying() {
  return Playing;
}

void Sound::Loop() {
  SetFinishCallback(LoopCallback);
}

void Sound::FreeChunk() {
  if (!Chunk) return;
  if (Playing) Stop(0);  // with FreeOnStop this frees the chunk itself
  if (Chunk) {
    Mix_FreeChunk(Chunk);
    Chunk = nullptr;
  }
}

void Sound::Finish() {
  if (FreeOnStop) FreeChunk();
  OnFinish();
}

void Sound::SetLoadMode(int loadNow, int freeOnStop) {
  LoadNow = loadNow;
  FreeOnStop = freeOnStop;
}

}  // namespace adv
