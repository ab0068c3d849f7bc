// Input of the browser build: the page's events with SDL 1.2's key numbers.
#pragma once

#include <SDL.h>

namespace adv {

// SDL 1.2's number for a key number of the browser's SDL (characters below 1024 are the same;
// keys without a character are 1024 + their scan code there); 0 for keys SDL 1.2 lacks.
int DesktopKeyOf(int browserKey);

// The next event of the page's queue, its key translated and the held-key array kept.
bool PollWebEvent(SDL_Event& event);

}  // namespace adv
