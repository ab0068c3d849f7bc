/*
 * Reads and writes packed frame files: a little-endian 32-bit frame count, then frames made of a
 * fixed header and run-length coded pixels. Ruq frames hold one plane of 32-bit values; R16 frames
 * hold a 16-bit colour plane and an 8-bit alpha plane. Loading reads the whole file and checks
 * every wanted frame with ScanFrame before any surface is made, refusing the file when the frames
 * exceed a total pixel budget. Only then does it create surfaces and decode them with FillFrame.
 * Saving encodes views with EncodeFrame into one byte buffer that is written once through
 * WriteFileSafely. A single-frame save either starts a new file or raises the count of an existing
 * one and appends.
 */
#include "platform/frame_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/files.h"
#include "core/log.h"

namespace adv {

namespace {

// Warning prefixes: Tag is used on the load paths, SaveTag on the save paths.
const char* Tag(FrameFormat f) {
  return f == FrameFormat::Ruq ? "LoadRuq" : "LoadR16";
}
const char* SaveTag(FrameFormat f) {
  return f == FrameFormat::Ruq ? "SaveRuq" : "SaveR16";
}

// Appends v as four little-endian bytes; example: 0x01020304 becomes 04 03 02 01. Set32 writes the
// same order in place, to patch values known only later.
void Put32(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
  out->push_back(static_cast<uint8_t>(v >> 16));
  out->push_back(static_cast<uint8_t>(v >> 24));
}

void Set32(std::vector<uint8_t>* out, size_t at, uint32_t v) {
  (*out)[at] = static_cast<uint8_t>(v);
  (*out)[at + 1] = static_cast<uint8_t>(v >> 8);
  (*out)[at + 2] = static_cast<uint8_t>(v >> 16);
  (*out)[at + 3] = static_cast<uint8_t>(v >> 24);
}

// Reads four little-endian bytes; the caller must already have checked that four bytes remain.
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The same bytes taken as signed, so a stored 0xFFFFFFFF comes back negative and fails the
// callers' checks for negative counts.
int GetInt(const uint8_t* p) {
  return static_cast<int>(Get32(p));
}

// The whole file, read once; refused (with one warning) when it is not a regular file or is
// larger than the limit for packed frame files.
LoadResult ReadWholeFile(const char* path, std::vector<uint8_t>* out) {
  // Cleared first, so a failed read leaves an empty buffer.
  out->clear();
  size_t length = 0;
  LoadResult result = LoadResult::Missing;
  std::unique_ptr<char[]> data = adv::ReadWholeFile(path, &length, FileKind::FramePack, &result);
  if (!data) return result;
  out->assign(data.get(), data.get() + length);
  return LoadResult::Loaded;
}

// Every save goes through the engine's one safe writer (unique temporary file, sync, rename).
bool WriteFileSafely(const char* path, const std::vector<uint8_t>& bytes) {
  return WriteWholeFile(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The stored count, capped by how many frame headers the bytes after it could hold, and 0 for a
// short file or a negative count. Example: a file claiming 1000 frames whose remaining bytes fit
// two headers gives 2. LoadFile uses this as the capacity when none is given.
int ClampedCount(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 4) return 0;
  int count = GetInt(bytes.data());
  if (count < 0) return 0;
  const size_t room = (bytes.size() - 4) / kFrameHeaderSize;
  return static_cast<int>(std::min<size_t>(static_cast<size_t>(count), room));
}

// Run collectors used by the writer: a run is flushed when the value changes, when it reaches
// the format's longest run, and at every row end.
template <typename Emit>
class RunWriter {
 public:
  RunWriter(uint32_t maxRun, Emit emit) : Max(maxRun), Out(emit) {}
  // Flushes before adding when the value differs from the current run or the run is already Max
  // long. Example with Max 255: 300 equal values emit a run of 255 on the 256th Add, and a run of
  // 45 at the next Flush.
  void Add(uint32_t value) {
    if (Len > 0 && (value != Value || Len == Max)) Flush();
    Value = value;
    ++Len;
  }
  // Emits only a non-empty run and resets the length, so a second Flush in a row emits nothing.
  void Flush() {
    if (Len > 0) Out(Len, Value);
    Len = 0;
  }

 private:
  uint32_t Max;
  Emit Out;
  uint32_t Value = 0;
  uint32_t Len = 0;
};

// Frame structure found by the checking pass, before any pixel memory is taken.
struct FrameLayout {
  // Copied from the header. After ScanFrame succeeds, W and H are within the surface limits.
  int X = 0, Y = 0, W = 0, H = 0;
  bool Alpha = false;
  size_t Body = 0;       // first colour run
  size_t AlphaRuns = 0;  // first alpha run (".r16")
  size_t End = 0;        // first byte after the frame
};

// Checks one run-coded plane: runs of `runSize` bytes whose first byte(s) hold the length.
// Returns false when the runs leave the data or overshoot the pixel count.
bool ScanRuns(const uint8_t* data, size_t size, size_t pos, int64_t pixels, size_t runSize,
              bool wideLength, size_t* end, const char** why) {
  // Walks the run headers only, subtracting each length from the pixels left until the frame is
  // covered exactly.
  while (pixels > 0) {
    // pos is compared with size first, so size - pos cannot wrap when pos is already past the end.
    if (pos > size || size - pos < runSize) {
      *why = "truncated";
      return false;
    }
    // The length is one byte, or two little-endian bytes for Ruq. A zero length counts as one
    // pixel, as FillFrame reads it.
    int64_t n = wideLength ? (data[pos] | (data[pos + 1] << 8)) : data[pos];
    if (n == 0) n = 1;
    // A run longer than the pixels left would write past the surface, so the frame is refused.
    if (n > pixels) {
      *why = "run past the end of the frame";
      return false;
    }
    pixels -= n;
    pos += runSize;
  }
  *end = pos;
  return true;
}

// Validates one frame starting at pos and fills in its layout; why names the fault for the
// caller's warning. The header is read back where EncodeFrame writes it: X, Y, W and H at offsets
// 4, 8, 12 and 16, and the alpha flag at byte 40.
bool ScanFrame(FrameFormat format, const uint8_t* data, size_t size, size_t pos, FrameLayout* f,
               const char** why) {
  if (pos > size || size - pos < kFrameHeaderSize) {
    *why = "truncated";
    return false;
  }
  const uint8_t* h = data + pos;
  f->X = GetInt(h + 4);
  f->Y = GetInt(h + 8);
  f->W = GetInt(h + 12);
  f->H = GetInt(h + 16);
  f->Alpha = h[40] != 0;
  // The area is taken in 64 bits, so two large sides cannot overflow int before the limits are
  // compared.
  if (f->W < 0 || f->H < 0 || f->W > kMaxSurfaceSide || f->H > kMaxSurfaceSide ||
      int64_t{f->W} * f->H > kMaxSurfacePixels) {
    *why = "bad frame size";
    return false;
  }
  const int64_t pixels = int64_t{f->W} * f->H;
  pos += kFrameHeaderSize;
  // A Ruq frame has one plane of 6-byte runs: a 16-bit length, then a 32-bit pixel value.
  if (format == FrameFormat::Ruq) {
    f->Body = pos;
    return ScanRuns(data, size, pos, pixels, 6, true, &f->End, why);
  }
  // An R16 frame begins with a 32-bit offset to its alpha plane, counted from the start of that
  // offset field.
  if (size - pos < 4) {
    *why = "truncated";
    return false;
  }
  // Example: a frame written with two colour runs stores 10 (4 for this field plus 3 per run), so
  // its alpha runs start right after the colour runs. A gap between the two planes is accepted.
  const uint32_t offset = Get32(data + pos);
  f->Body = pos + 4;
  size_t colourEnd = 0;
  // Colour runs are 3 bytes: a one-byte length and a 16-bit 5-6-5 colour.
  if (!ScanRuns(data, size, f->Body, pixels, 3, false, &colourEnd, why)) return false;
  // The alpha plane may not overlap the colour runs nor start beyond the file.
  if (offset < 4 || offset > size - pos || pos + offset < colourEnd) {
    *why = "bad alpha offset";
    return false;
  }
  // Alpha runs are 2 bytes, a length and an alpha value; where they end is the frame's end.
  f->AlphaRuns = pos + offset;
  return ScanRuns(data, size, f->AlphaRuns, pixels, 2, false, &f->End, why);
}

// True when the pixels are 32-bit and red, green and blue sit in the bytes the decoded values use,
// so those values can be stored without MakePixel.
bool IsStandard8888(const SDL_Surface* s) {
  const SDL_PixelFormat* f = s->format;
  return f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000 && f->Gmask == 0x0000FF00 &&
         f->Bmask == 0x000000FF && (f->Amask == 0 || f->Amask == 0xFF000000);
}

// Fills the surface from a checked frame. Runs may cross rows; they never pass the frame.
void FillFrame(FrameFormat format, const uint8_t* data, const FrameLayout& f, SDL_Surface* s) {
  const int W = f.W, H = f.H;
  // An empty frame has nothing to fill, and this return keeps W from being a zero divisor below.
  if (W == 0 || H == 0) return;
  const bool raw = IsStandard8888(s);
  const int bpp = s->format->BytesPerPixel;
  // Stores n pixels from linear index at, split at row ends so that each piece lies within one row
  // at the surface's pitch. Example: with W 10, at 8 and n 5, it stores 2 pixels at x 8 of row 0,
  // then 3 at x 0 of row 1.
  auto writeRun = [&](int64_t at, int64_t n, auto&& store) {
    while (n > 0) {
      const int y = static_cast<int>(at / W), x = static_cast<int>(at % W);
      const int take = static_cast<int>(std::min<int64_t>(n, W - x));
      store(static_cast<Uint8*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch +
                static_cast<ptrdiff_t>(x) * bpp,
            take);
      at += take;
      n -= take;
    }
  };
  const int64_t total = int64_t{W} * H;
  if (format == FrameFormat::Ruq) {
    size_t pos = f.Body;
    // The loop stops once the frame is covered. ScanFrame already proved that the runs add up to
    // exactly W*H, so bounds are not checked again here.
    for (int64_t at = 0; at < total; pos += 6) {
      int64_t n = data[pos] | (data[pos + 1] << 8);
      if (n == 0) n = 1;
      const uint32_t value = Get32(data + pos + 2);
      // Foreign displays get the stored a-r-g-b value mapped into their own layout.
      const uint32_t px = raw ? value
                              : MakePixel(s->format, (value >> 16) & 0xFF, (value >> 8) & 0xFF,
                                          value & 0xFF, value >> 24);
      // Four-byte pixels are filled one row piece at a time; other depths go pixel by pixel
      // through WritePixel.
      if (bpp == 4) {
        writeRun(at, n, [&](Uint8* p, int k) { std::fill_n(reinterpret_cast<Uint32*>(p), k, px); });
      } else {
        for (int64_t i = 0; i < n; ++i)
          WritePixel(s, static_cast<int>((at + i) % W), static_cast<int>((at + i) / W), px);
      }
      at += n;
    }
    return;
  }
  // ".r16": colour pass, then the alpha plane merged in.
  size_t pos = f.Body;
  for (int64_t at = 0; at < total; pos += 3) {
    int64_t n = data[pos];
    if (n == 0) n = 1;
    // A 5-6-5 colour widened by shifting. Example: 0xFFFF gives r 248, g 252 and b 248, because
    // the low bits were dropped on saving.
    const uint32_t c = data[pos + 1] | (data[pos + 2] << 8);
    const int r = static_cast<int>((c >> 11) & 0x1F) << 3;
    const int g = static_cast<int>((c >> 5) & 0x3F) << 2;
    const int b = static_cast<int>(c & 0x1F) << 3;
    // Raw pixels get no alpha bits here; the alpha pass ORs them in afterwards.
    if (raw) {
      const uint32_t px = (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
                          static_cast<uint32_t>(b);
      writeRun(at, n, [&](Uint8* p, int k) { std::fill_n(reinterpret_cast<Uint32*>(p), k, px); });
    } else {
      // Any alpha bits MakePixel sets are masked off, so the alpha plane alone decides them.
      const uint32_t px = MakePixel(s->format, r, g, b, 0) & ~s->format->Amask;
      for (int64_t i = 0; i < n; ++i)
        WritePixel(s, static_cast<int>((at + i) % W), static_cast<int>((at + i) / W), px);
    }
    at += n;
  }
  // The alpha plane covers the same pixels in the same order and ORs into the colour already
  // written.
  pos = f.AlphaRuns;
  for (int64_t at = 0; at < total; pos += 2) {
    int64_t n = data[pos];
    if (n == 0) n = 1;
    const uint32_t a = data[pos + 1];
    if (raw) {
      const uint32_t bits = a << 24;
      writeRun(at, n, [&](Uint8* p, int k) {
        Uint32* q = reinterpret_cast<Uint32*>(p);
        for (int i = 0; i < k; ++i) q[i] |= bits;
      });
    } else if (s->format->Amask) {
      // The 8-bit alpha is reduced by the format's Aloss and shifted to its Ashift, inside Amask.
      const uint32_t bits = ((a >> s->format->Aloss) << s->format->Ashift) & s->format->Amask;
      for (int64_t i = 0; i < n; ++i) {
        const int x = static_cast<int>((at + i) % W), y = static_cast<int>((at + i) / W);
        WritePixel(s, x, y, ReadPixel(s, x, y) | bits);
      }
    }
    at += n;
  }
}

}  // namespace

// Decodes up to capacity frames into frames and counts them in loaded. The result is TooLarge when
// the scanned frames exceed kMaxFilePixels, in which case nothing is loaded. It is Damaged when
// nothing usable is found, and Repaired when frames were kept after a fault or bytes follow the
// last frame.
LoadResult LoadFramesFromMemory(FrameFormat format, const uint8_t* data, size_t size,
                                SurfaceView* frames, int capacity, const char* name, int& loaded) {
  loaded = 0;
  // A null name is replaced, so the warnings can always print it.
  if (!name) name = "";
  // Empty input is Damaged without a warning; every later refusal warns once.
  if (!data || size == 0) return LoadResult::Damaged;
  if (size < 4) {
    Warn("%s: %s: truncated frame count", Tag(format), name);
    return LoadResult::Damaged;
  }
  const int count = GetInt(data);
  if (count < 0) {
    Warn("%s: %s: bad frame count %d", Tag(format), name, count);
    return LoadResult::Damaged;
  }
  // With nowhere to put frames, only a file whose count is 0 is Loaded; any frames in it make the
  // result Repaired.
  if (!frames || capacity <= 0) return count == 0 ? LoadResult::Loaded : LoadResult::Repaired;
  // Frames past capacity are neither checked nor loaded, and on their own they do not make the
  // result Repaired.
  const int wanted = std::min(count, capacity);
  // Every frame is checked before any pixels are made, so that a file whose frames together
  // pass the budget costs nothing: it is refused whole.
  std::vector<FrameLayout> layouts;
  size_t pos = 4;
  int64_t pixels = 0;
  bool faulty = false;
  for (int i = 0; i < wanted; ++i) {
    FrameLayout f;
    const char* why = nullptr;
    if (!ScanFrame(format, data, size, pos, &f, &why)) {
      Warn("%s: %s: %s in frame %d of %d, %d frames kept", Tag(format), name, why, i + 1, count, i);
      faulty = true;
      // A bad frame ends the scan; the frames before it are still loaded.
      break;
    }
    pixels += int64_t{f.W} * f.H;
    // Only the scanned frames count toward the budget.
    if (pixels > kMaxFilePixels) {
      Warn("%s: %s: the frames need more than %lld pixels together; no frame loaded", Tag(format),
           name, static_cast<long long>(kMaxFilePixels));
      return LoadResult::TooLarge;
    }
    layouts.push_back(f);
    pos = f.End;
  }
  for (const FrameLayout& f : layouts) {
    SurfaceView view;
    // A frame with no pixels keeps a view without a surface, but its position is still copied.
    if (f.W > 0 && f.H > 0) {
      CreateSurface(&view, f.W, f.H, f.Alpha ? 1 : 0);
      if (!view.Surface) {
        Warn("%s: %s: no surface for frame %d of %d, %d frames kept", Tag(format), name, loaded + 1,
             count, loaded);
        // A failed surface stops loading; frames already made stay in frames and are counted in
        // loaded.
        return loaded > 0 ? LoadResult::Repaired : LoadResult::Damaged;
      }
      if (LockSurface(view.Surface)) {
        FillFrame(format, data, f, view.Surface);
        UnlockSurface(view.Surface);
      }
    }
    view.X = f.X;
    view.Y = f.Y;
    frames[loaded++] = std::move(view);
  }
  if (faulty) return loaded > 0 ? LoadResult::Repaired : LoadResult::Damaged;
  if (loaded < wanted) return LoadResult::Repaired;
  // Trailing bytes are judged only when every frame was scanned, because only then does pos mark
  // the end of the last frame.
  if (wanted == count && pos < size) {
    Warn("%s: %s: %zu bytes after the last of %d frames", Tag(format), name, size - pos, count);
    return LoadResult::Repaired;
  }
  return LoadResult::Loaded;
}

// Returns 0 both for a file that cannot be read and for one with no frames.
int ReadFrameCount(const char* path) {
  std::vector<uint8_t> bytes;
  if (!IsLoaded(ReadWholeFile(path, &bytes))) return 0;
  return ClampedCount(bytes);
}

static LoadResult LoadFile(FrameFormat format, SurfaceView* frames, int capacity, const char* path,
                           int& loaded) {
  loaded = 0;
  std::vector<uint8_t> bytes;
  const LoadResult read = ReadWholeFile(path, &bytes);
  if (!IsLoaded(read)) return read;
  // A capacity of -1, passed by the overloads without one, means as many frames as the file could
  // hold. The caller's array must then have room for ClampedCount frames.
  if (capacity < 0) capacity = ClampedCount(bytes);
  return LoadFramesFromMemory(format, bytes.data(), bytes.size(), frames, capacity, path, loaded);
}

LoadResult LoadRuq(SurfaceView* frames, const char* path, int& loaded) {
  return LoadFile(FrameFormat::Ruq, frames, -1, path, loaded);
}
LoadResult LoadR16(SurfaceView* frames, const char* path, int& loaded) {
  return LoadFile(FrameFormat::R16, frames, -1, path, loaded);
}
// A negative capacity becomes 0 here, which loads nothing, unlike the -1 passed by the overloads
// above.
LoadResult LoadRuq(SurfaceView* frames, int capacity, const char* path, int& loaded) {
  return LoadFile(FrameFormat::Ruq, frames, std::max(capacity, 0), path, loaded);
}
LoadResult LoadR16(SurfaceView* frames, int capacity, const char* path, int& loaded) {
  return LoadFile(FrameFormat::R16, frames, std::max(capacity, 0), path, loaded);
}

// Appends one frame in the layout ScanFrame checks: ten 32-bit header fields, the alpha flag byte,
// an offset placeholder for R16, then the runs. Runs are flushed at every row end, so saved runs
// never cross rows, though the reader accepts runs that do.
void EncodeFrame(FrameFormat format, const SurfaceView& view, std::vector<uint8_t>* out) {
  // The record as it sits in memory, except that the surface pointer is written as 0: an
  // address means nothing in a file, and the same frames must give the same bytes.
  Put32(out, 0);
  Put32(out, static_cast<uint32_t>(view.X));
  Put32(out, static_cast<uint32_t>(view.Y));
  Put32(out, static_cast<uint32_t>(view.W));
  Put32(out, static_cast<uint32_t>(view.H));
  Put32(out, static_cast<uint32_t>(view.SrcX));
  Put32(out, static_cast<uint32_t>(view.SrcY));
  Put32(out, static_cast<uint32_t>(view.FullW));
  Put32(out, static_cast<uint32_t>(view.FullH));
  Put32(out, static_cast<uint32_t>(view.Borrowed));
  SDL_Surface* s = view.Surface;
  // LoadFramesFromMemory passes this flag to CreateSurface when the frame is read back.
  out->push_back(HasAlpha(&view) ? 1 : 0);
  // Where the R16 alpha offset goes; it is patched once the colour runs are counted.
  size_t offsetAt = 0;
  if (format == FrameFormat::R16) {
    offsetAt = out->size();
    Put32(out, 0);
  }
  // Negative view sizes give no pixels to encode; the header above keeps the values as given.
  const int W = std::max(0, view.W), H = std::max(0, view.H);
  // An offset of 4 points just past its own field, which ScanFrame accepts for an empty plane.
  if (!s || W == 0 || H == 0) {
    if (format == FrameFormat::R16) Set32(out, offsetAt, 4);
    return;
  }
  if (!LockSurface(s)) {
    if (format == FrameFormat::R16) Set32(out, offsetAt, 4);
    return;
  }
  const SDL_PixelFormat* pf = s->format;
  // Pixels outside the surface (a view larger than its pixels) count as transparent.
  auto rgba = [&](int x, int y, Uint8* r, Uint8* g, Uint8* b, Uint8* a) -> Uint32 {
    if (x >= s->w || y >= s->h) {
      *r = *g = *b = *a = 0;
      return 0;
    }
    Uint32 raw = ReadPixel(s, x, y);
    SplitPixel(pf, raw, r, g, b, a);
    // Every fully transparent pixel is stored as 0, whatever its colour, so transparent areas form
    // long runs and equal frames give equal bytes.
    return *a == 0 ? 0 : raw;
  };
  if (format == FrameFormat::Ruq) {
    auto emit = [out](uint32_t n, uint32_t v) {
      out->push_back(static_cast<uint8_t>(n));
      out->push_back(static_cast<uint8_t>(n >> 8));
      Put32(out, v);
    };
    // Runs also stop at 65535 pixels: the length field has 16 bits.
    RunWriter<decltype(emit)> runs(0xFFFF, emit);
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        Uint8 r, g, b, a;
        runs.Add(rgba(x, y, &r, &g, &b, &a));
      }
      runs.Flush();
    }
  } else {
    size_t colourRuns = 0;
    auto emitColour = [out, &colourRuns](uint32_t n, uint32_t v) {
      out->push_back(static_cast<uint8_t>(n));
      out->push_back(static_cast<uint8_t>(v));
      out->push_back(static_cast<uint8_t>(v >> 8));
      ++colourRuns;
    };
    // R16 lengths are one byte, so runs stop at 255 pixels.
    RunWriter<decltype(emitColour)> colour(255, emitColour);
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        Uint8 r, g, b, a;
        rgba(x, y, &r, &g, &b, &a);
        // Colour is narrowed to 5-6-5 by dropping low bits; example: r, g and b of 255 give
        // 0xFFFF. Transparent pixels become 0.
        const uint32_t c = a == 0 ? 0 : ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
        colour.Add(c);
      }
      colour.Flush();
    }
    auto emitAlpha = [out](uint32_t n, uint32_t v) {
      out->push_back(static_cast<uint8_t>(n));
      out->push_back(static_cast<uint8_t>(v));
    };
    RunWriter<decltype(emitAlpha)> alpha(255, emitAlpha);
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        Uint8 r, g, b, a;
        rgba(x, y, &r, &g, &b, &a);
        // The alpha runs are a second pass over the same pixels, written after all colour runs, as
        // ScanFrame expects.
        alpha.Add(a);
      }
      alpha.Flush();
    }
    // 4 covers the offset field itself and 3 each colour run; example: two runs give 10.
    Set32(out, offsetAt, static_cast<uint32_t>(4 + 3 * colourRuns));
  }
  UnlockSurface(s);
}

// A nonzero first starts a new file holding one frame. Otherwise the existing file is read whole,
// its count raised by one, and the frame appended after all its bytes.
static bool SaveOne(FrameFormat format, const SurfaceView* view, const char* path, int first) {
  if (!view) {
    EngineMessage("\n%s brak img", SaveTag(format));
    return false;
  }
  if (!view->Surface) {
    EngineMessage("\n%s brak img->img", SaveTag(format));
    return false;
  }
  if (!path) return false;
  std::vector<uint8_t> bytes;
  if (first) {
    Put32(&bytes, 1);
  } else {
    // Appending needs an existing file with a count to raise.
    if (!IsLoaded(ReadWholeFile(path, &bytes)) || bytes.size() < 4) {
      Warn("%s: cannot append to %s", SaveTag(format), path);
      return false;
    }
    Set32(&bytes, 0, Get32(bytes.data()) + 1);
  }
  EncodeFrame(format, *view, &bytes);
  if (!WriteFileSafely(path, bytes)) {
    Warn("%s: cannot write %s", SaveTag(format), path);
    return false;
  }
  return true;
}

bool SaveRuq(const SurfaceView* view, const char* path, int first) {
  return SaveOne(FrameFormat::Ruq, view, path, first);
}
bool SaveR16(const SurfaceView* view, const char* path, int first) {
  return SaveOne(FrameFormat::R16, view, path, first);
}

// Frames without a surface are reported and skipped; a missing first frame abandons the whole
// save. The stored count is the number of frames actually encoded.
static void SaveSeq(FrameFormat format, const SurfaceView* views, const char* path, int n) {
  // An empty sequence writes nothing: there is no first frame to create the file with.
  if (!views || n <= 0 || !path) return;
  // The whole sequence is built in memory and written once, as frame-by-frame saving would
  // give, without rewriting the file for every frame.
  std::vector<uint8_t> bytes;
  // A count placeholder, patched once it is known which frames were skipped.
  Put32(&bytes, 0);
  uint32_t count = 0;
  for (int i = 0; i < n; ++i) {
    if (!views[i].Surface) {
      EngineMessage("\n%s brak img->img", SaveTag(format));
      if (i == 0) return;
      continue;
    }
    EncodeFrame(format, views[i], &bytes);
    ++count;
  }
  Set32(&bytes, 0, count);
  // A failed write only warns; the sequence savers return nothing.
  if (!WriteFileSafely(path, bytes)) Warn("%s: cannot write %s", SaveTag(format), path);
}

void SaveRuqSeq(const SurfaceView* views, const char* path, int n) {
  SaveSeq(FrameFormat::Ruq, views, path, n);
}
void SaveR16Seq(const SurfaceView* views, const char* path, int n) {
  SaveSeq(FrameFormat::R16, views, path, n);
}

}  // namespace adv
