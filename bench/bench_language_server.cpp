// The language server's answer to a change of a 10,000-line script: the whole text indexed and
// checked, and the diagnostics made ready to send. Bar: within 100 ms. The reference in the
// same run is the engine loading the same text as a game starts (the assembler alone, no
// checks, no index).
//
// The sides run in turns, each figure the best of the rounds, in process CPU time (the machine
// is shared).
//
//   bench_language_server [rounds]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/registry.h"
#include "bench_support.h"
#include "devtools/lsp_server.h"
#include "script/interpreter.h"

using namespace adv;

namespace {

constexpr double kBarMs = 100.0;

// A script like a large game's: classes with methods that call, compare, jump and make
// objects, a module, and games that inherit; one method call in 50 names a method nothing
// defines, so the checker has problems to report.
std::string LargeScript(int lines) {
  std::string s = "; a large game\npush \"room0\"\ncall gameapi, play\n";
  int written = 3;
  int n = 0;
  s += "module store\nmethod init\n  new int, count\nend method\nmethod add\n  add count, 1\n"
       "  pop count\nend method\nend module\n";
  written += 9;
  while (written < lines) {
    const std::string id = std::to_string(n);
    const size_t before = s.size();
    s += "class base" + id +
         "\nmethod clicked\n  call mouse, getpos\n  pop $a\n  pop $b\n"
         "  cmp $a, 100\n  jl left\n  call store, add\n  ret\nleft:\n  call store, " +
         std::string(n % 50 == 49 ? "ad" : "add") + "\nend method\nend class\n";
    s += "game room" + id + "\nparent base" + id +
         "\nmethod init\n  new img, back\n  push \"pictures/room.png\"\n  call back, load\n"
         "  push 10\n  push 20\n  call back, setpos\n  new string, say\n  mov say, \"hello\"\n"
         "  cthis clicked\nend method\nend game\n";
    written += static_cast<int>(std::count(s.begin() + static_cast<long>(before), s.end(), '\n'));
    ++n;
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
  if (rounds < 1) rounds = 1;
  RegisterScriptTypes();
  const std::string text = LargeScript(10000);
  int lineCount = 0;
  for (char c : text) lineCount += c == '\n';

  size_t sent = 0;
  LanguageServer server([&](const Json& m) { sent += m.dump().size(); });
  server.Handle(
      {{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", Json::object()}});
  const Json open = {
      {"jsonrpc", "2.0"},
      {"method", "textDocument/didOpen"},
      {"params", {{"textDocument", {{"uri", "file:///game/scripts/large"}, {"text", text}}}}}};
  const Json change = {{"jsonrpc", "2.0"},
                       {"method", "textDocument/didChange"},
                       {"params",
                        {{"textDocument", {{"uri", "file:///game/scripts/large"}}},
                         {"contentChanges", {{{"text", text}}}}}}};
  server.Handle(open);

  // A references request of a method every class calls, and a completion after "call store, ".
  int callLine = 0;
  for (size_t at = 0, l = 0; at < text.size() && !callLine; ++l) {
    const size_t end = text.find('\n', at);
    if (text.compare(at, 16, "  call store, ad") == 0) callLine = static_cast<int>(l);
    at = end + 1;
  }
  const Json position = {{"line", callLine}, {"character", 15}};
  const Json document = {{"uri", "file:///game/scripts/large"}};
  const Json references = {{"jsonrpc", "2.0"},
                           {"id", 2},
                           {"method", "textDocument/references"},
                           {"params", {{"textDocument", document}, {"position", position}}}};
  const Json completion = {{"jsonrpc", "2.0"},
                           {"id", 3},
                           {"method", "textDocument/completion"},
                           {"params", {{"textDocument", document}, {"position", position}}}};

  double load = 1e300, check = 1e300, index = 1e300, whole = 1e300, refs = 1e300, comp = 1e300;
  size_t problems = 0;
  for (int r = 0; r < rounds; ++r) {
    {
      double t0 = bench::CpuMs();
      Interpreter interp;
      interp.RunInitsOnLoad = false;
      interp.LoadSource(text.data(), text.size(), "scripts/large");
      load = std::min(load, bench::CpuMs() - t0);
    }
    {
      double t0 = bench::CpuMs();
      Interpreter interp;
      problems = interp.CheckSource(text.data(), text.size(), "scripts/large").size();
      check = std::min(check, bench::CpuMs() - t0);
    }
    {
      double t0 = bench::CpuMs();
      ScriptIndex idx;
      idx.Build(text);
      index = std::min(index, bench::CpuMs() - t0);
    }
    {
      double t0 = bench::CpuMs();
      server.Handle(change);
      whole = std::min(whole, bench::CpuMs() - t0);
    }
    {
      double t0 = bench::CpuMs();
      server.Handle(references);
      refs = std::min(refs, bench::CpuMs() - t0);
    }
    {
      double t0 = bench::CpuMs();
      server.Handle(completion);
      comp = std::min(comp, bench::CpuMs() - t0);
    }
  }
  std::printf("Language server on a %d-line script (%zu problems), best of %d rounds, CPU time\n",
              lineCount, problems, rounds);
  std::printf("%-52s %9.2f ms %6.2fx\n", "loading the script as a game starts (reference)", load,
              1.0);
  std::printf("%-52s %9.2f ms %6.2fx\n", "checking it (as --check does)", check, check / load);
  std::printf("%-52s %9.2f ms %6.2fx\n", "indexing it (names, uses, lines)", index, index / load);
  std::printf("%-52s %9.2f ms %6.2fx  bar <= %.0f ms%s\n",
              "didChange to diagnostics ready to send (all of it)", whole, whole / load, kBarMs,
              whole <= kBarMs ? ": met" : ": OVER BAR");
  std::printf("%-52s %9.2f ms %6.2fx\n", "references of a method called on every 27th line", refs,
              refs / load);
  std::printf("%-52s %9.2f ms %6.2fx\n", "completion of a module's methods", comp, comp / load);
  return sent > 0 ? 0 : 1;
}
