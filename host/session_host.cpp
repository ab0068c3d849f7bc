/*
 * Runs a game in record, replay or monkey mode. Start makes this host the engine's clock, key
 * state and frame host. The loop then calls BeginGame, StepGame and EndGame, and each step gets a
 * FrameInput: RecordingInput wraps SDL input or MonkeyInput and writes the frame line, while
 * ReplayInput hands out one recorded record. Now is the clock the engine sees: in replay it comes
 * from the records, in monkey mode it moves forward by kFrameMs each frame, and otherwise it
 * follows SDL_GetTicks. After each frame Checkpoint compares or records the screen and state
 * hashes, and Finish reports recorded frames that were never replayed and writes the summary.
 */
#include "host/session_host.h"

#include <SDL_image.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/log.h"
#include "host/state_hash.h"
#include "loop/checks.h"
#include "loop/game.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/png_writer.h"
#include "platform/video.h"

namespace adv {

namespace {
// The host whose Now SessionTicks returns. It is set in Start and cleared in the destructor; while
// none is set, the engine clock reads 0.
SessionHost* gClockOwner = nullptr;

Uint32 SessionTicks() {
  return gClockOwner ? gClockOwner->Clock() : 0;
}
// Nothing inside a step sleeps; the host paces the frames.
void SessionDelay(Uint32) {}
}  // namespace

// Hands the step the events of another input (SDL's or the monkey's) and writes what it
// handed as the frame's record, flushed as soon as the frame ends, or at once when the window
// is closed (the process ends right after).
class SessionHost::RecordingInput final : public FrameInput {
 public:
  // The clock is stamped at construction, so StepGame must set Now before it builds the input.
  RecordingInput(SessionHost& host, FrameInput& source) : Host(host), Source(source) {
    Record.Type = SessionRecord::kFrame;
    Record.Clock = host.Now;
  }
  // The record is written when the input leaves StepGame's scope, even for a frame that polled
  // nothing.
  ~RecordingInput() override { Write(); }
  bool PollEvent(SDL_Event& event) override {
    if (!Source.PollEvent(event)) return false;
    Record.Events.push_back(event);
    // Key state changes before PollEvent returns, so the step already sees the key held when it
    // reads the key state.
    Host.TakeKey(event);
    // Written guards against a second line, so the destructor does not write this frame again.
    if (event.type == SDL_QUIT) Write();
    return true;
  }
  // HasMouse is set only when the step asks for the pointer, and the replay hands back the same
  // coordinates for that frame.
  void MouseState(int& x, int& y) override {
    Source.MouseState(x, y);
    Record.HasMouse = true;
    Record.MouseX = x;
    Record.MouseY = y;
  }

 private:
  void Write() {
    if (Written) return;
    Written = true;
    Host.Writer.WriteLine(FrameLine(Record));
  }
  SessionHost& Host;
  FrameInput& Source;
  SessionRecord Record;
  bool Written = false;
};

class SessionHost::ReplayInput final : public FrameInput {
 public:
  // Record refers to an element of Replayed.Records; the input lives only within one StepGame
  // call.
  ReplayInput(SessionHost& host, const SessionRecord& record) : Host(host), Record(record) {}
  bool PollEvent(SDL_Event& event) override {
    if (Index >= Record.Events.size()) return false;
    event = Record.Events[Index++];
    Host.TakeKey(event);
    if (event.type == SDL_QUIT) {
      // The recorded window was closed here: the process ends as it did then, after the
      // replay's report.
      Host.WriteSummary();
      // With no failed checks, the quit event is still handed to the step, and the step ends the
      // process as the recorded run did.
      if (ChecksFailed() > 0) EngineExit(1);
    }
    return true;
  }
  void MouseState(int& x, int& y) override {
    // A frame that did not ask then gets the pointer where it is.
    x = Record.HasMouse ? Record.MouseX : gMouseX;
    y = Record.HasMouse ? Record.MouseY : gMouseY;
  }

 private:
  SessionHost& Host;
  const SessionRecord& Record;
  size_t Index = 0;
};

// Random clicks, moves and keys from a generator of its own (the game's draws stay the
// game's). The window is never closed and Alt+F4 never pressed.
class SessionHost::MonkeyInput final : public FrameInput {
 public:
  // State refers to the host's MonkeyState, so the random sequence continues across games.
  explicit MonkeyInput(uint64_t& state) : State(state) {}
  bool PollEvent(SDL_Event& event) override {
    // Planning happens at the first poll of a frame, so the generator moves forward only in frames
    // that poll.
    if (!Planned) {
      Planned = true;
      Plan();
    }
    if (Pending.empty()) return false;
    event = Pending.front();
    Pending.erase(Pending.begin());
    return true;
  }
  void MouseState(int& x, int& y) override {
    x = X;
    y = Y;
  }
  void NextFrame() {
    Planned = false;
    Pending.clear();
  }

 private:
  // A shift-xor step, then a multiply, then the upper bits taken modulo n. n must be above zero,
  // and the state must not be zero, because a zero state stays zero.
  uint32_t Draw(uint32_t n) {
    State ^= State >> 12;
    State ^= State << 25;
    State ^= State >> 27;
    return static_cast<uint32_t>((State * 0x2545F4914F6CDD1DULL) >> 33) % n;
  }
  // In about 1 frame of 4 the pointer moves to a random point. A held button is released in the
  // frame after it was pressed, at the current pointer position. Otherwise about 1 frame in 10
  // presses a button, and a quarter of those presses are right clicks. About 1 frame in 20 presses
  // a key and releases it in the same frame.
  void Plan() {
    const int w = gScreenWidth > 0 ? gScreenWidth : 800;
    const int h = gScreenHeight > 0 ? gScreenHeight : 600;
    if (Draw(4) == 0) {
      X = static_cast<int>(Draw(static_cast<uint32_t>(w)));
      Y = static_cast<int>(Draw(static_cast<uint32_t>(h)));
    }
    SDL_Event e;
    if (ButtonHeld) {
      std::memset(&e, 0, sizeof e);
      e.type = SDL_MOUSEBUTTONUP;
      e.button.type = SDL_MOUSEBUTTONUP;
      e.button.button = ButtonHeld;
      e.button.state = SDL_RELEASED;
      e.button.x = static_cast<Uint16>(X);
      e.button.y = static_cast<Uint16>(Y);
      Pending.push_back(e);
      ButtonHeld = 0;
    } else if (Draw(10) == 0) {
      ButtonHeld = Draw(4) == 0 ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
      std::memset(&e, 0, sizeof e);
      // button.type shares its storage with SDL_Event's type, so setting it also sets the event
      // type.
      e.button.type = SDL_MOUSEBUTTONDOWN;
      e.button.button = ButtonHeld;
      e.button.state = SDL_PRESSED;
      e.button.x = static_cast<Uint16>(X);
      e.button.y = static_cast<Uint16>(Y);
      Pending.push_back(e);
    }
    if (Draw(20) == 0) {
      static const SDLKey kKeys[] = {SDLK_RETURN, SDLK_ESCAPE, SDLK_SPACE, SDLK_BACKSPACE,
                                     SDLK_UP,     SDLK_DOWN,   SDLK_LEFT,  SDLK_RIGHT,
                                     SDLK_a,      SDLK_p,      SDLK_1,     SDLK_F1};
      const SDLKey sym = kKeys[Draw(sizeof kKeys / sizeof kKeys[0])];
      std::memset(&e, 0, sizeof e);
      e.key.type = SDL_KEYDOWN;
      e.key.state = SDL_PRESSED;
      e.key.keysym.sym = sym;
      // Only symbols below 128 carry a unicode value; arrows and F1 get 0.
      e.key.keysym.unicode = sym < 128 ? static_cast<Uint16>(sym) : 0;
      Pending.push_back(e);
      e.key.type = SDL_KEYUP;
      e.key.state = SDL_RELEASED;
      e.key.keysym.unicode = 0;
      Pending.push_back(e);
    }
  }

  uint64_t& State;
  std::vector<SDL_Event> Pending;
  bool Planned = false;
  int X = 0, Y = 0;
  Uint8 ButtonHeld = 0;
};

// The seed is mixed into a fixed constant, and a zero result becomes 1, because the generator
// cannot leave a zero state.
SessionHost::SessionHost(SessionSettings settings) : Settings(std::move(settings)) {
  MonkeyState = 0x9E3779B97F4A7C15ULL ^ (static_cast<uint64_t>(Settings.MonkeySeed) << 17) ^
                Settings.MonkeySeed;
  if (!MonkeyState) MonkeyState = 1;
}

SessionHost::~SessionHost() {
  // Only the hooks that this host installed are removed, so a newer host that took over keeps its
  // own.
  if (CurrentFrameHost() == this) SetFrameHost(nullptr);
  if (gClockOwner == this) {
    gClockOwner = nullptr;
    SetEngineClock(nullptr, nullptr);
    SetKeyStateOverride(nullptr);
    gKeyState = nullptr;
  }
}

// PictureBase is the recording's absolute path without its extension: "runs/a.session" gives
// "<start dir>/runs/a". A recording run with no file name opens no writer, and each write then
// does nothing.
bool SessionHost::Open(std::string& error) {
  if (!Settings.File.empty()) {
    // The pictures of checkpoints lie beside the recording, whose name is relative to where the
    // program started (it changes into the game folder afterwards).
    std::error_code ignored;
    std::filesystem::path base = std::filesystem::absolute(Settings.File, ignored);
    PictureBase = (base.parent_path() / base.stem()).string();
  }
  if (Settings.Mode == SessionMode::kReplay)
    return ReadSessionFile(Settings.File.c_str(), Replayed, error);
  if (Settings.File.empty()) return true;
  if (!Writer.Create(Settings.File.c_str())) {
    error = Settings.File + ": cannot write: " + std::strerror(errno);
    return false;
  }
  return true;
}

// Must come after Open and before BeginGame. A replay starts from the recorded StartClock; the
// other modes take real ticks and write them into the header.
void SessionHost::Start(SessionHeader header) {
  if (Settings.Mode == SessionMode::kReplay) {
    Now = Replayed.Header.StartClock;
  } else {
    Now = SDL_GetTicks();
    header.StartClock = Now;
    Writer.WriteHeader(header);
  }
  gClockOwner = this;
  SetEngineClock(SessionTicks, SessionDelay);
  SetKeyStateOverride(Keys);
  gKeyState = Keys;
  SetFrameHost(this);
  if (Settings.Mode == SessionMode::kReplay) SetAssertionMode(AssertionMode::kCount);
}

void SessionHost::TakeKey(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return;
  const int sym = event.key.keysym.sym;
  // Symbols outside [0, SDLK_LAST) are ignored, because they would fall outside Keys.
  if (sym >= 0 && sym < SDLK_LAST) Keys[sym] = event.type == SDL_KEYDOWN ? 1 : 0;
}

// Takes the next record only if it has the expected kind. Running off the end only warns, while a
// record of another kind fails a check; either way Finished is set and null is returned. For
// example, expecting a frame where the recording has kEnd reports "a frame where the recording has
// a game ends".
const SessionRecord* SessionHost::NextRecord(SessionRecord::Kind kind, long frame) {
  if (Finished) return nullptr;
  if (Next >= Replayed.Records.size()) {
    // A recording cut short (or a game that runs on): the replay ends where the file does.
    Warn("the recording ends after frame %ld", frame);
    Finished = true;
    return nullptr;
  }
  const SessionRecord& r = Replayed.Records[Next];
  if (r.Type != kind) {
    static const char* const kWhat[] = {"a game begins", "a frame", "a game ends",
                                        "the session ends"};
    ReportCheck(false, "frame " + std::to_string(frame) + ": failed: the replay diverges (" +
                           kWhat[kind] + " where the recording has " + kWhat[r.Type] + ")");
    Finished = true;
    return nullptr;
  }
  ++Next;
  return &r;
}

void SessionHost::BeginGame(Game& game) {
  const bool replay = Settings.Mode == SessionMode::kReplay;
  if (Finished) {
    // The session is over: the game neither begins nor runs, and nothing follows it.
    game.SetNextGame("exit");
    return;
  }
  if (replay) {
    // When no begin record comes back, the game still begins with Now unchanged, and Finished
    // stops it at its first step.
    if (const SessionRecord* r = NextRecord(SessionRecord::kBegin, Frames)) Now = r->Clock;
  } else {
    Now = SDL_GetTicks();
    Writer.WriteLine("b " + std::to_string(Now));
  }
  Began = true;
  game.Begin();
  // The monkey is made only once, so later games keep its planning state and held button.
  if (Settings.Mode == SessionMode::kMonkey && !Monkey)
    Monkey = std::make_unique<MonkeyInput>(MonkeyState);
}

void SessionHost::StepGame(Game& game) {
  const bool replay = Settings.Mode == SessionMode::kReplay;
  // A stop record is taken before the frame would run, so the replay ends at the same frame the
  // recorded session did.
  if (replay && !Finished && Next < Replayed.Records.size() &&
      Replayed.Records[Next].Type == SessionRecord::kStop) {
    ++Next;
    Finished = true;
  }
  if (Finished) {
    // Record and monkey runs write the stop line with the clock of the last frame.
    if (!replay) Writer.WriteLine("s " + std::to_string(Now));
    game.SetNextGame("exit");
    game.Stop();
    return;
  }
  if (replay) {
    const SessionRecord* r = NextRecord(SessionRecord::kFrame, Frames);
    if (!r) {
      game.SetNextGame("exit");
      game.Stop();
      return;
    }
    Now = r->Clock;
    ReplayInput input(*this, *r);
    game.Step(input);
  } else {
    // The monkey clock moves forward exactly kFrameMs per frame, so a monkey run does not depend
    // on how fast the machine is.
    Now = Settings.Mode == SessionMode::kMonkey ? Now + kFrameMs : SDL_GetTicks();
    if (Monkey) static_cast<MonkeyInput&>(*Monkey).NextFrame();
    SdlFrameInput desktop;
    RecordingInput input(*this, Monkey ? *Monkey : static_cast<FrameInput&>(desktop));
    game.Step(input);
  }
  // Frames is counted after the step, so the first frame is 1, which matches Checks being keyed
  // from 1.
  ++Frames;
  Checkpoint(game);
  // Finished makes the next StepGame write the stop line and stop the game.
  if (Settings.Mode == SessionMode::kMonkey && Frames >= Settings.MonkeyFrames) Finished = true;
}

uint32_t SessionHost::FrameStart() {
  return SDL_GetTicks();
}

void SessionHost::Pace(uint32_t started) {
  if (Settings.Fast) return;
  // Waits out whatever is left of kFrameMs; a frame that took longer does not wait at all.
  const int wait = kFrameMs - static_cast<int>(SDL_GetTicks() - started);
  if (wait > 0) SDL_Delay(static_cast<Uint32>(wait));
}

const char* SessionHost::EndGame(Game& game) {
  if (!Began) return game.NextGame.CStr();  // refused at its beginning: no "exit" either
  Began = false;
  if (Settings.Mode == SessionMode::kReplay) {
    // An end record is taken only when it is the next record. If the replay already finished,
    // nothing is reported, because that divergence was reported when it happened.
    if (Next < Replayed.Records.size() && Replayed.Records[Next].Type == SessionRecord::kEnd)
      Now = Replayed.Records[Next++].Clock;
    else if (!Finished)
      NextRecord(SessionRecord::kEnd, Frames);  // reports the divergence
  } else {
    // The monkey end clock is one after the last frame, so it never equals that frame's clock.
    Now = Settings.Mode == SessionMode::kMonkey ? Now + 1 : SDL_GetTicks();
    Writer.WriteLine("e " + std::to_string(Now));
  }
  return game.End();
}

namespace {

// Where `replayed` differs from `recorded`: differing pixels bright red, the others the
// recorded picture darkened to grey, so the place of a change shows at a glance. Null when the
// sizes differ.
SDL_Surface* DifferencePicture(SDL_Surface* recorded, SDL_Surface* replayed, long& differing) {
  // Both pictures are made 32-bit ARGB without alpha and compared on their low 24 bits. out starts
  // as a copy of a only to take its size and format. grey is a third of the mean: white gives
  // 765/9 = 85. The caller frees the result.
  differing = 0;
  SDL_Surface* a = ToArgb32(recorded, AlphaChannel::kDrop);
  SDL_Surface* b = ToArgb32(replayed, AlphaChannel::kDrop);
  SDL_Surface* out = nullptr;
  if (a && b && a->w == b->w && a->h == b->h) {
    out = ToArgb32(a, AlphaChannel::kDrop);
    for (int y = 0; y < a->h; ++y) {
      const auto* ra =
          reinterpret_cast<const Uint32*>(static_cast<Uint8*>(a->pixels) + y * a->pitch);
      const auto* rb =
          reinterpret_cast<const Uint32*>(static_cast<Uint8*>(b->pixels) + y * b->pitch);
      auto* ro = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
      for (int x = 0; x < a->w; ++x) {
        if ((ra[x] & 0xFFFFFF) != (rb[x] & 0xFFFFFF)) {
          ro[x] = 0x00FF0000;
          ++differing;
        } else {
          const Uint32 p = ra[x];
          const Uint32 grey = (((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255)) / 9;
          ro[x] = grey << 16 | grey << 8 | grey;
        }
      }
    }
  }
  if (a) SDL_FreeSurface(a);
  if (b) SDL_FreeSurface(b);
  return out;
}

CheckpointHook gCheckpointHook = nullptr;

}  // namespace

void SetCheckpointHook(CheckpointHook hook) {
  gCheckpointHook = hook;
}

// Base "/x/a", frame 120 and suffix "-replayed" give "/x/a-120-replayed.png".
std::string SessionHost::PictureName(long frame, const char* suffix) const {
  return PictureBase + "-" + std::to_string(frame) + suffix + ".png";
}

// Returns text pieces, each starting with "; ", that go after the failed check's message. It
// returns an empty text when there is no picture base or no screen.
std::string SessionHost::ShowScreenDifference(long frame) {
  if (PictureBase.empty() || !gScreen) return "";
  std::string shown;
  const std::string replayed = PictureName(frame, "-replayed");
  if (WritePng(gScreen, replayed)) shown += "; replayed screen " + replayed;
  const std::string recordedName = PictureName(frame, "");
  SDL_Surface* recorded = IMG_Load(recordedName.c_str());
  if (!recorded) return shown + "; no recorded screen " + recordedName;
  long differing = 0;
  SDL_Surface* difference = DifferencePicture(recorded, gScreen, differing);
  SDL_FreeSurface(recorded);
  if (!difference) return shown + "; the recorded screen " + recordedName + " has another size";
  const std::string name = PictureName(frame, "-difference");
  if (WritePng(difference, name))
    shown += "; " + std::to_string(differing) + " pixels differ, shown in " + name;
  SDL_FreeSurface(difference);
  return shown;
}

void SessionHost::Checkpoint(Game& game) {
  const bool replay = Settings.Mode == SessionMode::kReplay;
  // Only a replay looks up recorded checks. Frames asked for in the settings are hashed in every
  // mode; in a replay without a recorded check they are only printed.
  auto recorded = replay ? Replayed.Checks.find(Frames) : Replayed.Checks.end();
  const bool asked = Settings.CheckFrames.count(Frames) != 0;
  if (!asked && recorded == Replayed.Checks.end()) return;
  const std::string screen = ScreenHash(), state = StateHash();
  const std::string frame = "frame " + std::to_string(Frames) + ": ";
  if (recorded != Replayed.Checks.end()) {
    const SessionCheck& want = recorded->second;
    if (want.Screen == screen && want.State == state) {
      ReportCheck(true, frame + "passed");
    } else {
      std::string what;
      if (want.Screen != screen) what += " screen " + screen + " (recorded " + want.Screen + ")";
      if (want.State != state) what += " state " + state + " (recorded " + want.State + ")";
      // The first screen that differs gets its pictures; later ones mostly follow from it.
      if (want.Screen != screen && !ScreenDifferenceShown) {
        ScreenDifferenceShown = true;
        what += ShowScreenDifference(Frames);
      }
      ReportCheck(false, frame + "failed:" + what);
    }
  } else {
    EngineMessage("\n%sscreen %s state %s", frame.c_str(), screen.c_str(), state.c_str());
    if (!replay) {
      // Only record and monkey runs store the check, so a replay of this file compares at the same
      // frame.
      Writer.WriteLine("c " + std::to_string(Frames) + " " + screen + " " + state);
      // The screen itself, for the difference picture of a replay that comes out otherwise.
      if (!PictureBase.empty() && gScreen) WritePng(gScreen, PictureName(Frames, ""));
    }
  }
  // The hook runs only for frames that took a checkpoint, because other frames return early above.
  if (gCheckpointHook) gCheckpointHook(game, Frames);
}

void SessionHost::WriteSummary() {
  // The summary can be reached both from a replayed quit and from Finish, and it is written only
  // once.
  if (SummaryWritten) return;
  SummaryWritten = true;
  WriteCheckSummary();
}

int SessionHost::Finish(int status) {
  if (Settings.Mode == SessionMode::kReplay) {
    // Counts the frame records left over. For example, after 50 frames with 3 frame records left,
    // it reports that the recording goes on to frame 53.
    if (!Finished && Next < Replayed.Records.size()) {
      long last = Frames;
      for (size_t i = Next; i < Replayed.Records.size(); ++i)
        if (Replayed.Records[i].Type == SessionRecord::kFrame) ++last;
      if (last > Frames)
        ReportCheck(false, "frame " + std::to_string(Frames) +
                               ": failed: the replay ended; the recording goes on to frame " +
                               std::to_string(last));
    }
    WriteSummary();
    // A failed check turns a successful exit status into 1; any status that was already non-zero
    // is kept.
    if (status == 0 && ChecksFailed() > 0) status = 1;
  }
  return status;
}

}  // namespace adv
