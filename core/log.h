// The engine's one way out. Every message for the game author goes through EngineMessage
// (standard output); the few reports that belong on standard error go through EngineError;
// every fatal stop goes through FatalError / EngineExit, which flush both streams first.
#pragma once

#include <cstdarg>

namespace adv {

void EngineMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
void EngineMessageV(const char* format, va_list args);
void EngineError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes the message to standard output, then ends the process with `status`.
[[noreturn]] void FatalError(int status, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Ends the process with `status` after flushing every stream.
[[noreturn]] void EngineExit(int status);

}  // namespace adv
