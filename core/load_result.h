// What became of loading a file: the one result style of every loader in the engine and the
// tools (pictures, frame files, descriptions, walk graphs, data files, XCF files).
//
// A loader returns a LoadResult, or hands one back beside its value, and writes at most one
// warning naming the file and the fault; the caller decides whether the result is fatal.
#pragma once

#include <cstddef>
#include <cstdint>

namespace adv {

enum class LoadResult {
  Loaded,    // read as it stands
  Repaired,  // read, with faults that one message reported; what made sense was kept
  Missing,   // the file cannot be opened (or read); nothing reported
  Damaged,   // it opens, but its content is refused
  TooLarge,  // it is larger than the limit for its kind (see FileKind)
  NotAFile,  // it names a folder, a device, a pipe: nothing with an end to read up to
};

// A short English phrase for messages: "loaded", "repaired", "missing", "damaged",
// "too large", "not a regular file".
const char* Describe(LoadResult result);

// Something was read: Loaded or Repaired.
inline bool IsLoaded(LoadResult result) {
  return result == LoadResult::Loaded || result == LoadResult::Repaired;
}

// The kinds of file the engine reads, each with the largest size it reads whole. A larger file
// is refused with one warning before anything is read, so that a wrong name (a device, a
// pipe, a huge file) costs no memory. The limits are documented in docs/script-language.md.
enum class FileKind {
  Text,       // scripts, animation descriptions, menus, strings, data tables, vectors,
              // walk graphs, documents, configuration: 64 MiB
  Picture,    // PNG and BMP pictures: 64 MiB
  FramePack,  // ".ruq" and ".r16" packed frames: 256 MiB
  Sound,      // sounds and music checked before SDL_mixer reads them: 256 MiB
  Xcf,        // GIMP pictures read by the layer export: 512 MiB
};

size_t FileSizeLimit(FileKind kind);
// "text file", "picture", "packed frame file", "sound", "XCF file".
const char* KindName(FileKind kind);

}  // namespace adv
