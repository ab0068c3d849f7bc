// Picture loading of the browser build. The browser's SDL decodes only pictures the page
// preloaded by name; the engine hands SDL_image the file's bytes (after checking them), so
// those are decoded here with stb_image (compiled in zlib_shim.cpp).
#include <emscripten.h>
#include <stb_image.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The memory behind one of the browser's RWops (an id into its table): 1 with the address and
// size, 2 with the file name's length when it names a file, 0 when it is unknown.
EM_JS(int, WebRwopsSource, (void* rw, int* address, int* size), {
  var r = SDL.rwops[rw];
  if (!r) return 0;
  if (typeof r.filename == 'string') {
    HEAP32[size >> 2] = lengthBytesUTF8(r.filename);
    return 2;
  }
  HEAP32[address >> 2] = r.bytes;
  HEAP32[size >> 2] = r.count;
  return 1;
});

EM_JS(void, WebRwopsName, (void* rw, char* out, int size),
      { stringToUTF8(SDL.rwops[rw].filename, out, size); });

bool ReadSource(SDL_RWops* rw, std::vector<unsigned char>& bytes) {
  int address = 0, size = 0;
  switch (WebRwopsSource(rw, &address, &size)) {
    case 1: {
      const auto* p = reinterpret_cast<const unsigned char*>(address);
      bytes.assign(p, p + size);
      return true;
    }
    case 2: {
      std::vector<char> name(static_cast<size_t>(size) + 1);
      WebRwopsName(rw, name.data(), size + 1);
      FILE* file = std::fopen(name.data(), "rb");
      if (!file) return false;
      unsigned char buffer[65536];
      size_t n = 0;
      while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
      std::fclose(file);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

extern "C" {

SDL_Surface* IMG_Load_RW(SDL_RWops* source, int freeSource) {
  std::vector<unsigned char> bytes;
  const bool read = ReadSource(source, bytes);
  if (freeSource) SDL_FreeRW(source);
  if (!read || bytes.empty()) {
    SDL_SetError("cannot read the picture");
    return nullptr;
  }
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!pixels) {
    SDL_SetError("%s", stbi_failure_reason());
    return nullptr;
  }
  const bool alpha = channels == 2 || channels == 4;
  SDL_Surface* surface =
      SDL_CreateRGBSurface(SDL_SWSURFACE | (alpha ? SDL_SRCALPHA : 0), w, h, 32, 0x000000FF,
                           0x0000FF00, 0x00FF0000, alpha ? 0xFF000000 : 0);
  if (surface) {
    // The surface's bytes are R, G, B, A like stb's.
    SDL_LockSurface(surface);
    for (int y = 0; y < h; ++y)
      std::memcpy(static_cast<Uint8*>(surface->pixels) + y * surface->pitch,
                  pixels + static_cast<size_t>(y) * w * 4, static_cast<size_t>(w) * 4);
    SDL_UnlockSurface(surface);
  }
  stbi_image_free(pixels);
  return surface;
}

SDL_Surface* IMG_LoadTyped_RW(SDL_RWops* source, int freeSource, char*) {
  return IMG_Load_RW(source, freeSource);
}

SDL_Surface* IMG_Load(const char* path) {
  return IMG_Load_RW(SDL_RWFromFile(path, "rb"), 1);
}

}  // extern "C"
