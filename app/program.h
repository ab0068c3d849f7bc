// Program: the sequence of games and tools one run plays. "activegame" names the first; the
// script's games name each other with "play"; a tool (the game chooser) may name the next.
// It is a state machine that a host drives one frame at a time: the desktop and a replay call
// Run, which paces the frames; a browser calls Step from its frame callback.
#pragma once

#include <memory>

#include "core/string.h"
#include "loop/frame_input.h"

namespace adv {

class Game;
class Interpreter;
class ScriptObject;

// What "activegame" holds: the next game or tool to run, "exit" once the sequence is over.
extern String ActiveGame;

class Program {
 public:
  Program();
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // One frame: begins what comes next when nothing runs (loading a script, running "init"),
  // steps the running game once and ends it when it stopped ("exit"). False once the sequence
  // has reached "exit"; nothing ran in that call.
  bool Step(FrameHost& host);
  // Plays the whole sequence, pacing the frames as the host asks.
  void Run(FrameHost& host);
  // The game or tool running now; null between two.
  Game* Running() const { return Current; }

 private:
  // Begins the next game; false when the sequence is over.
  bool BeginNext(FrameHost& host);
  void EndCurrent(FrameHost& host);

  std::unique_ptr<Interpreter> Script;  // while the script's games run
  std::unique_ptr<Game> Tool;           // a built-in tool while it runs
  Game* Current = nullptr;
  ScriptObject* CurrentObject = nullptr;  // the script game's object (owned by the script)
};

}  // namespace adv
