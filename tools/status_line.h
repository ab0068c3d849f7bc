// What the tools share for their status bars: a message formatted once, warned on standard
// error and kept for the bar.
#pragma once

#include <cstdarg>
#include <string>

namespace adv {

std::string FormatText(const char* format, va_list args);

}  // namespace adv
