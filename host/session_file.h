// A recorded play session: a header saying what was played, then one record per game start,
// frame and game end, each with the engine clock of that moment and, for a frame, the input
// events it read. The file is line text, written and flushed a line at a time, so a session cut
// short by a crash replays up to its last whole line.
//
//   advengine-session 1
//   engine advengine 0.1
//   game demo
//   scripts 5c1f0a93d2e87b41        (FNV-1a 64 of the script files, names and contents)
//   seed 1718000000
//   screen 800 600 32 0             (width, height, bits per pixel, fullscreen)
//   start 812                       (the clock while the program loads)
//   b 840                           (a game begins: "init" runs at this clock)
//   f 873 m 400 300 p 1 400 300 r 1 400 300 k 97 0 97 K 97 0 0 q o 4
//   c 120 a03f... 99e1...           (expected screen and state hash after frame 120)
//   s 9177                          (the host ended the session here: the monkey's last frame)
//   e 9210                          (the game ends: "exit" runs at this clock)
//
// Frame tokens: "m X Y" the pointer position the frame asked for, "p"/"r" BUTTON X Y a button
// press/release, "k"/"K" SYM MOD UNICODE a key press/release, "q" closing the window, "o TYPE"
// any other event (read and ignored by the frame, but it still takes its place in the queue).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace adv {

constexpr int kSessionFormat = 1;

struct SessionHeader {
  int Format = kSessionFormat;
  std::string Engine;
  std::string Game;
  std::string ScriptHash;
  uint32_t Seed = 0;
  int Width = 0, Height = 0, Bpp = 0, Fullscreen = 0;
  uint32_t StartClock = 0;
};

struct SessionRecord {
  enum Kind { kBegin, kFrame, kEnd, kStop };
  Kind Type = kFrame;
  uint32_t Clock = 0;
  bool HasMouse = false;
  int MouseX = 0, MouseY = 0;
  std::vector<SDL_Event> Events;
};

struct SessionCheck {
  std::string Screen, State;
};

struct Session {
  SessionHeader Header;
  std::vector<SessionRecord> Records;
  std::map<long, SessionCheck> Checks;  // by frame number, from 1
};

// Parses a whole recording. False with one message line in `error` (without the file's name)
// when the text is not a session or is damaged; a last line without its end of line (a session
// cut short) is dropped.
bool ReadSession(const char* data, size_t size, Session& out, std::string& error);
// The same for a file; the message names the file.
bool ReadSessionFile(const char* path, Session& out, std::string& error);

// The text of one frame record (without the end of line).
std::string FrameLine(const SessionRecord& record);

// Writes a recording a line at a time, each flushed at once.
class SessionWriter {
 public:
  SessionWriter() = default;
  ~SessionWriter();
  SessionWriter(const SessionWriter&) = delete;
  SessionWriter& operator=(const SessionWriter&) = delete;

  bool Create(const char* path);
  void WriteHeader(const SessionHeader& header);
  void WriteLine(const std::string& line);
  bool IsOpen() const { return File != nullptr; }

 private:
  FILE* File = nullptr;
};

// FNV-1a 64 of the regular files in `folder` (names and contents, in name order), as 16 hex
// digits.
std::string HashFolder(const char* folder);
// 16 hex digits.
std::string HexHash(uint64_t hash);
uint64_t Fnv1a(const void* data, size_t size, uint64_t hash = 0xCBF29CE484222325ULL);

}  // namespace adv
