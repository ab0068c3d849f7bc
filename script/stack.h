// How built-in methods talk to the script machine: the value stack, the variable lookup and
// the fatal script errors.
//
// Arguments are popped last-pushed-first; results are pushed. PopString's text stays valid
// until the same stack register is written again. Pushing past the 1000 entries of the value
// stack, or popping an empty one, is a fatal script error (exit status 1).
#pragma once

#include "core/log.h"
#include "core/string.h"

namespace adv {

class Interpreter;
class ScriptObject;
class RegisterVar;

// The one interpreter, while the script machine exists.
extern Interpreter* gInterpreter;

void PushInt(int n);
void PushReal(float x);
void PushString(const char* text);
void PushString(const String& text);
int PopInt();
float PopReal();
const char* PopString();
// Register k (0 = ax ... 9 = $j) takes the top entry's type and value; returns the register.
RegisterVar* PopToReg(int k);

// The variable lookup of the running code: the active object's variables, its builder's, the
// interpreter's globals, the global object's, then the running game's. Null when none.
ScriptObject* LookupVar(const char* name);
// The same, or the fatal error "no such var:" with the name.
ScriptObject* GetVar(const char* name);

// Fatal script errors. Both write a line break and the message on standard output, where it
// happened on standard error, and throw ScriptError(1) (core/log.h), which ends the program
// with exit status 1; while checking (--check) the message is recorded as a problem instead. The
// "InContext" form first writes the context block (game, class, method) when a game is running.
[[noreturn]] void ScriptFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void ScriptFatalInContext(const char* format, ...)
    __attribute__((format(printf, 1, 2)));

// A warning for the game author on standard error, at the script line that runs now
// ("scripts/FILE:LINE: warning: ..."), once per line and text; nothing under --quiet. For
// what a script surely did not mean but the engine goes on from: a picture, sound or data
// file that failed to load.
void ScriptWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace adv
