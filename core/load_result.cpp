/*
 * Turns a LoadResult or FileKind into the short phrase a loader's warning uses, and gives each
 * FileKind the largest size ReadWholeFile reads whole: 64 MiB for text and pictures, 256 MiB for
 * frame packs and sounds, 512 MiB for XCF.
 */
#include "core/load_result.h"

namespace adv {

const char* Describe(LoadResult result) {
  switch (result) {
    case LoadResult::Loaded:
      return "loaded";
    case LoadResult::Repaired:
      return "repaired";
    case LoadResult::Missing:
      return "missing";
    case LoadResult::Damaged:
      return "damaged";
    case LoadResult::TooLarge:
      return "too large";
    case LoadResult::NotAFile:
      return "not a regular file";
  }
  // Reached only by a value outside the listed enumerators, since every case returns.
  return "?";
}

size_t FileSizeLimit(FileKind kind) {
  constexpr size_t kMiB = size_t{1} << 20;
  switch (kind) {
    case FileKind::Text:
    case FileKind::Picture:
      return 64 * kMiB;
    case FileKind::FramePack:
    case FileKind::Sound:
      return 256 * kMiB;
    case FileKind::Xcf:
      return 512 * kMiB;
  }
  // A kind outside the enumerators gets the smallest limit.
  return 64 * kMiB;
}

const char* KindName(FileKind kind) {
  switch (kind) {
    case FileKind::Text:
      return "text file";
    case FileKind::Picture:
      return "picture";
    case FileKind::FramePack:
      return "packed frame file";
    case FileKind::Sound:
      return "sound";
    case FileKind::Xcf:
      return "XCF file";
  }
  return "file";
}

}  // namespace adv
