// The engine's packed frame files: ".ruq" (raw 32-bit pixels) and ".r16" (5-6-5 colour plus
// an 8-bit alpha plane), both run-length coded row by row, many frames per file.
//
// Files are untrusted: a reader checks every size and run against the bytes present, gives
// one message line for a malformed file and keeps the complete frames before the fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/load_result.h"
#include "platform/video.h"

namespace adv {

enum class FrameFormat { Ruq, R16 };

constexpr int kFrameHeaderSize = 41;

// The first 4 bytes of a packed file, for sizing the frames array: 0 when the file cannot be
// read or the count is negative, and never more frames than the file has bytes for.
int ReadFrameCount(const char* path);

// `frames` must hold ReadFrameCount(path) entries; `loaded` gets the number of frames stored.
// Loaded: every frame of the file; Repaired: the frames before a fault (or all of them, with
// bytes after the last), reported; Damaged: nothing usable, reported; TooLarge: the frames
// together pass the pixel budget, reported; Missing, NotAFile: as the file reader says.
LoadResult LoadRuq(SurfaceView* frames, const char* path, int& loaded);
LoadResult LoadR16(SurfaceView* frames, const char* path, int& loaded);
// The same with the array's size given: no more than `capacity` frames are read and stored.
LoadResult LoadRuq(SurfaceView* frames, int capacity, const char* path, int& loaded);
LoadResult LoadR16(SurfaceView* frames, int capacity, const char* path, int& loaded);
// Reads from memory; `name` is only used in messages.
LoadResult LoadFramesFromMemory(FrameFormat format, const uint8_t* data, size_t size,
                                SurfaceView* frames, int capacity, const char* name, int& loaded);

// Return false when nothing was written (the "brak img" cases and unwritable files).
bool SaveRuq(const SurfaceView* view, const char* path, int first);
bool SaveR16(const SurfaceView* view, const char* path, int first);
void SaveRuqSeq(const SurfaceView* views, const char* path, int n);
void SaveR16Seq(const SurfaceView* views, const char* path, int n);

// Appends one encoded frame (header and body) to `out`.
void EncodeFrame(FrameFormat format, const SurfaceView& view, std::vector<uint8_t>* out);

}  // namespace adv
