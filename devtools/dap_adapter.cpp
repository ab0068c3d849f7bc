/*
 * Connects a Debug Adapter Protocol client to the script machine across two threads. The reader
 * thread runs ReadLoop, which turns input into Json messages for Handle. Handle answers most
 * requests itself, but queues the ones that read script state in Work under Lock. The game thread
 * enters through BeforeInstruction and OnScriptError. When a pause, a step, a breakpoint or an
 * error calls for it, Stop waits on Wake, answers the queued work, keeps the window alive, and
 * returns once Resuming is set. Breakpoints are stored by client path and mapped to the machine's
 * files in Place and LearnLines, and UpdateActive recomputes gDebugActive after each change to
 * that shared state.
 */
#include "devtools/dap_adapter.h"

#include <SDL.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <istream>
#include <streambuf>

#include "core/log.h"
#include "platform/video.h"
#include "script/interpreter.h"
#include "script/run_frames.h"

namespace adv {

namespace {

// The one adapter that Sink and the exit handler reach. The constructor sets it, and the
// destructor clears it only while it still points to that instance.
DebugAdapter* gAdapter = nullptr;

// Standard input, read with a timeout so that the reader thread ends when the adapter closes
// even while the client keeps its end open.
class PolledInput final : public std::streambuf {
 public:
  // Closing is held by reference to the adapter's flag. The buffer lives on ReadLoop's stack, and
  // the destructor joins that thread before the flag goes away.
  PolledInput(int fd, const std::atomic<bool>& closing) : Fd(fd), Closing(closing) {}

 protected:
  // Polls for at most 100 ms at a time, so a set Closing is seen within about a tenth of a second.
  // EINTR from poll or read retries. Any other error, or end of file, gives eof.
  int_type underflow() override {
    while (!Closing.load()) {
      pollfd p{Fd, POLLIN, 0};
      const int ready = poll(&p, 1, 100);
      if (ready < 0 && errno != EINTR) return traits_type::eof();
      // Zero is a timeout, and a negative value that reaches here is EINTR; both go back to test
      // Closing.
      if (ready <= 0) continue;
      const ssize_t n = read(Fd, Buffer, sizeof Buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return traits_type::eof();
      // The get area covers just the n bytes read, so the next underflow comes only once they are
      // consumed.
      setg(Buffer, Buffer, Buffer + n);
      return traits_type::to_int_type(Buffer[0]);
    }
    return traits_type::eof();
  }

 private:
  int Fd;
  const std::atomic<bool>& Closing;
  char Buffer[65536];
};

// The requests that read or change the stopped script's state: the game thread answers them.
bool NeedsStoppedGame(const std::string& command) {
  // Handle queues these for the game thread while the game is stopped and refuses them otherwise.
  return command == "stackTrace" || command == "scopes" || command == "variables" ||
         command == "evaluate" || command == "setVariable";
}

// Cuts leading and trailing spaces, tabs, CR and LF; empty or all-blank text gives "".
std::string Trim(const std::string& text) {
  const size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  const size_t e = text.find_last_not_of(" \t\r\n");
  return text.substr(b, e - b + 1);
}

// Counts frames from gTopRunFrame down the Caller chain, giving zero when nothing runs; step
// decisions compare these depths.
int Depth() {
  int depth = 0;
  for (const RunFrame* f = gTopRunFrame; f; f = f->Caller) ++depth;
  return depth;
}

SourcePosition PositionOf(const RunFrame& f) {
  const CodeList* code = f.Code;
  if (!code || code->Positions.empty()) return {};
  // Clamps Pc into the position table: with 10 positions, a Pc of 12 reads index 9 and a Pc of -1
  // reads index 0.
  const size_t at = std::min(static_cast<size_t>(std::max(f.Pc, 0)), code->Positions.size() - 1);
  return code->Positions[at];
}

// Whether the breakpoint's hit count allows a stop at hit number `hits`: "N" or ">= N" from the
// Nth hit on, "> N", "== N" (or "= N"), "< N", "<= N", "% N" every Nth hit. An unreadable
// condition stops at every hit.
bool HitCountHolds(const std::string& condition, int hits) {
  // Leading operator characters are peeled off and the rest is read as a number; for "% 2", op is
  // "%" and strtol skips the space before 2. An operator with no branch, such as "!=", reaches the
  // final return and stops at every hit.
  std::string c = Trim(condition);
  if (c.empty()) return true;
  std::string op;
  while (!c.empty() && std::string("<>=%!").find(c[0]) != std::string::npos) {
    op += c[0];
    c.erase(0, 1);
  }
  char* end = nullptr;
  const long n = std::strtol(c.c_str(), &end, 10);
  // An operator with no number, or trailing text such as "3x", counts as unreadable.
  if (c.empty() || *end != '\0') return true;
  if (op.empty() || op == ">=") return hits >= n;
  if (op == ">") return hits > n;
  if (op == "==" || op == "=") return hits == n;
  if (op == "<") return hits < n;
  if (op == "<=") return hits <= n;
  // An n of zero or less never stops here, which keeps the modulo away from zero.
  if (op == "%") return n > 0 && hits % n == 0;
  return true;
}

// Posts SDL_QUIT so the running game ends as if its window were closed; does nothing when video
// was never initialized.
void PushQuit() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

void FinishAtExit() {
  // Reports 128 plus the stop signal when a stop was requested, else 0. Finish ignores repeat
  // calls, so the events go out once even if the program also called it.
  if (gAdapter) gAdapter->Finish(StopRequested() ? 128 + gStopSignal : 0);
}

}  // namespace

// A function-local static guards the atexit call, so creating a second adapter does not register
// the handler twice.
DebugAdapter::DebugAdapter(int in, FILE* out) : InFd(in), OutFile(out), Writer(out) {
  gAdapter = this;
  gDebugHook = this;
  SetMessageSink(&DebugAdapter::Sink);
  static bool registered = false;
  if (!registered) {
    registered = true;
    std::atexit(FinishAtExit);
  }
}

DebugAdapter::~DebugAdapter() {
  // Setting Closing makes PolledInput return eof within one poll interval, so the join returns
  // even while the client keeps its end open.
  Closing = true;
  if (Reader.joinable()) Reader.join();
  if (gDebugHook == this) gDebugHook = nullptr;
  gDebugActive = false;
  if (gAdapter == this) {
    gAdapter = nullptr;
    SetMessageSink(nullptr);
  }
  if (OutFile) std::fclose(OutFile);
}

std::unique_ptr<DebugAdapter> DebugAdapter::Attach() {
  // Flushes first so that text already buffered for standard output lands in the protocol stream
  // rather than after the redirect.
  std::fflush(stdout);
  const int protocol = dup(STDOUT_FILENO);
  FILE* out = protocol >= 0 ? fdopen(protocol, "w") : nullptr;
  if (!out) {
    EngineError("advengine: the debug adapter cannot keep standard output\n");
    return nullptr;
  }
  // Whatever else writes to standard output must not break into the protocol.
  dup2(STDERR_FILENO, STDOUT_FILENO);
  // On a failed WaitForLaunch the adapter is destroyed here, which joins the reader and closes the
  // protocol stream.
  auto adapter = std::make_unique<DebugAdapter>(STDIN_FILENO, out);
  if (!adapter->WaitForLaunch()) return nullptr;
  return adapter;
}

bool DebugAdapter::WaitForLaunch() {
  Reader = std::thread(&DebugAdapter::ReadLoop, this);
  std::unique_lock<std::mutex> hold(Lock);
  // Returns true only when both launch and configurationDone arrived first; a launch followed by a
  // disconnect gives false.
  Wake.wait(hold, [&] { return (Launched && Configured) || InputEnded || Terminating; });
  return Launched && Configured && !InputEnded && !Terminating;
}

int DebugAdapter::Finish(int status) {
  {
    std::lock_guard<std::mutex> hold(Lock);
    // The flag is tested and set under Lock, so only the first call sends the exited and
    // terminated events.
    if (Finished) return status;
    Finished = true;
  }
  Event("exited", {{"exitCode", status}});
  Event("terminated");
  Closing = true;
  // A thread cannot join itself, so the join is skipped when the reader thread is the caller.
  if (Reader.joinable() && Reader.get_id() != std::this_thread::get_id()) Reader.join();
  if (gDebugHook == this) gDebugHook = nullptr;
  gDebugActive = false;
  return status;
}

// ---------------------------------------------------------------------------------------------
// The client's side: messages in and out.

void DebugAdapter::ReadLoop() {
  PolledInput buffer(InFd, Closing);
  std::istream in(&buffer);
  ProtocolReader reader(in);
  for (;;) {
    Json message;
    std::string error;
    const ProtocolRead read = reader.Next(message, error);
    if (read == ProtocolRead::kEnd) break;
    // The reply carries request_seq 0 and an empty command. Reading goes on unless the stream has
    // reached its end or failed.
    if (read == ProtocolRead::kMalformed) {
      Respond(Json(), false, Json(), "malformed message: " + error);
      if (in.eof() || in.bad()) break;
      continue;
    }
    Receive(message);
  }
  std::lock_guard<std::mutex> hold(Lock);
  InputEnded = true;
  // Input ended without the adapter closing or finishing, so the client has gone.
  if (!Closing && !Finished) {
    // The client is gone: the game ends as if its window were closed.
    Terminating = true;
    UpdateActive();
    // A stopped game sees Terminating in Stop's loop instead, and before launch and configuration
    // WaitForLaunch wakes on InputEnded.
    if (!Stopped && Launched && Configured) PushQuit();
  }
  Wake.notify_all();
}

void DebugAdapter::Respond(const Json& request, bool success, const Json& body,
                           const std::string& message) {
  // Seq is atomic because both threads send responses and events.
  Json r = {{"seq", Seq++}, {"type", "response"}, {"success", success}};
  const bool object = request.is_object();
  // request_seq and command are copied only when present with the right types, and otherwise
  // default to 0 and "".
  r["request_seq"] = object && request.contains("seq") && request["seq"].is_number_integer()
                         ? request["seq"]
                         : Json(0);
  r["command"] = object && request.contains("command") && request["command"].is_string()
                     ? request["command"]
                     : Json("");
  if (!message.empty()) {
    r["message"] = message;
    // A failing reply with a message also carries an error body with id 1; the body argument is
    // used only on success.
    if (!success) r["body"] = {{"error", {{"id", 1}, {"format", message}}}};
  }
  if (success && !body.is_null()) r["body"] = body;
  Writer.Send(r);
}

void DebugAdapter::Event(const char* name, const Json& body) {
  Json e = {{"seq", Seq++}, {"type", "event"}, {"event", name}};
  if (!body.is_null()) e["body"] = body;
  Writer.Send(e);
}

void DebugAdapter::Output(const std::string& text, const char* category) {
  Event("output", {{"category", category}, {"output", text}});
}

void DebugAdapter::Sink(const char* text) {
  if (!gAdapter) return;
  // Keeps the last non-blank message, trimmed, so OnScriptError can show it as the exception text;
  // the output event gets the text untrimmed.
  if (!Trim(text).empty()) gAdapter->LastMessage = Trim(text);
  gAdapter->Output(text, "stdout");
}

void DebugAdapter::Receive(const Json& message) {
  try {
    Handle(message);
  } catch (const Json::exception& e) {
    Respond(message, false, Json(), std::string("malformed request: ") + e.what());
  }
}

void DebugAdapter::Handle(const Json& request) {
  if (!request.is_object() || !request.contains("type") || request["type"] != "request" ||
      !request.contains("command") || !request["command"].is_string()) {
    Respond(request, false, Json(), "not a request");
    return;
  }
  const std::string command = request["command"];
  const Json args = request.contains("arguments") && request["arguments"].is_object()
                        ? request["arguments"]
                        : Json::object();
  if (NeedsStoppedGame(command)) {
    // Stopped is tested and the request queued under one lock. A request that lands just as the
    // game resumes is then failed by Stop.
    std::unique_lock<std::mutex> hold(Lock);
    if (!Stopped) {
      hold.unlock();
      Respond(request, false, Json(), "the game is running; pause it first");
      return;
    }
    Work.push_back(request);
    Wake.notify_all();
    return;
  }
  if (command == "initialize") {
    Json caps = {
        {"supportsConfigurationDoneRequest", true},
        {"supportsConditionalBreakpoints", true},
        {"supportsHitConditionalBreakpoints", true},
        {"supportsEvaluateForHovers", true},
        {"supportsSetVariable", true},
        {"supportsTerminateRequest", true},
        {"exceptionBreakpointFilters",
         Json::array({{{"filter", "error"}, {"label", "Script errors"}, {"default", true}}})},
    };
    Respond(request, true, caps);
    Event("initialized");
    return;
  }
  if (command == "launch") {
    std::lock_guard<std::mutex> hold(Lock);
    Launched = true;
    NoDebug = args.value("noDebug", false);
    // Only sets PauseWanted; the stop itself comes at the next instruction BeforeInstruction sees.
    if (args.value("stopOnEntry", false)) PauseWanted = true;
    UpdateActive();
    Respond(request, true);
    Wake.notify_all();
    return;
  }
  if (command == "configurationDone") {
    std::lock_guard<std::mutex> hold(Lock);
    Configured = true;
    Respond(request, true);
    Wake.notify_all();
    return;
  }
  if (command == "setBreakpoints") {
    SetBreakpoints(request);
    return;
  }
  if (command == "setExceptionBreakpoints") {
    bool on = false;
    // Error stops are on if any filter string is "error"; other filters are ignored.
    if (args.contains("filters") && args["filters"].is_array())
      for (const Json& f : args["filters"]) on = on || (f.is_string() && f == "error");
    {
      std::lock_guard<std::mutex> hold(Lock);
      StopOnError = on;
    }
    Respond(request, true, {{"breakpoints", Json::array()}});
    return;
  }
  if (command == "threads") {
    Respond(request, true, {{"threads", Json::array({{{"id", 1}, {"name", "script"}}})}});
    return;
  }
  if (command == "continue" || command == "next" || command == "stepIn" || command == "stepOut") {
    const Resume how = command == "continue" ? Resume::kContinue
                       : command == "next"   ? Resume::kNext
                       : command == "stepIn" ? Resume::kStepIn
                                             : Resume::kStepOut;
    std::lock_guard<std::mutex> hold(Lock);
    // A continue while the game runs succeeds, since the game already runs; a step needs a stopped
    // game.
    if (!Stopped) {
      if (how == Resume::kContinue) {
        Respond(request, true, {{"allThreadsContinued", true}});
      } else {
        Respond(request, false, Json(), "the game is not stopped");
      }
      return;
    }
    if (how == Resume::kContinue)
      Respond(request, true, {{"allThreadsContinued", true}});
    else
      Respond(request, true);
    // Stop's loop reads this, clears Stopped and records where the step begins.
    Resuming = how;
    Wake.notify_all();
    return;
  }
  if (command == "pause") {
    std::lock_guard<std::mutex> hold(Lock);
    if (!Stopped) PauseWanted = true;
    UpdateActive();
    Respond(request, true);
    return;
  }
  if (command == "disconnect" || command == "terminate") {
    Respond(request, true);
    // The reply goes out before the lock is taken. A stopped game ends from Stop's loop, a running
    // one from PushQuit or the Terminating check in BeforeInstruction.
    std::lock_guard<std::mutex> hold(Lock);
    if (Finished) return;
    Terminating = true;
    UpdateActive();
    if (!Stopped && Launched && Configured) PushQuit();
    Wake.notify_all();
    return;
  }
  Respond(request, false, Json(), "unknown request: " + command);
}

// ---------------------------------------------------------------------------------------------
// Breakpoints.

namespace {
// Matches an exact path, a client path ending in "/" plus the file name, or the same last
// component. For example, "/w/game/scripts/main.s" matches "scripts/main.s" by suffix, and
// "a/main.s" matches "b/main.s" by base name.
bool SameScript(const std::string& client, const std::string& file) {
  if (client == file) return true;
  if (client.size() > file.size() &&
      client.compare(client.size() - file.size(), file.size(), file) == 0 &&
      client[client.size() - file.size() - 1] == '/')
    return true;
  auto base = [](const std::string& p) {
    const size_t slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
  };
  return base(client) == base(file);
}
}  // namespace

void DebugAdapter::SetBreakpoints(const Json& request) {
  // Replaces the whole list for one source. Ids are fresh on each call and hit counts start from
  // zero.
  const Json& args = request.at("arguments");
  const Json& source = args.at("source");
  // Falls back from path to name; with neither, the request fails.
  std::string path = source.contains("path") && source["path"].is_string()
                         ? source["path"].get<std::string>()
                         : source.value("name", std::string());
  if (path.empty()) {
    Respond(request, false, Json(), "setBreakpoints needs a source path");
    return;
  }
  std::vector<Breakpoint> list;
  if (args.contains("breakpoints") && args["breakpoints"].is_array()) {
    for (const Json& b : args["breakpoints"]) {
      Breakpoint bp;
      bp.Requested = b.at("line").get<int>();
      bp.Condition = b.value("condition", std::string());
      bp.HitCondition = b.value("hitCondition", std::string());
      list.push_back(bp);
    }
  } else if (args.contains("lines") && args["lines"].is_array()) {
    for (const Json& l : args["lines"]) {
      Breakpoint bp;
      bp.Requested = l.get<int>();
      list.push_back(bp);
    }
  }
  Json out = Json::array();
  {
    std::lock_guard<std::mutex> hold(Lock);
    for (Breakpoint& b : list) b.Id = NextBreakpointId++;
    Place(path, list);
    for (const Breakpoint& b : list) out.push_back(Describe(path, b));
    if (list.empty())
      Breakpoints.erase(path);
    else
      Breakpoints[path] = std::move(list);
    // Which lines hold which breakpoints, for the game thread.
    LineBreaks.assign(FileNames.size(), {});
    // LineBreaks is rebuilt for every source, because replacing one list changes the indices it
    // holds. The stored (source, index) pairs let the game thread reach each Breakpoint and count
    // its Hits.
    for (auto& [src, bps] : Breakpoints)
      for (size_t i = 0; i < bps.size(); ++i)
        for (size_t f = 0; f < FileNames.size(); ++f)
          if (bps[i].Line > 0 && SameScript(src, FileNames[f]))
            LineBreaks[f][bps[i].Line].push_back({src, static_cast<int>(i)});
    UpdateActive();
  }
  Respond(request, true, {{"breakpoints", out}});
}

// Only the first matching file is used. Line stays 0 when no file matches or no code lies at or
// after the line: with code lines {3, 7, 12}, a request for 5 lands on 7 and one for 13 gets 0.
void DebugAdapter::Place(const std::string& source, std::vector<Breakpoint>& list) {
  for (Breakpoint& b : list) {
    b.Line = 0;
    for (size_t f = 0; f < FileNames.size(); ++f) {
      if (!SameScript(source, FileNames[f])) continue;
      // A line without code holds its breakpoint on the next line that has code.
      auto at = CodeLines[f].lower_bound(b.Requested);
      if (at != CodeLines[f].end()) b.Line = *at;
      break;
    }
  }
}

Json DebugAdapter::Describe(const std::string& source, const Breakpoint& b) const {
  // An unverified breakpoint reports the requested line, and its message depends on whether lines
  // were learnt yet.
  Json d = {{"id", b.Id}, {"verified", b.Line > 0}, {"line", b.Line > 0 ? b.Line : b.Requested}};
  d["source"] = {{"path", source}};
  if (b.Line == 0)
    d["message"] = LinesOf ? "no code on this line or after it" : "the script is not loaded yet";
  return d;
}

// Runs from BeforeInstruction whenever the machine differs from LinesOf. Gathers every line named
// in the positions of class methods, the global init and the script code. Then re-places all
// stored breakpoints and sends a changed event for each one.
void DebugAdapter::LearnLines(Interpreter& machine) {
  LinesOf = &machine;
  FileNames.clear();
  for (const Interpreter::SourceFile& s : machine.Sources) FileNames.push_back(s.Name);
  CodeLines.assign(FileNames.size(), {});
  // Positions whose File index lies outside the file list are skipped.
  auto learn = [&](const CodeList* code) {
    if (!code) return;
    for (const SourcePosition& p : code->Positions)
      if (p.File >= 0 && p.File < static_cast<int>(CodeLines.size()))
        CodeLines[static_cast<size_t>(p.File)].insert(p.Line);
  };
  for (const auto& cls : machine.ScriptClasses)
    cls->Methods.Walk([&](const std::string&, const MethodTrie::Node* node) {
      learn(dynamic_cast<const CodeList*>(node->Payload));
    });
  learn(machine.GlobalInit);
  for (const auto& code : machine.ScriptCode) learn(code.get());
  LineBreaks.assign(FileNames.size(), {});
  for (auto& [src, bps] : Breakpoints) {
    Place(src, bps);
    for (size_t i = 0; i < bps.size(); ++i) {
      for (size_t f = 0; f < FileNames.size(); ++f)
        if (bps[i].Line > 0 && SameScript(src, FileNames[f]))
          LineBreaks[f][bps[i].Line].push_back({src, static_cast<int>(i)});
      Event("breakpoint", {{"reason", "changed"}, {"breakpoint", Describe(src, bps[i])}});
    }
  }
  UpdateActive();
}

void DebugAdapter::UpdateActive() {
  bool anyBreakpoint = false;
  for (const auto& entry : Breakpoints) anyBreakpoint = anyBreakpoint || !entry.second.empty();
  // The flag stays on while the game thread must act: to end, pause, step or test breakpoints.
  // With breakpoints but no lines learnt it stays on even under noDebug, since only
  // BeforeInstruction runs LearnLines.
  gDebugActive = Terminating || PauseWanted || Stepping != Resume::kNone ||
                 (!NoDebug && anyBreakpoint) || (anyBreakpoint && !LinesOf);
}

// ---------------------------------------------------------------------------------------------
// The game thread's side.

void DebugAdapter::BeforeInstruction(Interpreter& machine, const CodeList& code, int first,
                                     int end) {
  // A pause wins over a step, and a step wins over breakpoints, so breakpoints are tested only
  // when nothing else already stops.
  std::unique_lock<std::mutex> hold(Lock);
  if (Terminating) {
    hold.unlock();
    // EndProgram does not return, so a terminate ends the game before anything else here.
    EndProgram();
  }
  if (LinesOf != &machine) LearnLines(machine);
  if (first >= code.Count() || first >= static_cast<int>(code.Positions.size())) return;
  const SourcePosition pos = code.Positions[static_cast<size_t>(first)];
  const int depth = Depth();
  const char* reason = nullptr;
  if (PauseWanted) {
    reason = "pause";
  } else {
    const bool otherLine = pos.Line != StepLine || pos.File != StepFile;
    switch (Stepping) {
      case Resume::kStepIn:
        if (otherLine || depth != StepDepth) reason = "step";
        break;
      case Resume::kNext:
        if (depth < StepDepth || (depth == StepDepth && otherLine)) reason = "step";
        break;
      case Resume::kStepOut:
        if (depth < StepDepth) reason = "step";
        break;
      default:
        break;
    }
  }
  std::vector<int> hits;
  if (!reason && !NoDebug && pos.File >= 0 && static_cast<size_t>(pos.File) < LineBreaks.size() &&
      !LineBreaks[static_cast<size_t>(pos.File)].empty()) {
    const auto& lines = LineBreaks[static_cast<size_t>(pos.File)];
    // Each line in [first, end) is tested once, even across several instructions, and first is
    // tested even when end is not past it.
    const int last = std::min(end, static_cast<int>(code.Positions.size()));
    for (int i = first; i < std::max(last, first + 1); ++i) {
      const int line = code.Positions[static_cast<size_t>(i)].Line;
      if (i > first && line == code.Positions[static_cast<size_t>(i - 1)].Line) continue;
      auto at = lines.find(line);
      if (at == lines.end()) continue;
      for (const auto& [src, index] : at->second) {
        Breakpoint& b = Breakpoints[src][static_cast<size_t>(index)];
        std::string problem;
        // Hits count only when the condition holds, so a hit condition counts condition-true hits;
        // a condition problem is written to the console and the breakpoint skipped.
        if (!ConditionHolds(machine, b, problem)) {
          if (!problem.empty())
            Output("breakpoint condition at line " + std::to_string(b.Line) + ": " + problem + "\n",
                   "console");
          continue;
        }
        ++b.Hits;
        // With "% 3", the breakpoint stops on the third, sixth and later multiples of three.
        if (HitCountHolds(b.HitCondition, b.Hits)) hits.push_back(b.Id);
      }
    }
    if (!hits.empty()) reason = "breakpoint";
  }
  if (!reason) return;
  // Stop takes Lock itself and waits on Wake, and the reader thread must be able to take the lock
  // meanwhile.
  hold.unlock();
  Stop(machine, reason, "", hits);
}

void DebugAdapter::OnScriptError(Interpreter& machine) {
  {
    std::lock_guard<std::mutex> hold(Lock);
    // Script errors stop only when the client enabled the error filter, debugging is on and no
    // terminate is pending.
    if (!StopOnError || NoDebug || Terminating) return;
  }
  Stop(machine, "exception", LastMessage, {});
}

void DebugAdapter::Stop(Interpreter& machine, const char* reason, const std::string& text,
                        const std::vector<int>& hits) {
  Machine = &machine;
  // References from an earlier stop are dropped, and the depth and position are taken now so the
  // step that follows starts from this line.
  Refs.clear();
  const int depth = Depth();
  const SourcePosition pos = gTopRunFrame ? PositionOf(*gTopRunFrame) : SourcePosition{};
  {
    std::lock_guard<std::mutex> hold(Lock);
    Stopped = true;
    Resuming = Resume::kNone;
    PauseWanted = false;
    Stepping = Resume::kNone;
  }
  Json body = {{"reason", reason}, {"threadId", 1}, {"allThreadsStopped", true}};
  if (!text.empty()) {
    body["description"] = text;
    body["text"] = text;
  }
  if (!hits.empty()) body["hitBreakpointIds"] = hits;
  Event("stopped", body);
  for (int round = 0;; ++round) {
    std::deque<Json> work;
    Resume resume;
    bool end;
    {
      std::unique_lock<std::mutex> hold(Lock);
      // The 30 ms limit keeps the loop turning without requests, so the window is still serviced.
      Wake.wait_for(hold, std::chrono::milliseconds(30),
                    [&] { return !Work.empty() || Resuming != Resume::kNone || Terminating; });
      work.swap(Work);
      resume = Resuming;
      end = Terminating;
    }
    // Requests are answered outside the lock so the reader thread keeps accepting messages.
    for (const Json& request : work) HandleStopped(request);
    if (end) EndProgram();
    if (resume != Resume::kNone) {
      std::deque<Json> late;
      {
        std::lock_guard<std::mutex> hold(Lock);
        Stopped = false;
        Resuming = Resume::kNone;
        Stepping = resume == Resume::kContinue ? Resume::kNone : resume;
        StepDepth = depth;
        StepFile = pos.File;
        StepLine = pos.Line;
        // Requests queued after the resume was chosen are failed, since the state they would read
        // is gone.
        late.swap(Work);
        UpdateActive();
      }
      for (const Json& request : late)
        Respond(request, false, Json(), "the game is running; pause it first");
      break;
    }
    // The window is serviced on each fourth round.
    if (round % 4 == 0) KeepWindow();
  }
  Refs.clear();
}

void DebugAdapter::KeepWindow() {
  // Drains SDL events so the window stays responsive while stopped, then calls UpdateScreen.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_Event event;
  while (SDL_PollEvent(&event))
    if (event.type == SDL_QUIT) EndProgram();  // closing the window ends the game, as it runs
  UpdateScreen();
}

void DebugAdapter::EndProgram() {
  // As closing the window does: the process ends at once; the exit handler tells the client.
  EngineExit(0);
}

void DebugAdapter::HandleStopped(const Json& request) {
  // NeedsStoppedGame has already limited the command to five names, so the final else handles only
  // setVariable.
  const std::string command = request["command"];
  const Json args = request.contains("arguments") && request["arguments"].is_object()
                        ? request["arguments"]
                        : Json::object();
  std::string error;
  Json body;
  try {
    if (command == "stackTrace")
      body = StackTrace(args);
    else if (command == "scopes")
      body = Scopes(args, error);
    else if (command == "variables")
      body = Variables(args, error);
    else if (command == "evaluate")
      body = Evaluate(args, error);
    else
      body = SetVariable(args, error);
  } catch (const Json::exception& e) {
    // This runs on the game thread, outside Receive's catch, so a throw from reading the arguments
    // becomes a failing reply here.
    error = std::string("malformed request: ") + e.what();
  }
  if (error.empty())
    Respond(request, true, body);
  else
    Respond(request, false, Json(), error);
}

}  // namespace adv
