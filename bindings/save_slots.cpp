/*
 * Keeps numbered save files in a per-game folder and moves whole-game saves between them and the
 * running game. A save runs the game's "onsave", captures its state, adds a date and a screen
 * thumbnail and writes the file through SafeFileWriter. A load decodes and checks the bytes before
 * touching anything. It then applies them at once, or, when they belong to another game, parks
 * them in Pending until AfterGameInit sees that game's "init" finish. ApplyAndAsk runs "onrestore"
 * with InRestore set so that RefuseRestore can mark the load refused, and then goes back to a
 * state captured before the load.
 */
#include "bindings/save_slots.h"

#include <SDL.h>
#include <SDL_image.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "bindings/engine.h"
#include "bindings/save_state.h"
#include "bindings/script_game.h"
#include "core/files.h"
#include "core/log.h"
#include "platform/image_check.h"
#include "platform/video.h"
#include "script/interpreter.h"
#include "script/stack.h"

namespace adv {

namespace {

// The raw thumbnail takes kThumbH rows of one filter byte plus kThumbW RGB triples: 120 * (160 * 3
// + 1) = 57720 bytes before deflate.
constexpr int kThumbW = 160;
constexpr int kThumbH = 120;
const char* const kEngineVersion = "advengine 0.1";

// A decoded save waiting for its game to start, the name used for it in messages, and the state to
// return to if "onrestore" refuses it.
struct PendingLoad {
  SaveData Save;
  std::string Where;
  std::unique_ptr<SaveData> Rollback;
};
// Only one load waits at a time; a later load or rollback replaces it.
std::unique_ptr<PendingLoad> Pending;
// True only while "onrestore" runs, so a refusal from anywhere else is only warned about.
bool InRestore = false;
std::string Refusal;
bool Refused = false;

// True only for a method written in script, so calling it runs script code; a null object or class
// gives false.
bool HasScriptMethod(ScriptObject* obj, const char* name) {
  return obj && obj->Class && obj->Class->Methods.FindValue(name) == kMethodScript;
}

// Makes each prefix ending before a '/', then the whole path, with mode 0700. Starting at 1 skips
// the leading '/' so an empty name is never made. For "/a/b" it makes "/a" at 2, then "/a/b" at 4,
// the size. EEXIST is let through for folders already there, so the final stat checks that the
// path really is a folder.
bool MakeFolderChain(const std::string& path) {
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A name for the game's folder that is safe in a path.
std::string GameFolderName() {
  char buf[4096];
  // When the working folder can't be read, "game" is used instead.
  std::string cwd = getcwd(buf, sizeof buf) ? buf : "game";
  // Keeps the last path part; with no '/' find_last_of gives npos, and npos + 1 wraps to 0, which
  // keeps the whole string.
  std::string name = cwd.substr(cwd.find_last_of('/') + 1);
  for (char& c : name)
    if (!(isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) c = '_';
  // An empty name comes from the root folder "/". "." and ".." would name the current or parent
  // folder in the saves path.
  if (name.empty() || name == "." || name == "..") name = "game";
  return name;
}

// Writes one PNG chunk: the data length in big-endian order, the 4-byte type, the data, then a
// CRC-32. `start` is taken after the length so that the CRC covers only the type and the data.
void AppendPngChunk(std::string& out, const char* type, const std::string& data) {
  auto u32 = [&](uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>(v >> (8 * i)));
  };
  u32(static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.append(type, 4);
  out += data;
  u32(static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(out.data() + start), out.size() - start)));
}

// Applies the save, then lets the game judge it. Refused and Refusal are cleared first so an
// earlier refusal can't carry over. With no rollback, because no game ran before the load, a
// refused save stays applied with only the warning. A rollback of the same game is applied at
// once. A rollback of another game is parked in Pending without a rollback of its own and that
// game is started; a second refusal then has nothing to go back to.
void ApplyAndAsk(const SaveData& save, const std::string& where,
                 std::unique_ptr<SaveData> rollback) {
  ApplyGameState(save, where);
  ScriptObject* game = gInterpreter->Game;
  // With no script "onrestore" the load simply stands.
  if (!HasScriptMethod(game, "onrestore")) return;
  Refused = false;
  Refusal.clear();
  InRestore = true;
  // The save's game version is the one argument "onrestore" receives.
  PushString(save.Header.GameVersion.c_str());
  game->CallMethod("onrestore");
  InRestore = false;
  if (!Refused) return;
  Warn("%s: refused by the game: %s", where.c_str(), Refusal.c_str());
  if (!rollback) return;
  if (rollback->Header.GameName == save.Header.GameName) {
    ApplyGameState(*rollback, "the game before the load");
  } else if (auto* g = dynamic_cast<ScriptGame*>(game)) {
    Pending = std::make_unique<PendingLoad>();
    Pending->Save = std::move(*rollback);
    Pending->Where = "the game before the load";
    g->SetNextGame(Pending->Save.Header.GameName.c_str());
  }
}

}  // namespace

// Builds the folder again on every call; "" when the data folder is unknown or the chain can't be
// made.
std::string SaveFolder() {
  const String data = AppDataFolder();
  if (data.Length() == 0) return "";
  const std::string folder = std::string(data.CStr()) + "/advengine/" + GameFolderName() + "/saves";
  if (!MakeFolderChain(folder)) return "";
  return folder;
}

std::string SlotPath(int slot) {
  if (slot < 0 || slot > kMaxSlot) return "";
  const std::string folder = SaveFolder();
  if (folder.empty()) return "";
  // Slot 0 is a fixed file name; the other slots are numbered with at least two digits: slot 3
  // gives "/slot03.sav", slot 42 gives "/slot42.sav".
  if (slot == kAutosaveSlot) return folder + "/autosave.sav";
  char name[32];
  std::snprintf(name, sizeof name, "/slot%02d.sav", slot);
  return folder + name;
}

std::string SlotName(int slot) {
  return slot == kAutosaveSlot ? "the autosave slot" : "slot " + std::to_string(slot);
}

// Leaves out the date and the thumbnail, so the bytes depend only on the game's state.
std::string SaveBytes(const std::string& description) {
  SaveData save = CaptureGameState();
  save.Header.EngineVersion = kEngineVersion;
  save.Header.Description = description;
  return EncodeSave(save);
}

bool WriteSaveFile(const std::string& path, const SaveData& save) {
  const std::string bytes = EncodeSave(save);
  SafeFileWriter out(path.c_str());
  return out.Write(bytes.data(), bytes.size()) && out.Commit();
}

bool SaveToSlot(int slot, const std::string& description) {
  const std::string path = SlotPath(slot);
  if (path.empty()) {
    Warn("save: there is no slot %d (slots are 0 to %d) or no data folder", slot, kMaxSlot);
    return false;
  }
  ScriptObject* game = gInterpreter->Game;
  // "onsave" runs before the capture, so values it sets are in the file.
  if (HasScriptMethod(game, "onsave")) game->CallMethod("onsave");
  SaveData save = CaptureGameState();
  save.Header.EngineVersion = kEngineVersion;
  save.Header.Description = description;
  // Seconds since the epoch; NewestSlot compares these.
  save.Header.Date = static_cast<int64_t>(std::time(nullptr));
  save.Header.Thumbnail = ScreenThumbnailPng();
  if (!WriteSaveFile(path, save)) {
    // errno here is the one WriteSaveFile left when the write failed.
    Warn("%s: the save could not be written (%s)", SlotName(slot).c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

// Nothing changes until the bytes decode, every chunk checks out and the save's game is a game
// type of the loaded script. A rollback is captured only when a game is running. A save of the
// running game is applied at once. Any other save is parked in Pending and its game is asked for
// next, through the script game when there is one and through NextGameName otherwise. The call
// still returns true; the state arrives later, in AfterGameInit.
bool LoadSaveBytes(const char* data, size_t size, const std::string& where) {
  SaveData save;
  SaveFault fault;
  if (!DecodeSave(data, size, save, fault) || !CheckGameState(save, fault)) {
    Warn("%s: refused: chunk \"%s\": %s", where.c_str(), fault.Chunk.c_str(), fault.Fault.c_str());
    return false;
  }
  Interpreter* I = gInterpreter;
  auto* node = I->Types.Find(save.Header.GameName.c_str());
  if (!node || node->Value != kKindGame) {
    Warn("%s: refused: chunk \"header\": the game %s is not in this script", where.c_str(),
         save.Header.GameName.c_str());
    return false;
  }
  auto rollback = I->Game ? std::make_unique<SaveData>(CaptureGameState()) : nullptr;
  const char* running = I->Game && I->Game->Name.CStr() ? I->Game->Name.CStr() : "";
  if (save.Header.GameName == running) {
    ApplyAndAsk(save, where, std::move(rollback));
    return true;
  }
  auto* game = I->Game ? dynamic_cast<ScriptGame*>(I->Game) : nullptr;
  Pending = std::make_unique<PendingLoad>();
  Pending->Save = std::move(save);
  Pending->Where = where;
  Pending->Rollback = std::move(rollback);
  if (game)
    game->SetNextGame(Pending->Save.Header.GameName.c_str());
  else
    I->NextGameName = Pending->Save.Header.GameName.c_str();
  return true;
}

bool LoadFromSlot(int slot) {
  const std::string path = SlotPath(slot);
  size_t length = 0;
  LoadResult result = LoadResult::Missing;
  // A bad slot number skips the read, so it warns the same way as a missing file.
  auto data =
      path.empty() ? nullptr : ReadWholeFile(path.c_str(), &length, FileKind::Text, &result);
  if (!data) {
    Warn("%s: there is no save to load", SlotName(slot).c_str());
    return false;
  }
  return LoadSaveBytes(data.get(), length, SlotName(slot));
}

bool ReadSlotHeader(int slot, SaveHeader& header) {
  const std::string path = SlotPath(slot);
  if (path.empty()) return false;
  size_t length = 0;
  LoadResult result;
  auto data = ReadWholeFile(path.c_str(), &length, FileKind::Text, &result);
  if (!data) return false;
  SaveData save;
  SaveFault fault;
  // No CheckGameState here: only a save that fails to decode counts as missing.
  if (!DecodeSave(data.get(), length, save, fault, true)) return false;
  header = std::move(save.Header);
  return true;
}

bool DeleteSlot(int slot) {
  const std::string path = SlotPath(slot);
  // False for a bad slot or a failed unlink, including when there was no file.
  return !path.empty() && unlink(path.c_str()) == 0;
}

// Looks only at slots whose file exists and whose header decodes. A later header date wins.
// Between equal dates the later file time wins. Full ties keep the lower slot, because the test is
// strict. Example: slot 2 and slot 5 both dated 100, slot 5 written later on disk, gives 5.
int NewestSlot() {
  int best = -1;
  int64_t bestDate = 0;
  time_t bestTime = 0;
  for (int slot = 0; slot <= kMaxSlot; ++slot) {
    struct stat st;
    const std::string path = SlotPath(slot);
    if (path.empty() || stat(path.c_str(), &st) != 0) continue;
    SaveHeader h;
    if (!ReadSlotHeader(slot, h)) continue;
    if (best < 0 || h.Date > bestDate || (h.Date == bestDate && st.st_mtime > bestTime)) {
      best = slot;
      bestDate = h.Date;
      bestTime = st.st_mtime;
    }
  }
  return best;
}

// Only records the refusal; "onrestore" runs on to its end, and ApplyAndAsk acts after it returns.
// A second call replaces the message.
void RefuseRestore(const std::string& message) {
  if (!InRestore) {
    Warn("refuserestore: only \"onrestore\" can refuse a save");
    return;
  }
  Refused = true;
  Refusal = message;
}

void AfterGameInit() {
  // Runs first so that the snapshot after "init" and the run-time id limit describe the freshly
  // started game before any save lands on it.
  NoteGameInitDone();
  ScriptObject* game = gInterpreter->Game;
  // A pending save of another game stays parked.
  if (!Pending || !game || !game->Name.CStr() || Pending->Save.Header.GameName != game->Name.CStr())
    return;
  // Pending is emptied before ApplyAndAsk, which may park a rollback of its own there.
  std::unique_ptr<PendingLoad> load = std::move(Pending);
  ApplyAndAsk(load->Save, load->Where, std::move(load->Rollback));
}

// Samples the screen with the nearest pixel: on a 640x480 screen, thumbnail row 1 reads screen row
// 1 * 480 / 120 = 4 and column 1 reads column 4. Each pixel's bytes go into a Uint32 that
// SDL_GetRGB decodes by the screen's format. Deflate runs at level 6, and a compression failure
// gives "".
std::string ScreenThumbnailPng() {
  SDL_Surface* screen = gScreen;
  if (!screen || screen->w <= 0 || screen->h <= 0) return "";
  std::string raw;
  raw.reserve(static_cast<size_t>(kThumbH) * (kThumbW * 3 + 1));
  if (SDL_MUSTLOCK(screen)) SDL_LockSurface(screen);
  const int bpp = screen->format->BytesPerPixel;
  for (int y = 0; y < kThumbH; ++y) {
    raw.push_back('\0');  // no filter
    const int sy = y * screen->h / kThumbH;
    for (int x = 0; x < kThumbW; ++x) {
      const int sx = x * screen->w / kThumbW;
      const Uint8* p = static_cast<const Uint8*>(screen->pixels) + sy * screen->pitch + sx * bpp;
      Uint32 v = 0;
      std::memcpy(&v, p, static_cast<size_t>(bpp));
      Uint8 r, g, b;
      SDL_GetRGB(v, screen->format, &r, &g, &b);
      raw.push_back(static_cast<char>(r));
      raw.push_back(static_cast<char>(g));
      raw.push_back(static_cast<char>(b));
    }
  }
  if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
  // compressBound gives the worst case; compress2 lowers packedSize to the real size, and the
  // resize keeps only that much.
  uLongf packedSize = compressBound(raw.size());
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 6) != Z_OK)
    return "";
  packed.resize(packedSize);
  // The fixed PNG file signature that every PNG file opens with.
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  // Width, then height, each 4 bytes big-endian, as the IHDR layout asks.
  for (uint32_t v : {uint32_t{kThumbW}, uint32_t{kThumbH}})
    for (int i = 3; i >= 0; --i) ihdr.push_back(static_cast<char>(v >> (8 * i)));
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
  AppendPngChunk(png, "IHDR", ihdr);
  AppendPngChunk(png, "IDAT", packed);
  AppendPngChunk(png, "IEND", "");
  return png;
}

// Returns null unless CheckPng finds nothing wrong. IMG_Load_RW frees the memory stream itself
// because of the 1, and the caller owns the surface it returns.
SDL_Surface* DecodeThumbnail(const std::string& png) {
  const auto* data = reinterpret_cast<const uint8_t*>(png.data());
  if (png.empty() || CheckPng(data, png.size()) != nullptr) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
  return rw ? IMG_Load_RW(rw, 1) : nullptr;
}

}  // namespace adv
