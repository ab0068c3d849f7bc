/*
 * Starts the shell: an optional first argument names the game folder to enter, then SDL audio and
 * video open on an 800x600 software window. The loop flips the screen about every 33 ms until left
 * Alt+F4 ends it; closing the window exits at once.
 */
#include "shell/entry.h"

#include <SDL.h>
#include <unistd.h>

#include "foundation/log.h"

int EngineMain(int argc, char** argv) {
  if (argc > 1 && chdir(argv[1]) != 0) {
    EngineMessage("\ncannot enter game folder %s\n", argv[1]);
    return 1;
  }
  if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO) < 0) {
    EngineMessage("unable to initiazlize SDL: %s\n", SDL_GetError());
    return -1;
  }
  SDL_Surface* screen = SDL_SetVideoMode(800, 600, 0, SDL_SWSURFACE);
  if (!screen) {
    SDL_Quit();
    FatalError(1, "\ncannot set the video mode: %s\n", SDL_GetError());
  }
  bool running = true;
  while (running) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) EngineExit(0);
      if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F4 &&
          (SDL_GetModState() & KMOD_LALT))
        running = false;
    }
    SDL_Flip(screen);
    SDL_Delay(33);
  }
  SDL_Quit();
  return 0;
}
