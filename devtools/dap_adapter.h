// The debug adapter: `advengine --debug-adapter GAME` runs the game and speaks the Debug Adapter
// Protocol over standard input and output, so that an editor debugs its scripts.
//
// Two threads share the adapter. A reader thread reads the client's requests and answers those
// that need no script state (breakpoints, threads, continue, steps, pause, terminate). The game
// runs on the program's own thread; the script machine calls the adapter through its hooks
// (script/debug_hook.h) and, when a breakpoint, a step, a pause or a script error stops it,
// waits in a loop that answers the requests reading the stopped state (stackTrace, scopes,
// variables, evaluate, setVariable), keeps the window drawn and handles its events, until the
// client resumes.
//
// The protocol owns the real standard output: the engine's messages go to the client as output
// events, and anything else written to standard output lands on standard error.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "devtools/protocol_stream.h"
#include "script/debug_hook.h"

namespace adv {

class Interpreter;
class ScriptObject;
class Var;
struct RunFrame;

class DebugAdapter final : public DebugHook {
 public:
  // Speaks over file descriptor `in` (read by the adapter's own thread) and `out`, which the
  // adapter closes when it goes.
  DebugAdapter(int in, FILE* out);
  ~DebugAdapter() override;
  DebugAdapter(const DebugAdapter&) = delete;
  DebugAdapter& operator=(const DebugAdapter&) = delete;

  // The whole of --debug-adapter before the game runs: takes over standard output, attaches to
  // the script machine and reads requests until the client has launched and finished its
  // configuration. Null when the client left before that.
  static std::unique_ptr<DebugAdapter> Attach();
  // The game ended with `status`: the exited and terminated events, then the adapter lets go
  // of the program. Returns the status to end with.
  int Finish(int status);

  // Starts the reader; true once launch and configurationDone came, false when the input ended.
  bool WaitForLaunch();

  // Handles one message from the client as the reader thread does (tests and fuzzing feed
  // messages here without the thread).
  void Receive(const Json& message);

  void BeforeInstruction(Interpreter& machine, const CodeList& code, int first, int end) override;
  void OnScriptError(Interpreter& machine) override;

 private:
  enum class Resume { kNone, kContinue, kNext, kStepIn, kStepOut };
  struct Breakpoint {
    int Id = 0;
    int Requested = 0;  // the line the client asked for
    int Line = 0;       // the line with code it stands on; 0: none (unverified)
    std::string Condition;
    std::string HitCondition;
    int Hits = 0;
  };
  // A handle the client expands (variablesReference): a scope of a frame, or an object.
  enum class RefKind { kObject, kLocals, kRegisters, kGlobals, kStack, kSpecialStack };
  struct Ref {
    RefKind Kind;
    const RunFrame* Frame;
    ScriptObject* Obj;
  };

  void ReadLoop();
  void Handle(const Json& request);
  void HandleStopped(const Json& request);
  void Respond(const Json& request, bool success, const Json& body = Json(),
               const std::string& message = "");
  void Event(const char* name, const Json& body = Json());
  void Output(const std::string& text, const char* category);
  static void Sink(const char* text);

  void SetBreakpoints(const Json& request);
  // Places each breakpoint of `source` on its line or the next one with code; with the lock.
  void Place(const std::string& source, std::vector<Breakpoint>& list);
  Json Describe(const std::string& source, const Breakpoint& b) const;
  // Learns which lines of the machine's script hold code; with the lock held.
  void LearnLines(Interpreter& machine);
  void UpdateActive();  // with the lock held

  // Waits while stopped; returns when the client resumes.
  void Stop(Interpreter& machine, const char* reason, const std::string& text,
            const std::vector<int>& hits);
  void KeepWindow();
  [[noreturn]] void EndProgram();
  bool ConditionHolds(Interpreter& machine, Breakpoint& b, std::string& problem);

  // The stopped state, on the game thread.
  Json StackTrace(const Json& args);
  Json Scopes(const Json& args, std::string& error);
  Json Variables(const Json& args, std::string& error);
  Json Evaluate(const Json& args, std::string& error);
  Json SetVariable(const Json& args, std::string& error);
  const RunFrame* FrameById(int id) const;
  int RefOf(RefKind kind, const RunFrame* frame, ScriptObject* obj);
  Json VariableOf(const std::string& name, ScriptObject* obj);
  // The object `expression` names in `frame` ("name", "object.value", "$a", "$3"), or null with
  // the reason.
  ScriptObject* Lookup(const std::string& expression, const RunFrame* frame, std::string& error);
  std::vector<std::pair<std::string, ScriptObject*>> Children(const Ref& ref);

  int InFd;
  FILE* OutFile;
  ProtocolWriter Writer;
  std::thread Reader;
  std::atomic<bool> Closing{false};
  std::atomic<int> Seq{1};

  std::mutex Lock;
  std::condition_variable Wake;
  bool Launched = false;
  bool Configured = false;
  bool InputEnded = false;
  bool NoDebug = false;
  bool StopOnError = false;
  bool PauseWanted = false;
  bool Terminating = false;
  bool Finished = false;
  // While stopped: requests for the game thread, and how the client resumes.
  bool Stopped = false;
  std::deque<Json> Work;
  Resume Resuming = Resume::kNone;
  // The step in progress and where it started.
  Resume Stepping = Resume::kNone;
  int StepDepth = 0;
  int StepFile = -1;
  int StepLine = 0;
  // Breakpoints by the client's source path, and the script's lines with code by file name.
  std::map<std::string, std::vector<Breakpoint>> Breakpoints;
  int NextBreakpointId = 1;
  const Interpreter* LinesOf = nullptr;
  std::vector<std::string> FileNames;    // the machine's script files
  std::vector<std::set<int>> CodeLines;  // by file index
  std::vector<std::map<int, std::vector<std::pair<std::string, int>>>> LineBreaks;  // file →
  // line → (source, index in its list)

  // Game thread only.
  Interpreter* Machine = nullptr;
  std::vector<Ref> Refs;
  std::string LastMessage;
};

}  // namespace adv
