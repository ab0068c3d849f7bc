/*
 * Keeps the table of sounds per mixing channel.
 */
#include "scene/dzwieki.h"

#include "scene/scene.h"

std::atomic<Dzwieki*> ChannelTable[kChannelTableSize];

void ClearChannelTable() {
  for (auto& entry : ChannelTable) entry = nullptr;
}

Dzwieki::~Dzwieki() {
  for (auto& entry : ChannelTable) {
    Dzwieki* self = this;
    // Clears only entries still holding this sound, so a channel already given to another sound
    // keeps it.
    entry.compare_exchange_strong(self, nullptr);
  }
  if (TheScene) TheScene->RemoveSound(this);
}

void Dzwieki::OnRetire() {
  if (TheScene) TheScene->RemoveSound(this);
}
