#include "core/log.h"

#include <cstdio>
#include <cstdlib>

namespace adv {

void EngineMessageV(const char* format, va_list args) {
  std::vfprintf(stdout, format, args);
}

void EngineMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  EngineMessageV(format, args);
  va_end(args);
}

void EngineError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fflush(stderr);
}

void FatalError(int status, const char* format, ...) {
  va_list args;
  va_start(args, format);
  EngineMessageV(format, args);
  va_end(args);
  EngineExit(status);
}

void EngineExit(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(status);
}

}  // namespace adv
