// The command line (--help, --version, --check, --quiet, wrong options), what the program
// says on standard error, and how it ends on SIGINT and SIGTERM: all through the built
// program itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

// Run and RunUntil fill this the same way except for signal deaths: Run has no signal number to
// hand and leaves -1, while RunUntil stores the negated signal.
struct Outcome {
  std::string Out;
  std::string Err;
  int Status = -1;  // exit status, or -signal
};

// Every test drives the built binary under ADV_BINARY_DIR, so what is checked is the program's
// real command line, streams and exit codes, not calls into linked code.
std::string Engine() {
  return std::string(ADV_BINARY_DIR) + "/advengine";
}

// Each test gets a fresh temporary folder that SetUp turns into a minimal game folder; the scripts
// directory stays empty until a test calls WriteScript, and the folder doubles as the working
// directory for Run.
class EngineRun : public ::testing::Test {
 protected:
  // mkdir is not recursive, so configs must exist before configs/fonts; copy_file throws if the
  // demo font is absent, which fails the test before its body runs.
  void SetUp() override {
    mkdir((Folder + "/configs").c_str(), 0755);
    mkdir((Folder + "/scripts").c_str(), 0755);
    Write("configs/ruq_config", "<config><screen>320 240 32 0 0</screen></config>");
    // The default font, so that standard error holds only what a test provokes.
    mkdir((Folder + "/configs/fonts").c_str(), 0755);
    std::filesystem::copy_file(std::string(ADV_SOURCE_DIR) + "/games/demo/configs/fonts/Vera.ttf",
                               Folder + "/configs/fonts/Vera.ttf");
  }
  // Binary mode keeps line feeds exactly as given, which matters for the test whose script ends
  // without one; the parent directory must already exist or the stream fails and nothing is
  // written.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(Folder + "/" + name, std::ios::binary) << text;
  }
  // scripts/game holds the name of the script to load; tests that want a missing script overwrite
  // it with "nothing" afterwards.
  void WriteScript(const std::string& text) {
    Write("scripts/game", "main\n");
    Write("scripts/main", text);
  }

  // Runs advengine with `args` (the game folder is not added) from the test folder.
  Outcome Run(const std::vector<std::string>& args) {
    // Each argument is wrapped in single quotes so it reaches the program as one word; both
    // streams go to files in the folder, truncated on every call, so a second Run in one test
    // reads only its own output.
    std::string cmd = "cd '" + Folder + "' && '" + Engine() + "'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    cmd += " >'" + Folder + "/out' 2>'" + Folder + "/err'";
    int status = std::system(cmd.c_str());
    Outcome o;
    o.Out = ReadFile(Folder + "/out");
    o.Err = ReadFile(Folder + "/err");
    // std::system returns a wait status; a signal death is flattened to -1 here, so only RunUntil
    // can tell which signal ended the program.
    o.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
  }

  // Starts advengine on the test folder, waits until its standard output holds `ready`, sends
  // `sig` and returns how it ended. Standard output reaches the pipe only if the program
  // flushes it: nothing else would end the wait.
  Outcome RunUntil(const std::string& ready, int sig) {
    // Standard output goes through a pipe so the parent can watch it grow while the program runs;
    // standard error goes to a file because it is only read after the program has ended.
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    const std::string errPath = Folder + "/err";
    pid_t pid = fork();
    // The child closes both pipe ends after the dup, so once the engine exits no write end is left
    // open and the parent's read returns 0.
    if (pid == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      close(err);
      // The folder is passed as the game argument; if exec fails, _exit(127) ends the forked copy
      // without running the test framework's exit handlers.
      execl(Engine().c_str(), "advengine", Folder.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Without closing its own write end the parent would never see end of file and would wait
    // until the deadline.
    close(out[1]);
    Outcome o;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool sent = false;
    while (true) {
      // The signal goes out once, on the first pass that finds the marker; the loop then keeps
      // reading, so whatever the program writes while stopping is collected until end of file.
      if (!sent && o.Out.find(ready) != std::string::npos) {
        kill(pid, sig);
        sent = true;
      }
      // Sixty seconds covers both a marker that never shows and a program that ignores the signal;
      // after SIGKILL the break leads to waitpid, which reaps the child either way.
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "no \"" << ready << "\" on standard output; got: " << o.Out;
        kill(pid, SIGKILL);
        break;
      }
      pollfd p{out[0], POLLIN, 0};
      // The 100 ms poll timeout keeps a silent program from blocking the loop, so the marker and
      // deadline checks run at least ten times a second.
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[4096];
      ssize_t n = read(out[0], buf, sizeof buf);
      // End of file means the engine has exited and the pipe is drained; a read error ends the
      // loop the same way.
      if (n <= 0) break;
      o.Out.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    o.Err = ReadFile(errPath);
    o.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return o;
  }

  // Dir is declared before Folder, so the temporary directory exists before Folder copies its
  // path; swapping the two would read Dir before it is constructed.
  TempDir Dir;
  const std::string Folder = Dir.Dir();
};

// Help goes to standard output with status 0 and an empty standard error, unlike the wrong options
// below.
TEST_F(EngineRun, HelpVersionAndWrongOptions) {
  Outcome help = Run({"--help"});
  EXPECT_EQ(help.Status, 0);
  EXPECT_EQ(help.Out.rfind("Usage: advengine [OPTION]... [GAME]\n", 0), 0u) << help.Out;
  EXPECT_NE(help.Out.find("--check"), std::string::npos);
  EXPECT_EQ(help.Err, "");

  Outcome version = Run({"--version"});
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Out, "advengine 0.1\n");

  // Every wrong command line must end with status 2, print nothing on standard output, and add the
  // same hint line after its own message.
  struct Wrong {
    std::vector<std::string> Args;
    std::string Err;
  };
  for (const Wrong& w : std::vector<Wrong>{
           {{"--bogus"}, "advengine: unknown option --bogus\n"},
           {{"-x", "."}, "advengine: unknown option -x\n"},
           {{".", "other"}, "advengine: more than one game folder: . and other\n"},
           {{"--tool"}, "advengine: --tool needs a NAME\n"},
           {{"--tool", "editor"},
            "advengine: --tool editor: not a tool; the names are ptbuilder, pyza, gamechooser, "
            "asmgame\n"},
           {{"--xcf-layers", "a.xcf"}, "advengine: --xcf-layers needs FILE.xcf and OUTDIR\n"},
           {{"--xcf-layers", "a.xcf", "out", "."},
            "advengine: --xcf-layers takes no game, --check or --tool\n"},
       }) {
    // The first argument labels each case, so a failure names which command line broke.
    SCOPED_TRACE(w.Args[0]);
    Outcome o = Run(w.Args);
    EXPECT_EQ(o.Status, 2);
    EXPECT_EQ(o.Out, "");
    EXPECT_EQ(o.Err, w.Err + "Try 'advengine --help' for the options.\n");
  }
}

// One script with one mistake of each kind the check knows, and the exact lines it lists.
TEST_F(EngineRun, CheckListsEveryMistakeWithItsLine) {
  // The trailing numbers are the script's line numbers that the expected list refers to; lines
  // absent from that list, such as cthis helper or the call through s, are ones the check accepts.
  WriteScript(
      "push \"g\"\n"             // 1
      "call gameapi, play\n"     // 2
      "jump here\n"              // 3
      "game g\n"                 // 4
      "method init\n"            // 5
      "  mov a\n"                // 6
      "  ret 1\n"                // 7
      "  push 1, 2, 3\n"         // 8
      "  call gameapi, paly\n"   // 9
      "  cthis helper\n"         // 10
      "  new strin, s\n"         // 11
      "  new hero, h\n"          // 12
      "  new m, x\n"             // 13
      "  jmp nowhere\n"          // 14
      "  push $1000\n"           // 15
      "  push \"dyn\"\n"         // 16
      "  call s, dyn\n"          // 17
      "  clparent hero, init\n"  // 18
      "method helper\n"          // 19
      "end method\n"             // 20
      "end class\n"              // 21
      "class c\n"                // 22
      "method init\n"            // 23
      "end method\n"             // 24
      "module m\n"               // 25
      "end module\n"             // 26
      "end method\n"             // 27
      "class d\n"                // 28
      "method init\n");          // 29
  Outcome o = Run({"--check"});
  // Any error makes the check end with 1; the next test shows that warnings alone leave it at 0.
  EXPECT_EQ(o.Status, 1);
  EXPECT_EQ(o.Out,
            "scripts/main:3: wrong instruction jump\n"
            "scripts/main:6: \"mov\" takes 2 operands, 1 given\n"
            "scripts/main:7: \"ret\" takes no operands, 1 given\n"
            "scripts/main:8: \"push\" takes 1 operand, 3 given\n"
            "scripts/main:9: no built-in type and no class defines method \"paly\"\n"
            "scripts/main:11: new of \"strin\": no type word and no class of that name\n"
            "scripts/main:12: new of \"hero\": no type word and no class of that name\n"
            "scripts/main:13: new of \"m\": a module is not a class; \"new\" cannot create it\n"
            "scripts/main:14: no such label nowhere\n"
            "scripts/main:15: local $1000 is beyond the 1000 locals\n"
            "scripts/main:18: clparent of \"hero\": no type word and no class of that name\n"
            "scripts/main:19: warning: method helper inside method init: \"end method\" missing\n"
            "scripts/main:21: warning: \"end class\" closes game g\n"
            "scripts/main:25: warning: module m inside class c: \"end class\" missing\n"
            "scripts/main:27: warning: \"end method\" without an open method\n"
            "scripts/main:28: warning: class d is never ended\n"
            "scripts/main:29: warning: method init is never ended\n");
  EXPECT_EQ(o.Err, "");
}

// Declarations left open are taken as they stand by a run and by the check alike: both warn
// and go on.
TEST_F(EngineRun, AMissingEndIsAWarningForTheCheckAndForARun) {
  // init calls helper even though helper opens inside it without an end method; the run still
  // reaches helper and prints "ran".
  WriteScript(
      "push \"g\"\n"            // 1
      "call gameapi, play\n"    // 2
      "game g\n"                // 3
      "method init\n"           // 4
      "  cthis helper\n"        // 5
      "  call gameapi, exit\n"  // 6
      "method helper\n"         // 7
      "  new string, s\n"       // 8
      "  mov s, \"ran\"\n"      // 9
      "  call s, print\n"       // 10
      "end method\n"            // 11
      "end game\n");            // 12
  const std::string warning =
      "scripts/main:7: warning: method helper inside method init: \"end method\" missing\n";
  Outcome check = Run({"--check"});
  EXPECT_EQ(check.Status, 0);
  EXPECT_EQ(check.Out, warning);
  EXPECT_EQ(check.Err, "");
  Outcome run = Run({"."});
  EXPECT_EQ(run.Status, 0);
  // Engine messages begin with a line feed and end without one; on a run the warning moves to
  // standard error, whereas the check prints it on standard output.
  EXPECT_EQ(run.Out, "\nstring s: ran");
  EXPECT_EQ(run.Err, warning);

  // The last line without a line feed: that is the one problem; its "end game" still counts.
  WriteScript("push \"g\"\ncall gameapi, play\ngame g\nmethod init\nend method\nend game");
  check = Run({"--check"});
  EXPECT_EQ(check.Status, 1);
  EXPECT_EQ(check.Out, "scripts/main:6: script ends without a line feed after: end game\n");
}

TEST_F(EngineRun, CheckPassesAGoodGameAndNamesAMissingScript) {
  // A folder given on the command line replaces the working directory as the game to check.
  Outcome demo = Run({"--check", std::string(ADV_SOURCE_DIR) + "/games/demo"});
  EXPECT_EQ(demo.Status, 0);
  EXPECT_EQ(demo.Out, "");

  Write("scripts/game", "nothing\n");
  Outcome missing = Run({"--check"});
  EXPECT_EQ(missing.Status, 1);
  EXPECT_EQ(missing.Out, "scripts/nothing: failed to open asm file!\n");
}

TEST_F(EngineRun, RunTimeErrorsAndMissingFilesNameThemOnStandardError) {
  WriteScript(
      "push \"g\"\ncall gameapi, play\ngame g\nmethod init\n  mov missing, 1\n"
      "end method\nend game\n");
  Outcome o = Run({"."});
  EXPECT_EQ(o.Status, 1);
  EXPECT_NE(o.Out.find("\nno such var: missing"), std::string::npos) << o.Out;
  EXPECT_EQ(o.Err,
            "scripts/main:5: mov missing, 1\n"
            "scripts/main:5: in game g, class g, object g, method init\n");

  Write("scripts/game", "nothing\n");
  o = Run({"."});
  EXPECT_EQ(o.Status, 1);
  EXPECT_NE(o.Out.find("failed to open asm file!"), std::string::npos) << o.Out;
  EXPECT_EQ(o.Err, "scripts/nothing: cannot open the script file: No such file or directory\n");
}

// Calling a gameapi method nobody answers is only a warning: --quiet removes it from standard
// error, but standard output and status stay the same.
TEST_F(EngineRun, QuietSilencesWarningsOnly) {
  WriteScript(
      "push \"g\"\ncall gameapi, play\ngame g\nmethod init\n  call gameapi, nothing\n"
      "  call gameapi, exit\nend method\nend game\n");
  Outcome loud = Run({"."});
  Outcome quiet = Run({"--quiet", "."});
  EXPECT_EQ(loud.Status, 0);
  EXPECT_EQ(quiet.Status, 0);
  EXPECT_EQ(loud.Out, quiet.Out);
  EXPECT_EQ(loud.Err,
            "scripts/main:5: warning: nothing answers method \"nothing\" of gameapi (gameapi); the "
            "call does nothing\n");
  EXPECT_EQ(quiet.Err, "");
}

TEST_F(EngineRun, UnknownActiveGameIsNamedOnStandardError) {
  // An unknown activegame is reported with the names the program knows, yet the run still ends
  // with status 0.
  Write("configs/ruq_config",
        "<config><screen>320 240 32 0 0</screen><activegame>pyzaa</activegame></config>");
  Outcome o = Run({"."});
  EXPECT_EQ(o.Status, 0);
  EXPECT_EQ(o.Err,
            "activegame \"pyzaa\" names no game or tool this program knows; it knows asmgame, "
            "pyza, ptbuilder, gamechooser\n");
}

// --tool runs its tool or game in place of the configuration's activegame.
TEST_F(EngineRun, ToolOptionReplacesTheActiveGame) {
  // The same unknown activegame as above produces no message once --tool asmgame replaces it.
  Write("configs/ruq_config",
        "<config><screen>320 240 32 0 0</screen><activegame>pyzaa</activegame></config>");
  WriteScript(
      "push \"g\"\ncall gameapi, play\n"
      "game g\nmethod init\nnew string, s\nmov s, \"ran\"\ncall s, print\n"
      "call gameapi, exit\nend method\nend game\n");
  Outcome o = Run({"--tool", "asmgame", "."});
  EXPECT_EQ(o.Status, 0) << o.Err;
  EXPECT_EQ(o.Err, "");
  EXPECT_NE(o.Out.find("string s: ran"), std::string::npos) << o.Out;
}

// What a save killed mid-way left in the game folder is gone after the next start.
TEST_F(EngineRun, AStartSweepsTheTemporaryFilesOfKilledSaves) {
  // A file named like a writer's temporary file, left beside a real save name, must be gone after
  // a start that does nothing but exit.
  Write("vars.txt.advtmpAbC123", "half a save");
  WriteScript(
      "push \"g\"\ncall gameapi, play\ngame g\nmethod init\n  call gameapi, exit\n"
      "end method\nend game\n");
  EXPECT_EQ(Run({"."}).Status, 0);
  EXPECT_FALSE(std::filesystem::exists(Folder + "/vars.txt.advtmpAbC123"));
}

// A script that loops for ever still ends on SIGTERM, with where it was; the message it
// printed before reached the pipe at once.
TEST_F(EngineRun, SigtermEndsALoopingScript) {
  WriteScript(
      "push \"g\"\ncall gameapi, play\ngame g\nmethod init\n  new string, s\n"
      "  mov s, \"looping\"\n  call s, print\nl:\n  jmp l\nend method\nend game\n");
  Outcome o = RunUntil("string s: looping", SIGTERM);
  EXPECT_EQ(o.Status, 128 + SIGTERM) << o.Err;
  EXPECT_EQ(o.Err,
            "advengine: stopped by SIGTERM\n"
            "scripts/main:9: jmp l\n"
            "scripts/main:9: in game g, class g, object g, method init\n");
}

TEST_F(EngineRun, SigintEndsAGameWaitingForInput) {
  // Here init returns and the game idles waiting for input, so SIGINT interrupts no script and
  // standard error holds only the stop line, with no location.
  WriteScript(
      "push \"g\"\ncall gameapi, play\ngame g\nmethod init\n  new string, s\n"
      "  mov s, \"waiting\"\n  call s, print\nend method\nend game\n");
  Outcome o = RunUntil("string s: waiting", SIGINT);
  EXPECT_EQ(o.Status, 128 + SIGINT) << o.Err;
  EXPECT_EQ(o.Err, "advengine: stopped by SIGINT\n");
}

}  // namespace
