#include "core/log.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>

namespace adv {

volatile std::sig_atomic_t gStopSignal = 0;

namespace {
FatalReporter gReporter = nullptr;
MessageSink gSink = nullptr;
bool gQuiet = false;
WarningPlace gPlace = nullptr;

std::unordered_set<std::string>& WarnedKeys() {
  static std::unordered_set<std::string> keys;
  return keys;
}

extern "C" void OnStopSignal(int sig) {
  gStopSignal = sig;
}

const char* SignalName(int sig) {
  switch (sig) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "a signal";
  }
}
}  // namespace

std::string FormatText(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}

void EngineMessageV(const char* format, va_list args) {
  if (gSink) {
    gSink(FormatText(format, args).c_str());
    return;
  }
  std::vfprintf(stdout, format, args);
  // Messages start with their line break, so without a flush the newest one would wait
  // for the next before a terminal shows it.
  std::fflush(stdout);
}

void EngineMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  EngineMessageV(format, args);
  va_end(args);
}

void SetMessageSink(MessageSink sink) {
  gSink = sink;
}

void EngineError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fflush(stderr);
}

void WarnV(const char* format, va_list args) {
  if (gQuiet) return;
  std::string text = FormatText(format, args);
  // A text that still carries a message's leading or trailing line breaks is trimmed, so two
  // warnings never share a line and none leaves an empty one.
  while (!text.empty() && (text.front() == '\n' || text.front() == '\r')) text.erase(0, 1);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const std::string where = gPlace ? gPlace() : std::string();
  const std::string key = where + "\n" + text;
  if (!WarnedKeys().emplace(key).second) return;
  // Standard output may hold a script's unfinished line: flush it first so the two streams
  // interleave in the order things happened.
  std::fflush(stdout);
  if (where.empty())
    std::fprintf(stderr, "%s\n", text.c_str());
  else
    std::fprintf(stderr, "%s: warning: %s\n", where.c_str(), text.c_str());
  std::fflush(stderr);
}

void Warn(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WarnV(format, args);
  va_end(args);
}

void SetWarningPlace(WarningPlace place) {
  gPlace = place;
}

void SetWarningsQuiet(bool quiet) {
  gQuiet = quiet;
}

bool WarningsQuiet() {
  return gQuiet;
}

void ResetWarnings() {
  WarnedKeys().clear();
}

void FatalError(int status, const char* format, ...) {
  va_list args;
  va_start(args, format);
  EngineMessageV(format, args);
  va_end(args);
  EndFatal(status);
}

void EndFatal(int status) {
  std::fflush(stdout);
  if (gReporter) gReporter();
  std::fflush(stderr);
  throw ScriptError(status);
}

void EngineExit(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(status);
}

void SetFatalReporter(FatalReporter reporter) {
  gReporter = reporter;
}

void InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void StopBySignal() {
  const int sig = gStopSignal;
  std::fflush(stdout);
  std::fprintf(stderr, "advengine: stopped by %s\n", SignalName(sig));
  if (gReporter) gReporter();
  EngineExit(128 + sig);
}

}  // namespace adv
