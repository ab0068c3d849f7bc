// The hosts that drive a game's frames for a recorded session: recording a played session,
// replaying one (paced or as fast as it goes) with its checkpoints, and the monkey, which plays
// random input and records it. Each hands every step its clock, its input events, the pointer
// and the key state, so that a replay reaches the same states in the same frames.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "host/session_file.h"
#include "loop/frame_input.h"

namespace adv {

enum class SessionMode { kRecord, kReplay, kMonkey };

struct SessionSettings {
  SessionMode Mode = SessionMode::kRecord;
  std::string File;  // the recording written or read; empty: none (a monkey run)
  bool Fast = false;
  std::set<long> CheckFrames;
  long MonkeyFrames = 0;
  uint32_t MonkeySeed = 0;
};

class SessionHost final : public FrameHost {
 public:
  explicit SessionHost(SessionSettings settings);
  ~SessionHost() override;
  SessionHost(const SessionHost&) = delete;
  SessionHost& operator=(const SessionHost&) = delete;

  // Before the program changes into the game folder: reads the recording (replay) or creates
  // the file (record). False with one message line in `error`.
  bool Open(std::string& error);
  const Session& Recorded() const { return Replayed; }
  // Once the screen is up: writes the header (record), sets the clock to the session's start
  // and takes over the frames, the clock and the key state.
  void Start(SessionHeader header);
  void BeginGame(Game& game) override;
  void StepGame(Game& game) override;
  uint32_t FrameStart() override;
  void Pace(uint32_t started) override;
  const char* EndGame(Game& game) override;
  // After the last game (or a script error): a replay reports the frames it did not reach and
  // writes its summary. Returns the program's exit status.
  int Finish(int status);

  long FrameCount() const { return Frames; }
  uint32_t Clock() const { return Now; }

 private:
  class RecordingInput;
  class ReplayInput;
  class MonkeyInput;

  const SessionRecord* NextRecord(SessionRecord::Kind kind, long frame);
  void TakeKey(const SDL_Event& event);
  void Checkpoint(Game& game);
  // "<recording without extension>-<frame><suffix>.png"
  std::string PictureName(long frame, const char* suffix) const;
  // Writes the replayed screen and its difference from the recorded one; what was written,
  // for the check's line.
  std::string ShowScreenDifference(long frame);
  void WriteSummary();

  SessionSettings Settings;
  SessionWriter Writer;
  Session Replayed;
  size_t Next = 0;  // the next record of the replay
  bool Finished = false;
  bool SummaryWritten = false;
  bool ScreenDifferenceShown = false;
  std::string PictureBase;  // absolute; empty without a file
  bool Began = false;       // the current game passed BeginGame
  long Frames = 0;
  uint32_t Now = 0;
  uint64_t MonkeyState = 0;
  Uint8 Keys[SDLK_LAST] = {};
  std::unique_ptr<FrameInput> Monkey;
};

}  // namespace adv
