// Scripted debugging sessions against the real program: advengine --debug-adapter runs a small
// game replayed from a recording (a click on a button, so that the breakpoints sit in a method
// the click calls) and the test speaks the protocol as an editor does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

using Json = nlohmann::json;

// The game: a button whose click runs "opens", which calls the module's "bump". Line numbers
// matter to the tests: see kOpensAdd and the others below.
const char* const kScript = R"(push "room"
call gameapi, play

module counter
method init
  new int, total
end method
method bump
  localint $0
  mov $0, 5
  add total, $0
  pop total
end method
end module

game room
method init
  new string, log
  new int, clicks
  new img, plain
  push 40
  push 20
  push 120
  push 80
  push 40
  push 255
  call plain, create
  push 200
  push 400
  call plain, setpos
  new button, door

  push "plain"
  push "null"
  push "null"
  call door, set
  push "onclick"
  push "opens"
  call door, addmethod
end method
method opens
  add clicks, 1
  pop clicks

  call counter, bump
  mov log, "the door opens"
  call log, print
  BROKEN
  call gameapi, exit
end method
end game
)";
constexpr int kCounterInit = 6;   // new int, total
constexpr int kBumpLocal = 9;     // localint $0
constexpr int kBumpMov = 10;      // mov $0, 5
constexpr int kBumpAdd = 11;      // add total, $0
constexpr int kOpensAdd = 42;     // add clicks, 1
constexpr int kOpensBlank = 44;   // the empty line before "call counter, bump"
constexpr int kOpensCall = 45;    // call counter, bump
constexpr int kOpensMov = 46;     // mov log, ...
constexpr int kOpensBroken = 48;  // BROKEN

// Frame 1 moves the pointer away, frame 2 presses on the button, and the game ends there.
const char* const kRecording =
    "advengine-session 1\nengine advengine 0.1\ngame game\nscripts 0000000000000000\n"
    "seed 1\nscreen 320 480 32 0\nstart 10\nb 20\nf 53 m 10 10\n"
    "f 86 m 210 410 p 1 210 410\ne 100\n";

class DebugClient {
 public:
  // Starts the adapter on a fresh copy of the game; `broken` is what stands on the BROKEN line.
  explicit DebugClient(const std::string& broken) {
    std::string script = kScript;
    script.replace(script.find("BROKEN"), 6, broken);
    Game.Write("game/configs/ruq_config",
               "<config>\n<screen>320 480 32 0 0</screen>\n<activegame>asmgame</activegame>\n"
               "</config>\n");
    Game.Write("game/scripts/game", "dbg\n");
    Game.Write("game/scripts/dbg", script);
    Game.Write("play.rec", kRecording);
    ScriptPath = Game.File("game/scripts/dbg");
    int in[2], out[2];
    EXPECT_EQ(pipe(in), 0);
    EXPECT_EQ(pipe(out), 0);
    Child = fork();
    if (Child == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      const int err = open(Game.File("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      close(in[1]);
      close(out[0]);
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      const std::string program = std::string(ADV_BINARY_DIR) + "/advengine";
      const std::string rec = Game.File("play.rec"), dir = Game.File("game");
      execl(program.c_str(), program.c_str(), "--debug-adapter", "--replay", rec.c_str(), "--fast",
            "--headless", dir.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    To = in[1];
    From = out[0];
  }
  ~DebugClient() {
    if (To >= 0) close(To);
    if (Child > 0 && !Reaped) {
      kill(Child, SIGKILL);
      waitpid(Child, nullptr, 0);
    }
    if (From >= 0) close(From);
  }

  void SendRaw(const std::string& bytes) {
    EXPECT_EQ(write(To, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  int Send(const std::string& command, const Json& args = Json::object()) {
    const int seq = NextSeq++;
    const std::string body =
        Json{{"seq", seq}, {"type", "request"}, {"command", command}, {"arguments", args}}.dump();
    SendRaw("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    return seq;
  }
  // The response to request `seq`; the events before it are kept.
  Json Response(int seq) {
    for (;;) {
      Json m = Next();
      if (m.is_null()) return m;
      if (m["type"] == "response" && m["request_seq"] == seq) return m;
      if (m["type"] == "event") Events.push_back(m);
    }
  }
  Json Request(const std::string& command, const Json& args = Json::object()) {
    return Response(Send(command, args));
  }
  // The next event named `name` (earlier ones of other names are kept in Events).
  Json Await(const std::string& name) {
    for (size_t i = 0; i < Events.size(); ++i) {
      if (Events[i]["event"] == name) {
        Json e = Events[i];
        Events.erase(Events.begin() + static_cast<long>(i));
        return e;
      }
    }
    for (;;) {
      Json m = Next();
      if (m.is_null()) return m;
      if (m["type"] == "event" && m["event"] == name) return m;
      Events.push_back(m);
    }
  }
  std::string Output() const {
    std::string all;
    for (const Json& e : Events)
      if (e["event"] == "output") all += e["body"]["output"].get<std::string>();
    return all;
  }
  // Closes the input and returns the exit status.
  int Wait() {
    close(To);
    To = -1;
    int status = 0;
    for (int i = 0; i < 300; ++i) {
      if (waitpid(Child, &status, WNOHANG) == Child) {
        Reaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      usleep(100000);
    }
    ADD_FAILURE() << "the adapter did not end";
    return -1;
  }
  // The usual start: initialize, launch, the breakpoints, configurationDone.
  void Start(const std::vector<int>& lines, bool stopOnErrors = false,
             const Json& launch = Json::object()) {
    const Json init = Request("initialize", {{"adapterID", "advengine"}});
    ASSERT_TRUE(init["success"]) << init;
    EXPECT_TRUE(init["body"]["supportsConditionalBreakpoints"]);
    ASSERT_TRUE(Request("launch", launch)["success"]);
    Await("initialized");
    if (!lines.empty()) SetBreakpoints(lines);
    Request("setExceptionBreakpoints",
            {{"filters", stopOnErrors ? Json::array({"error"}) : Json::array()}});
    ASSERT_TRUE(Request("configurationDone")["success"]);
  }
  Json SetBreakpoints(const std::vector<int>& lines, const Json& extra = Json::object()) {
    Json bps = Json::array();
    for (int l : lines) {
      Json b = {{"line", l}};
      b.update(extra);
      bps.push_back(b);
    }
    return Request("setBreakpoints", {{"source", {{"path", ScriptPath}}}, {"breakpoints", bps}});
  }
  // The stack of the stopped game, innermost first, as "name@line".
  std::vector<std::string> Stack() {
    const Json r = Request("stackTrace", {{"threadId", 1}});
    std::vector<std::string> out;
    for (const Json& f : r["body"]["stackFrames"])
      out.push_back(f["name"].get<std::string>() + "@" + std::to_string(f["line"].get<int>()));
    return out;
  }
  int TopLine() {
    return Request("stackTrace", {{"threadId", 1}})["body"]["stackFrames"][0]["line"];
  }
  // The variables of a reference as name → value.
  std::map<std::string, std::string> Values(int reference) {
    std::map<std::string, std::string> out;
    const Json r = Request("variables", {{"variablesReference", reference}});
    for (const Json& v : r["body"]["variables"]) out[v["name"]] = v["value"];
    return out;
  }
  int Scope(const std::string& name, int frame = 1) {
    const Json r = Request("scopes", {{"frameId", frame}});
    for (const Json& s : r["body"]["scopes"])
      if (s["name"] == name) return s["variablesReference"];
    return 0;
  }

  TempDir Game;
  std::string ScriptPath;
  std::vector<Json> Events;

 private:
  // The next message, or null after 60 seconds without one.
  Json Next() {
    for (;;) {
      const size_t head = Buffer.find("\r\n\r\n");
      if (head != std::string::npos) {
        const size_t n = std::stoul(Buffer.substr(Buffer.find(':') + 1));
        if (Buffer.size() >= head + 4 + n) {
          Json m = Json::parse(Buffer.substr(head + 4, n));
          Buffer.erase(0, head + 4 + n);
          return m;
        }
      }
      pollfd p{From, POLLIN, 0};
      if (poll(&p, 1, 60000) <= 0) {
        ADD_FAILURE() << "no message from the adapter; stderr:\n" << Game.Read("stderr.txt");
        return Json();
      }
      char chunk[4096];
      const ssize_t got = read(From, chunk, sizeof chunk);
      if (got <= 0) {
        ADD_FAILURE() << "the adapter closed its output; stderr:\n" << Game.Read("stderr.txt");
        return Json();
      }
      Buffer.append(chunk, static_cast<size_t>(got));
    }
  }

  pid_t Child = -1;
  int To = -1, From = -1;
  bool Reaped = false;
  int NextSeq = 1;
  std::string Buffer;
};

}  // namespace

namespace {

TEST(DebugSession, StopsInAMethodAClickCallsStepsThroughItAndShowsAndChangesValues) {
  DebugClient c("");
  c.Start({kOpensAdd});
  // Before the script is loaded the breakpoint waits; once it is, it stands on its line.
  const Json placed = c.Await("breakpoint");
  EXPECT_TRUE(placed["body"]["breakpoint"]["verified"]) << placed;
  EXPECT_EQ(placed["body"]["breakpoint"]["line"], kOpensAdd);
  const Json stop = c.Await("stopped");
  ASSERT_FALSE(stop.is_null());
  EXPECT_EQ(stop["body"]["reason"], "breakpoint");
  EXPECT_EQ(c.Request("threads")["body"]["threads"].size(), 1u);

  const Json trace = c.Request("stackTrace", {{"threadId", 1}});
  const Json top = trace["body"]["stackFrames"][0];
  EXPECT_EQ(top["line"], kOpensAdd);
  EXPECT_NE(top["name"].get<std::string>().find("opens"), std::string::npos) << top;
  EXPECT_EQ(top["source"]["path"], c.ScriptPath);

  // Every scope the frame offers, and the game's values through the active object and globals.
  std::vector<std::string> scopes;
  const Json frameScopes = c.Request("scopes", {{"frameId", 1}});
  for (const Json& s : frameScopes["body"]["scopes"]) scopes.push_back(s["name"]);
  EXPECT_EQ(scopes, (std::vector<std::string>{"Active object", "Locals", "Registers", "Globals",
                                              "Value stack", "Special stack"}));
  const auto globals = c.Values(c.Scope("Globals"));
  ASSERT_TRUE(globals.count("room")) << c.Request("variables", {{"variablesReference", 4}});
  const auto registers = c.Values(c.Scope("Registers"));
  EXPECT_EQ(registers.size(), 10u);
  EXPECT_TRUE(registers.count("$a"));

  // Evaluation: a name, an object's value, and names that do not exist.
  const struct {
    const char* Expression;
    bool Success;
    const char* Result;  // the value, or a part of the error message
  } evaluations[] = {
      {"clicks", true, "0"},
      {"log", true, "\"null\""},  // a new string holds "null"
      {"counter.total", true, "0"},
      {"nothing", false, "no such name: nothing"},
      {"counter.nothing", false, "no such value: counter.nothing"},
      {"$7", false, "no such register or local"},
  };
  for (const auto& e : evaluations) {
    const Json r = c.Request("evaluate", {{"expression", e.Expression}, {"frameId", 1}});
    ASSERT_EQ(r["success"], e.Success) << e.Expression << ": " << r;
    if (e.Success)
      EXPECT_EQ(r["body"]["result"], e.Result) << e.Expression;
    else
      EXPECT_NE(r["message"].get<std::string>().find(e.Result), std::string::npos) << r;
  }

  // An arithmetic instruction and its pop are one step: "next" goes on to the call.
  c.Request("next", {{"threadId", 1}});
  EXPECT_EQ(c.Await("stopped")["body"]["reason"], "step");
  EXPECT_EQ(c.TopLine(), kOpensCall);
  EXPECT_EQ(c.Request("evaluate", {{"expression", "clicks"}})["body"]["result"], "1");
  // Into the module's method: two frames, innermost first.
  c.Request("stepIn", {{"threadId", 1}});
  c.Await("stopped");
  const std::vector<std::string> stack = c.Stack();
  ASSERT_EQ(stack.size(), 2u);
  EXPECT_EQ(stack[0], "counter.bump (counter)@" + std::to_string(kBumpLocal));
  EXPECT_NE(stack[1].find("opens"), std::string::npos);
  EXPECT_EQ(stack[1].substr(stack[1].find('@') + 1), std::to_string(kOpensCall));
  c.Request("next", {{"threadId", 1}});
  c.Await("stopped");
  c.Request("next", {{"threadId", 1}});
  c.Await("stopped");
  EXPECT_EQ(c.TopLine(), kBumpAdd);
  // The local as the method set it, then changed by the client before it is added.
  const int locals = c.Scope("Locals");
  EXPECT_EQ(c.Values(locals)["$0"], "5");
  const Json set =
      c.Request("setVariable", {{"variablesReference", locals}, {"name", "$0"}, {"value", "7"}});
  EXPECT_EQ(set["body"]["value"], "7") << set;
  const Json wrong = c.Request(
      "setVariable", {{"variablesReference", locals}, {"name", "$0"}, {"value", "seven"}});
  EXPECT_FALSE(wrong["success"]);
  // Out to the caller, just after the call.
  c.Request("stepOut", {{"threadId", 1}});
  c.Await("stopped");
  EXPECT_EQ(c.TopLine(), kOpensMov);
  EXPECT_EQ(c.Request("evaluate", {{"expression", "counter.total"}})["body"]["result"], "7");

  const Json cont = c.Request("continue", {{"threadId", 1}});
  EXPECT_TRUE(cont["success"]);
  const Json exited = c.Await("exited");
  EXPECT_EQ(exited["body"]["exitCode"], 0);
  c.Await("terminated");
  EXPECT_NE(c.Output().find("string log: the door opens"), std::string::npos) << c.Output();
  EXPECT_EQ(c.Wait(), 0);
}

TEST(DebugSession, AScriptErrorStopsWhereItHappenedWhenAskedAndTheProgramThenEnds) {
  for (const bool stopOnErrors : {true, false}) {
    SCOPED_TRACE(stopOnErrors ? "stop on errors" : "no stop");
    DebugClient c("  mov log, missing");
    c.Start({}, stopOnErrors);
    if (stopOnErrors) {
      const Json stop = c.Await("stopped");
      EXPECT_EQ(stop["body"]["reason"], "exception");
      EXPECT_NE(stop["body"]["text"].get<std::string>().find("missing"), std::string::npos) << stop;
      EXPECT_EQ(c.TopLine(), kOpensBroken);
      EXPECT_EQ(c.Request("evaluate", {{"expression", "log"}})["body"]["result"],
                "\"the door opens\"");
      c.Request("continue", {{"threadId", 1}});
    }
    EXPECT_EQ(c.Await("exited")["body"]["exitCode"], 1);
    for (const Json& e : c.Events) EXPECT_NE(e["event"], "stopped") << e;
    EXPECT_EQ(c.Wait(), 1);
  }
}

TEST(DebugSession, ConditionsAndHitCountsDecideWhetherABreakpointStops) {
  const struct {
    const char* Condition;
    const char* HitCondition;
    bool Stops;
  } cases[] = {
      {"$0 == 5", "", true},
      {"$0 != 5", "", false},
      {"counter.total < 1", "", true},
      {"", "1", true},
      {"", "2", false},
      {"nothing == 1", "", false},  // a condition that cannot be read never holds
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.Condition) + " / " + k.HitCondition);
    DebugClient c("");
    const Json init = c.Request("initialize");
    c.Request("launch");
    c.SetBreakpoints({kBumpAdd}, {{"condition", k.Condition}, {"hitCondition", k.HitCondition}});
    c.Request("configurationDone");
    if (k.Stops) {
      EXPECT_EQ(c.Await("stopped")["body"]["reason"], "breakpoint");
      EXPECT_EQ(c.TopLine(), kBumpAdd);
      c.Request("continue", {{"threadId", 1}});
    }
    EXPECT_EQ(c.Await("exited")["body"]["exitCode"], 0);
    for (const Json& e : c.Events) EXPECT_NE(e["event"], "stopped") << e;
    EXPECT_EQ(c.Wait(), 0);
  }
}

TEST(DebugSession, BadInputGetsErrorAnswersAndTheSessionGoesOn) {
  DebugClient c("");
  // Messages that cannot be framed or read, and requests no adapter knows.
  c.SendRaw("Content-Length: 5\r\n\r\n{oops");
  const Json garbled = c.Response(0);
  EXPECT_FALSE(garbled["success"]);
  EXPECT_NE(garbled["message"].get<std::string>().find("malformed"), std::string::npos);
  c.SendRaw("Content-Length: 2\r\n\r\n[]");
  EXPECT_FALSE(c.Response(0)["success"]);
  const Json unknown = c.Request("frobnicate");
  EXPECT_FALSE(unknown["success"]);
  EXPECT_EQ(unknown["message"], "unknown request: frobnicate");
  EXPECT_FALSE(c.Request("setBreakpoints", {{"source", 3}})["success"]);
  EXPECT_FALSE(c.Request("stackTrace")["success"]);  // nothing is stopped
  EXPECT_FALSE(c.Request("next")["success"]);

  // Stopped on entry: breakpoints on lines without code move to the next line with code;
  // past the last line there is none.
  c.Start({}, false, {{"stopOnEntry", true}});
  EXPECT_EQ(c.Await("stopped")["body"]["reason"], "pause");
  EXPECT_EQ(c.TopLine(), kCounterInit);  // the module's init runs first
  const Json placed = c.SetBreakpoints({kOpensBlank, 1000});
  const Json& bps = placed["body"]["breakpoints"];
  ASSERT_EQ(bps.size(), 2u) << placed;
  EXPECT_TRUE(bps[0]["verified"]);
  EXPECT_EQ(bps[0]["line"], kOpensCall);
  EXPECT_FALSE(bps[1]["verified"]);
  EXPECT_FALSE(c.Request("variables", {{"variablesReference", 999}})["success"]);
  EXPECT_FALSE(c.Request("scopes", {{"frameId", 42}})["success"]);
  EXPECT_FALSE(c.Request("evaluate", {{"expression", "  "}})["success"]);
  // terminate ends the game at once.
  EXPECT_TRUE(c.Request("terminate")["success"]);
  c.Await("terminated");
  EXPECT_EQ(c.Wait(), 0);
}

}  // namespace
