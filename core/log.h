// The engine's one way out, in two channels. The messages a game's documentation defines go
// through EngineMessage (standard output, flushed at once so that a terminal shows them while
// the game runs), or EngineError for the few defined for standard error. Every message the
// engine adds on top of those (damaged files, refused arguments, dropped values, limits) is a
// warning through Warn, on standard error, so that standard output holds only the script's own
// output and the defined messages. Every fatal stop goes through FatalError / EndFatal, which
// throw ScriptError for the program's top level to end with its status.
#pragma once

#include <csignal>
#include <cstdarg>
#include <exception>
#include <string>

namespace adv {

void EngineMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text printf would write for `format` and `args`.
std::string FormatText(const char* format, va_list args);

void EngineMessageV(const char* format, va_list args);
void EngineError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Where EngineMessage's texts go instead of standard output (a debug adapter, which owns
// standard output, sends them to its client); null: standard output.
using MessageSink = void (*)(const char* text);
void SetMessageSink(MessageSink sink);

// The one channel for messages the engine adds (damaged files, refused arguments, dropped
// values, limits): a warning on standard error, never mixed into the script's own output.
// While a script instruction runs, the place provider (installed by the script machine)
// gives its position and the line reads `scripts/FILE:LINE: warning: TEXT`; otherwise it is
// `TEXT` alone. Each text is written once per place; nothing at all while warnings are quiet.
// The text needs no line end and no leading line break.
void Warn(const char* format, ...) __attribute__((format(printf, 1, 2)));
void WarnV(const char* format, va_list args);
// Returns the position of the running script instruction ("scripts/main:12"), or "" when no
// instruction runs.
using WarningPlace = std::string (*)();
void SetWarningPlace(WarningPlace place);

void SetWarningsQuiet(bool quiet);
bool WarningsQuiet();
// Forgets which warnings were written (tests).
void ResetWarnings();

// The one error that stops a run: a script error (status 1) or a fatal engine error (1 or 2).
// Its message is on standard output and where it happened on standard error by the time it is
// thrown (while the script machine's run frames still say where). It is caught in exactly two
// places: the program's top level, which ends the program with Status(), and the checker
// (--check), which records it as a problem of the line. Nothing else catches it, so every
// engine frame between the two unwinds through its destructors.
class ScriptError : public std::exception {
 public:
  explicit ScriptError(int status) : Status_(status) {}
  int Status() const { return Status_; }
  const char* what() const noexcept override { return "fatal script or engine error"; }

 private:
  int Status_;
};

// Writes the message to standard output, then throws ScriptError(status) through EndFatal.
[[noreturn]] void FatalError(int status, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Ends the process with `status` after flushing every stream (a window closed, a signal).
[[noreturn]] void EngineExit(int status);

// Stops the run after a fatal error whose message is written: the reporter writes where it
// happened on standard error, then ScriptError(status) is thrown.
[[noreturn]] void EndFatal(int status);

// Writes where a fatal error happened (the script machine installs one while it exists);
// null: nothing.
using FatalReporter = void (*)();
void SetFatalReporter(FatalReporter reporter);

// SIGINT and SIGTERM. The handler only records the signal; long-running code (the script
// machine on backward jumps and calls, the frame loop once per frame) polls StopRequested()
// and calls StopBySignal(), which writes a message and where it happened on standard error
// and ends the process with status 128 + the signal number.
extern volatile std::sig_atomic_t gStopSignal;
void InstallStopSignals();
inline bool StopRequested() {
  return gStopSignal != 0;
}
[[noreturn]] void StopBySignal();

}  // namespace adv
