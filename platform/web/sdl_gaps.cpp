// SDL 1.2 and C library functions the engine calls that the browser's SDL lacks, or offers only
// as JavaScript that throws when called; a C definition here takes their place when the page is
// linked, and does the whole job.
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdlib>
#include <unordered_map>

extern "C" {

SDL_Surface* SDL_DisplayFormat(SDL_Surface* surface) {
  SDL_Surface* screen = SDL_GetVideoSurface();
  if (!surface || !screen) return nullptr;
  return SDL_ConvertSurface(surface, screen->format, SDL_SWSURFACE);
}

int Mix_FadeInMusic(Mix_Music* music, int loops, int) {
  return Mix_PlayMusic(music, loops);
}

// The browser's music is an audio element the engine cannot place: every piece counts as one
// that starts from its beginning (the engine keeps the saved place in its own counter).
Mix_MusicType Mix_GetMusicType(const Mix_Music*) {
  return MUS_NONE;
}

int Mix_SetMusicPosition(double) {
  return -1;
}

int Mix_QuerySpec(int* frequency, Uint16* format, int* channels) {
  // What the engine opens (platform/video.cpp); the browser mixes at its own rate.
  if (frequency) *frequency = 44100;
  if (format) *format = AUDIO_S16LSB;
  if (channels) *channels = 2;
  return 1;
}

// The browser's mixer plays each channel at the channel's volume; a chunk's own volume is kept
// for the engine to read back.
int Mix_VolumeChunk(Mix_Chunk* chunk, int volume) {
  static std::unordered_map<Mix_Chunk*, int> volumes;
  auto found = volumes.find(chunk);
  const int old = found == volumes.end() ? MIX_MAX_VOLUME : found->second;
  if (chunk && volume >= 0) volumes[chunk] = volume > MIX_MAX_VOLUME ? MIX_MAX_VOLUME : volume;
  return old;
}

// Zooms first, then turns: the same size as SDL_gfx's single pass.
SDL_Surface* rotozoomSurfaceXY(SDL_Surface* source, double angle, double zoomX, double zoomY,
                               int smooth) {
  if (!source) return nullptr;
  if (zoomX == zoomY) return rotozoomSurface(source, angle, zoomX, smooth);
  SDL_Surface* zoomed = zoomSurface(source, zoomX, zoomY, smooth);
  if (!zoomed) return nullptr;
  SDL_Surface* turned = rotozoomSurface(zoomed, angle, 1.0, smooth);
  SDL_FreeSurface(zoomed);
  return turned;
}

}  // extern "C"

// Every surface of the browser's SDL keeps its pixels as the canvas does, bytes R, G, B, A,
// whatever masks it was created with; the page's glue (web/post.js) calls this for each new
// surface, so that masks, shifts and losses describe the bytes as they really are.
extern "C" EMSCRIPTEN_KEEPALIVE void WebFixSurfaceFormat(SDL_Surface* surface) {
  if (!surface || !surface->format || surface->format->BitsPerPixel != 32) return;
  SDL_PixelFormat* f = surface->format;
  f->Rmask = 0x000000FF;
  f->Gmask = 0x0000FF00;
  f->Bmask = 0x00FF0000;
  f->Amask = 0xFF000000;
  f->Rshift = 0;
  f->Gshift = 8;
  f->Bshift = 16;
  f->Ashift = 24;
  f->Rloss = f->Gloss = f->Bloss = f->Aloss = 0;
}

// The browser's SDL ignores colour keys; the key's pixels become transparent instead, which
// draws the same.
extern "C" int SDL_SetColorKey(SDL_Surface* surface, int flag, Uint32 key) {
  if (!surface) return -1;
  if (!(flag & SDL_SRCCOLORKEY)) {
    surface->flags &= ~Uint32{SDL_SRCCOLORKEY};
    return 0;
  }
  surface->flags |= SDL_SRCCOLORKEY;
  if (surface->format->BitsPerPixel != 32) return 0;
  const Uint32 rgb = surface->format->Rmask | surface->format->Gmask | surface->format->Bmask;
  SDL_LockSurface(surface);
  for (int y = 0; y < surface->h; ++y) {
    auto* row =
        reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < surface->w; ++x)
      if ((row[x] & rgb) == (key & rgb)) row[x] &= rgb;
  }
  SDL_UnlockSurface(surface);
  return 0;
}

// The C library of the browser build answers umask with a mask that leaves written files
// without any permission (so the page could not read them back to keep them); a process's usual
// mask instead.
extern "C" mode_t umask(mode_t mask) {
  static mode_t current = 022;
  const mode_t old = current;
  current = mask & 0777;
  return old;
}
