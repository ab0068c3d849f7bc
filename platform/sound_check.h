// Structure checks of sound data before it reaches SDL_mixer.
//
// SDL_mixer's loaders walk the chunks of RIFF/WAVE and AIFF data by their stated lengths and
// do not notice the end of the file: a chunk length that points past the end, or a file
// without its format or sample chunk, keeps them reading stale bytes for ever. A format chunk
// with no channels or an absurd sample rate sends SDL's converter into an endless loop, or
// past its table of filters. Such data is refused here: the chunks are walked the way the
// libraries walk them, every chunk they visit must lie inside the data, and the format must be
// one they convert safely (PCM, 8 or 16 bits, 1 to 8 channels, 1000 to 192000 Hz).
#pragma once

#include <cstddef>
#include <cstdint>

namespace adv {

// Null when the data may be handed to SDL_mixer, otherwise a short reason for messages.
// RIFF/WAVE and AIFF data are checked; other formats are not examined.
const char* CheckSoundData(const uint8_t* data, size_t size);

// The same for a file that SDL_mixer will stream from the disk: only the chunk headers the
// libraries visit are read.
const char* CheckSoundFile(const char* path);

}  // namespace adv
