// Dzwieki: a sound. This holds what the scene calls on it (the pending finish that the audio
// thread marks and the frame loop delivers) and the channel table the scene clears; playing
// and the script class come with the sound's own module.
#pragma once

#include <atomic>

#include "scene/sygnal.h"

class Dzwieki : public Sygnal {
 public:
  explicit Dzwieki(asmClass* cls = nullptr) : Sygnal(cls) {}
  ~Dzwieki() override;
  void OnRetire() override;

  // Delivers a finish on the main thread.
  void Finish() { OnFinish(); }

  // Marked by the channel-finished hook on the audio thread.
  std::atomic<int> FinishPending{0};
};

constexpr int kChannelTableSize = 250;
// The sound playing on each mixing channel.
extern std::atomic<Dzwieki*> ChannelTable[kChannelTableSize];
void ClearChannelTable();
