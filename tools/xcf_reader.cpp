#include "tools/xcf_reader.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "core/files.h"
#include "core/log.h"

namespace adv {

XcfLayer::XcfLayer(std::string name, int x, int y, SDL_Surface* pixels)
    : Name(std::move(name)), X(x), Y(y), pixels_(pixels) {
  if (pixels_) {
    W = pixels_->w;
    H = pixels_->h;
  }
}

XcfLayer::~XcfLayer() {
  if (pixels_) SDL_FreeSurface(pixels_);
}

XcfLayer::XcfLayer(XcfLayer&& other) noexcept
    : Name(std::move(other.Name)),
      X(other.X),
      Y(other.Y),
      W(other.W),
      H(other.H),
      Visible(other.Visible),
      Opacity(other.Opacity),
      pixels_(std::exchange(other.pixels_, nullptr)) {}

XcfLayer& XcfLayer::operator=(XcfLayer&& other) noexcept {
  if (this != &other) {
    if (pixels_) SDL_FreeSurface(pixels_);
    Name = std::move(other.Name);
    X = other.X;
    Y = other.Y;
    W = other.W;
    H = other.H;
    Visible = other.Visible;
    Opacity = other.Opacity;
    pixels_ = std::exchange(other.pixels_, nullptr);
  }
  return *this;
}

SDL_Surface* XcfLayer::Release() {
  return std::exchange(pixels_, nullptr);
}

namespace {

constexpr int kTileSize = 64;

enum BaseType : uint32_t { kColour = 0, kGrey = 1, kIndexed = 2 };
enum Compression : uint8_t { kNone = 0, kRunLength = 1, kZlib = 2 };
enum PropertyType : uint32_t {
  kPropEnd = 0,
  kPropColourMap = 1,
  kPropOpacity = 6,
  kPropVisible = 8,
  kPropOffsets = 15,
  kPropCompression = 17,
};

// Big-endian reads over the file's bytes. A read that would pass the end fails and leaves the
// position where it was.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t Size() const { return size_; }
  size_t Pos() const { return pos_; }
  size_t Left() const { return size_ - pos_; }
  const uint8_t* Here() const { return data_ + pos_; }

  bool Seek(uint64_t pos) {
    if (pos > size_) return false;
    pos_ = static_cast<size_t>(pos);
    return true;
  }
  bool Skip(uint64_t n) {
    if (n > Left()) return false;
    pos_ += static_cast<size_t>(n);
    return true;
  }
  bool U8(uint8_t* v) {
    if (Left() < 1) return false;
    *v = data_[pos_++];
    return true;
  }
  bool U16(uint32_t* v) {
    if (Left() < 2) return false;
    *v = (uint32_t{data_[pos_]} << 8) | data_[pos_ + 1];
    pos_ += 2;
    return true;
  }
  bool U32(uint32_t* v) {
    if (Left() < 4) return false;
    const uint8_t* p = data_ + pos_;
    *v = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    pos_ += 4;
    return true;
  }
  bool I32(int32_t* v) {
    uint32_t u;
    if (!U32(&u)) return false;
    *v = static_cast<int32_t>(u);
    return true;
  }
  bool U64(uint64_t* v) {
    uint32_t hi, lo;
    if (Left() < 8) return false;
    U32(&hi);
    U32(&lo);
    *v = (uint64_t{hi} << 32) | lo;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// What became of one layer.
enum class LayerOutcome { kDelivered, kLeftOut, kStop };

class XcfReader {
 public:
  XcfReader(const uint8_t* data, size_t size, const std::string& name)
      : in_(data, size), name_(name), records_left_(size / 8 + 16) {}

  LoadResult Read(std::vector<XcfLayer>& layers) {
    layers.clear();
    std::vector<uint64_t> offsets;
    if (ReadHeader(&offsets)) {
      // The list names the topmost layer first; the bottom layer is delivered first.
      for (auto it = offsets.rbegin(); it != offsets.rend(); ++it) {
        if (ReadLayer(*it, &layers) == LayerOutcome::kStop) break;
      }
    }
    if (!reported_) return LoadResult::Loaded;
    return layers.empty() ? LoadResult::Damaged : LoadResult::Repaired;
  }

 private:
  // The first fault of a file is reported, prefixed with the file's name; later ones are not.
  void Fault(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (reported_) return;
    reported_ = true;
    va_list args, copy;
    va_start(args, format);
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string what(static_cast<size_t>(std::max(size, 0)), '\0');
    std::vsnprintf(what.data(), what.size() + 1, format, args);
    va_end(args);
    Warn("XCF file %s: %s", name_.c_str(), what.c_str());
  }
  // The same for the reports whose wording is fixed.
  void FixedFault(const char* text, int value = 0) {
    if (reported_) return;
    reported_ = true;
    EngineError(text, value);
  }

  // A layer name as it goes into a message: control bytes would break the message's line.
  static std::string Printable(const std::string& name) {
    std::string out = name;
    for (char& c : out)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
  }

  size_t OffsetSize() const { return version_ >= 11 ? 8 : 4; }

  bool ReadOffset(uint64_t* v) {
    if (version_ >= 11) return in_.U64(v);
    uint32_t v32;
    if (!in_.U32(&v32)) return false;
    *v = v32;
    return true;
  }

  bool ReadVersion() {
    static const char kMagic[] = "gimp xcf ";
    const size_t magic_size = sizeof kMagic - 1;
    if (in_.Left() < 14 || std::memcmp(in_.Here(), kMagic, magic_size) != 0) return false;
    const uint8_t* tag = in_.Here() + magic_size;
    if (tag[4] != 0) return false;
    if (std::memcmp(tag, "file", 4) == 0) {
      version_ = 0;
    } else if (tag[0] == 'v' &&
               std::all_of(tag + 1, tag + 4, [](uint8_t c) { return c >= '0' && c <= '9'; })) {
      version_ = (tag[1] - '0') * 100 + (tag[2] - '0') * 10 + (tag[3] - '0');
    } else {
      return false;
    }
    return in_.Skip(14);
  }

  // Walks a property list, handing each record to `known` positioned at its payload. The
  // handler reads the records it knows by their own layout (old GIMP versions wrote a wrong
  // length for the colour map); reading goes on after the longer of that layout and the
  // length the record states.
  template <typename Handler>
  bool ReadProperties(Handler known) {
    for (;;) {
      uint32_t type, length;
      if (!in_.U32(&type) || !in_.U32(&length)) return false;
      if (type == kPropEnd) return true;
      if (records_left_ == 0) return false;  // property lists that overlap each other
      --records_left_;
      const size_t start = in_.Pos();
      if (!known(type)) return false;
      const uint64_t stated_end = uint64_t{start} + length;
      if (stated_end > in_.Pos() && !in_.Seek(stated_end)) return false;
    }
  }

  bool ReadImageProperty(uint32_t type) {
    if (type == kPropCompression) return in_.U8(&compression_);
    if (type == kPropColourMap) {
      uint32_t count;
      if (!in_.U32(&count) || count > in_.Left() / 3) return false;
      colour_map_.resize(count);
      for (uint32_t& colour : colour_map_) {
        uint8_t r, g, b;
        in_.U8(&r);
        in_.U8(&g);
        in_.U8(&b);
        colour = (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
      }
    }
    return true;
  }

  bool ReadHeader(std::vector<uint64_t>* offsets) {
    if (!ReadVersion()) {
      Fault("not an XCF file");
      return false;
    }
    uint32_t canvas_w, canvas_h;
    if (!in_.U32(&canvas_w) || !in_.U32(&canvas_h) || !in_.U32(&base_type_)) {
      Fault("truncated header");
      return false;
    }
    if (version_ >= 4) {
      uint32_t precision;
      if (!in_.U32(&precision)) {
        Fault("truncated header");
        return false;
      }
      // 100 and 150 are 8-bit integer channels, linear and gamma-corrected.
      if (precision != 100 && precision != 150) {
        Fault("only 8-bit integer channels are read, not precision %u", precision);
        return false;
      }
    }
    if (!ReadProperties([this](uint32_t type) { return ReadImageProperty(type); })) {
      Fault("damaged image properties");
      return false;
    }
    if (compression_ != kNone && compression_ != kRunLength && compression_ != kZlib) {
      FixedFault("Unsupported Compression.\n");
      return false;
    }
    for (;;) {
      uint64_t offset;
      if (!ReadOffset(&offset)) {
        Fault("truncated layer list");
        return false;
      }
      if (offset == 0) return true;
      offsets->push_back(offset);
    }
  }

  struct LayerHeader {
    uint32_t w = 0, h = 0;
    std::string name;
    int32_t x = 0, y = 0;
    bool visible = true;
    uint32_t opacity = 255;
    uint64_t hierarchy = 0;
  };

  bool ReadLayerProperty(uint32_t type, LayerHeader* layer) {
    switch (type) {
      case kPropOffsets:
        return in_.I32(&layer->x) && in_.I32(&layer->y);
      case kPropVisible: {
        uint32_t visible;
        if (!in_.U32(&visible)) return false;
        layer->visible = visible != 0;
        return true;
      }
      case kPropOpacity:
        if (!in_.U32(&layer->opacity)) return false;
        layer->opacity = std::min<uint32_t>(layer->opacity, 255);
        return true;
      default:
        return true;
    }
  }

  bool ReadLayerHeader(uint64_t offset, LayerHeader* layer) {
    uint32_t type, name_size;
    if (!in_.Seek(offset) || !in_.U32(&layer->w) || !in_.U32(&layer->h) || !in_.U32(&type) ||
        !in_.U32(&name_size) || name_size > in_.Left())
      return false;
    // The stored length counts the terminating zero; the name ends at the first zero.
    const char* name = reinterpret_cast<const char*>(in_.Here());
    layer->name.assign(name, strnlen(name, name_size));
    in_.Skip(name_size);
    uint64_t mask;
    return ReadProperties([&](uint32_t t) { return ReadLayerProperty(t, layer); }) &&
           ReadOffset(&layer->hierarchy) && ReadOffset(&mask);
  }

  // Reads the hierarchy's first level (the pixels; GIMP follows it with smaller levels that
  // hold none) and its tile list. The hierarchy and the level must have the layer's size, so
  // that the tile list, which has to fit in the file, bounds the pixels a file can ask for.
  bool ReadTileList(const LayerHeader& layer, uint32_t* bpp, std::vector<uint64_t>* tiles) {
    uint32_t w, h, level_w, level_h;
    uint64_t level;
    if (!in_.Seek(layer.hierarchy) || !in_.U32(&w) || !in_.U32(&h) || !in_.U32(bpp) ||
        !ReadOffset(&level) || w != layer.w || h != layer.h || level == 0 || !in_.Seek(level) ||
        !in_.U32(&level_w) || !in_.U32(&level_h) || level_w != layer.w || level_h != layer.h)
      return false;
    const uint64_t count =
        uint64_t{(layer.w + kTileSize - 1) / kTileSize} * ((layer.h + kTileSize - 1) / kTileSize);
    if (count > in_.Left() / OffsetSize()) return false;
    tiles->resize(static_cast<size_t>(count));
    for (uint64_t& tile : *tiles) {
      ReadOffset(&tile);
      if (tile == 0 || tile >= in_.Size()) return false;
    }
    return true;
  }

  LayerOutcome ReadLayer(uint64_t offset, std::vector<XcfLayer>* layers) {
    LayerHeader layer;
    if (!ReadLayerHeader(offset, &layer)) {
      Fault("damaged layer record at offset %llu", static_cast<unsigned long long>(offset));
      return LayerOutcome::kLeftOut;
    }
    const uint64_t pixels = uint64_t{layer.w} * layer.h;
    if (layer.w == 0 || layer.h == 0) {
      Fault("layer \"%s\" has no pixels", Printable(layer.name).c_str());
      return LayerOutcome::kLeftOut;
    }
    if (layer.w > kXcfMaxWidth || layer.h > kXcfMaxHeight || pixels > pixels_left_) {
      Fault("layer \"%s\" of %ux%u pixels is too large", Printable(layer.name).c_str(), layer.w,
            layer.h);
      return LayerOutcome::kLeftOut;
    }
    // Counted before the tile list is read, so that layers sharing one list cannot make the
    // reader walk it again and again.
    pixels_left_ -= pixels;
    uint32_t bpp = 0;
    std::vector<uint64_t> tiles;
    if (!ReadTileList(layer, &bpp, &tiles)) {
      Fault("damaged pixel hierarchy of layer \"%s\"", Printable(layer.name).c_str());
      return LayerOutcome::kLeftOut;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurface(SDL_SWSURFACE, static_cast<int>(layer.w), static_cast<int>(layer.h),
                             32, kXcfRedMask, kXcfGreenMask, kXcfBlueMask, kXcfAlphaMask);
    if (!surface) {
      Fault("cannot create a surface of %ux%u pixels", layer.w, layer.h);
      return LayerOutcome::kStop;
    }
    SDL_FillRect(surface, nullptr, 0);
    XcfLayer record(std::move(layer.name), layer.x, layer.y, surface);
    record.Visible = layer.visible;
    record.Opacity = static_cast<int>(layer.opacity);

    if (bpp >= 1 && bpp <= 4) {
      if (bpp <= 2 && base_type_ != kGrey && base_type_ != kIndexed) {
        FixedFault("Unknown Gimp image type (%d)\n", static_cast<int>(base_type_));
      } else {
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        DecodeTiles(tiles, bpp, surface, record.Name);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
      }
    }
    layers->push_back(std::move(record));
    return LayerOutcome::kDelivered;
  }

  void DecodeTiles(const std::vector<uint64_t>& tiles, uint32_t bpp, SDL_Surface* surface,
                   const std::string& layer_name) {
    const int columns = (surface->w + kTileSize - 1) / kTileSize;
    for (size_t i = 0; i < tiles.size(); ++i) {
      const int x = static_cast<int>(i % columns) * kTileSize;
      const int y = static_cast<int>(i / columns) * kTileSize;
      const int w = std::min(kTileSize, surface->w - x);
      const int h = std::min(kTileSize, surface->h - y);
      const size_t pixels = static_cast<size_t>(w) * h;
      // A tile is read from its offset; no coding needs more than twice its raw size, which
      // also bounds the work of tiles that share their data.
      const size_t span = std::min<size_t>(in_.Size() - tiles[i], 2 * pixels * bpp + 64);
      in_.Seek(tiles[i]);
      ByteReader tile(in_.Here(), span);
      if (const char* fault = DecodeTile(&tile, pixels, bpp)) {
        Fault("%s in layer \"%s\"", fault, Printable(layer_name).c_str());
        return;
      }
      if (const int index = ConvertTile(bpp, x, y, w, h, surface); index >= 0) {
        Fault("colour index %d beyond the colour map of %zu colours in layer \"%s\"", index,
              colour_map_.size(), Printable(layer_name).c_str());
        return;
      }
    }
  }

  // Fills tile_ with the tile's pixels, bpp bytes each, row by row; returns what went wrong.
  const char* DecodeTile(ByteReader* in, size_t pixels, uint32_t bpp) {
    const size_t size = pixels * bpp;
    tile_.resize(size);
    switch (compression_) {
      case kNone:
        if (in->Left() < size) return "truncated tile";
        std::memcpy(tile_.data(), in->Here(), size);
        return nullptr;
      case kRunLength:
        // Channel after channel, each a sequence of runs.
        for (uint32_t channel = 0; channel < bpp; ++channel) {
          uint8_t* out = tile_.data() + channel;
          size_t done = 0;
          while (done < pixels) {
            uint8_t c;
            uint32_t count;
            if (!in->U8(&c)) return "truncated tile";
            const bool literal = c >= 128;
            if (c == 127 || c == 128) {
              if (!in->U16(&count)) return "truncated tile";
            } else {
              count = literal ? 256u - c : c + 1u;
            }
            if (count > pixels - done) return "run-length data overruns its tile";
            if (literal) {
              if (in->Left() < count) return "truncated tile";
              for (uint32_t k = 0; k < count; ++k) out[(done + k) * bpp] = in->Here()[k];
              in->Skip(count);
            } else {
              uint8_t value;
              if (!in->U8(&value)) return "truncated tile";
              for (uint32_t k = 0; k < count; ++k) out[(done + k) * bpp] = value;
            }
            done += count;
          }
        }
        return nullptr;
      default: {
        z_stream z{};
        if (inflateInit(&z) != Z_OK) return "zlib cannot start";
        z.next_in = const_cast<Bytef*>(in->Here());
        z.avail_in = static_cast<uInt>(in->Left());
        z.next_out = tile_.data();
        z.avail_out = static_cast<uInt>(size);
        const int result = inflate(&z, Z_FINISH);
        inflateEnd(&z);
        if (result != Z_STREAM_END || z.avail_out != 0) return "damaged zlib tile";
        return nullptr;
      }
    }
  }

  // Writes tile_ into the surface at (x, y), converted to 32-bit pixels with alpha. A colour
  // index beyond the colour map writes nothing and is returned; -1 when all went well.
  int ConvertTile(uint32_t bpp, int x, int y, int w, int h, SDL_Surface* surface) {
    const bool indexed = base_type_ == kIndexed && bpp <= 2;
    if (indexed) {
      for (size_t i = 0; i < tile_.size(); i += bpp) {
        if (tile_[i] >= colour_map_.size()) return tile_[i];
      }
    }
    const uint8_t* p = tile_.data();
    for (int row = 0; row < h; ++row) {
      uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                  static_cast<size_t>(y + row) * surface->pitch) +
                      x;
      for (int col = 0; col < w; ++col, p += bpp) {
        uint32_t colour, alpha = 255;
        switch (bpp) {
          case 1:
          case 2:
            colour = indexed ? colour_map_[p[0]] : p[0] * 0x010101u;
            if (bpp == 2) alpha = p[1];
            break;
          case 3:
            colour = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
            break;
          default:
            colour = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
            alpha = p[3];
            break;
        }
        out[col] = (alpha << 24) | colour;
      }
    }
    return -1;
  }

  ByteReader in_;
  const std::string& name_;
  int version_ = 0;
  uint32_t base_type_ = kColour;
  uint8_t compression_ = kNone;
  std::vector<uint32_t> colour_map_;  // 0x00RRGGBB
  std::vector<uint8_t> tile_;
  uint64_t pixels_left_ = kXcfMaxPixels;
  // Every property record takes at least 8 bytes of a well-formed file.
  uint64_t records_left_;
  bool reported_ = false;
};

}  // namespace

LoadResult LoadXcfLayersFromMemory(const uint8_t* data, size_t size, const std::string& name,
                                   std::vector<XcfLayer>& layers) {
  return XcfReader(data, size, name).Read(layers);
}

LoadResult LoadXcfLayers(const std::string& path, std::vector<XcfLayer>& layers) {
  layers.clear();
  // The first bytes are checked before anything else is read: a file that is not an XCF file
  // (or a device, a pipe) costs no more than its first 14 bytes.
  LoadResult opened;
  const int fd = OpenRegularFile(path.c_str(), &opened);
  if (fd < 0) {
    if (opened == LoadResult::NotAFile) Warn("%s: not a regular file; not read", path.c_str());
    return opened;
  }
  uint8_t head[14];
  size_t got = 0;
  while (got < sizeof head) {
    const ssize_t n = ::read(fd, head + got, sizeof head - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  static const char kMagic[] = "gimp xcf ";
  if (got < sizeof head || std::memcmp(head, kMagic, sizeof kMagic - 1) != 0)
    return LoadXcfLayersFromMemory(head, got, path, layers);  // reports it as the reader does
  size_t size = 0;
  LoadResult read = LoadResult::Missing;
  std::unique_ptr<char[]> bytes = ReadWholeFile(path.c_str(), &size, FileKind::Xcf, &read);
  if (!bytes) return read;
  return LoadXcfLayersFromMemory(reinterpret_cast<const uint8_t*>(bytes.get()), size, path, layers);
}

}  // namespace adv
