/*
 * Turns the running game's whole object tree into SaveData chunks and back. CaptureGameState walks
 * the globals and the game's variables, owners before their members. It writes header chunks
 * ("game", "engine", "music", "cursor", "manifest"), then one record per object path, and a
 * "+path" chunk for kinds with extra values. CheckGameState parses every chunk it knows without
 * changing anything. ApplyGameState removes objects the save lacks, updates or creates the ones it
 * holds, links aliases, then restores engine, music and cursor. NoteGameInitDone stores a snapshot
 * after "init" that marks objects made at run time and objects new in the running version.
 */
#include "bindings/save_state.h"

#include <zlib.h>

#include <cstring>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "bindings/anima.h"
#include "bindings/button.h"
#include "bindings/db.h"
#include "bindings/filter.h"
#include "bindings/font.h"
#include "bindings/img.h"
#include "bindings/menu.h"
#include "bindings/path.h"
#include "bindings/script_game.h"
#include "bindings/snd.h"
#include "bindings/text.h"
#include "bindings/timer.h"
#include "bindings/vector.h"
#include "core/log.h"
#include "core/random.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/pixel_helpers.h"
#include "platform/video.h"
#include "scene/cursor.h"
#include "scene/image.h"
#include "scene/music.h"
#include "scene/scene.h"
#include "scene/sound.h"
#include "script/interpreter.h"
#include "script/variables.h"

namespace adv {

// Goes into both the header and the "game" chunk of each capture.
std::string gGameVersion;

namespace {

// WalkTable stops descending past this many nested tables.
constexpr int kMaxDepth = 64;
// The object was made after "init", so a load may create it again.
constexpr uint8_t kFlagRuntime = 1;
// The entry borrows an object owned at another path; the record holds only that path.
constexpr uint8_t kFlagAlias = 2;

// Objects made from this id on were made at run time.
int InitEndId = 0;
// The state right after the running game's "init", for objects new in this version.
std::unique_ptr<SaveData> InitState;
// Play time: what was played before the last start or load, and when that was.
uint32_t PlayedBefore = 0;
// Engine ticks at the last start or load; PlayTimeMs adds the ticks since then.
Uint32 PlayStart = 0;
// The paths of the objects being captured (null outside CaptureGameState).
const std::unordered_map<const ScriptObject*, std::string>* CapturePaths = nullptr;

// A save and restore pair for one kind. Restore is also called with a null object, which only
// parses the bytes; this is how checks run without changing the game.
struct TypeValues {
  int Kind;
  void (*Save)(ScriptObject&, SaveBytesWriter&);
  bool (*Restore)(ScriptObject*, SaveBytesReader&);
};

// A register stores which of its three parts is current (0 for none), then all three parts. A
// plain variable stores only the value of its own type, and any other object writes nothing.
void SaveVarValues(ScriptObject& obj, SaveBytesWriter& out) {
  Var* v = obj.AsVar();
  if (!v) return;
  if (v->TypeCode == kVarReg) {
    auto* r = static_cast<RegisterVar*>(v);
    const int type = r->Current == &r->IntPart      ? kVarInt
                     : r->Current == &r->RealPart   ? kVarReal
                     : r->Current == &r->StringPart ? kVarString
                                                    : 0;
    out.U8(static_cast<uint8_t>(type));
    out.I32(r->IntPart.Value);
    out.F32(r->RealPart.Value);
    out.Str(r->StringPart.GetString());
    return;
  }
  if (v->TypeCode == kVarInt) out.I32(v->GetInt());
  if (v->TypeCode == kVarReal) out.F32(v->GetReal());
  if (v->TypeCode == kVarString) out.Str(v->GetString());
}

// Reads by the kind in the record, not by the object's own type. For a register, all four fields
// are read and the type is checked before anything is set. When the object is not a register, the
// values are read and dropped. The other var kinds set a value only when the read succeeded.
bool RestoreVarValues(ScriptObject* obj, SaveBytesReader& in, int kind) {
  Var* v = obj ? obj->AsVar() : nullptr;
  if (kind == kKindDef) {
    const uint8_t type = in.U8();
    const int n = in.I32();
    const float x = in.F32();
    const std::string s = in.Str();
    if (!in.Ok() || (type != 0 && type != kVarInt && type != kVarReal && type != kVarString))
      return false;
    if (v && v->TypeCode == kVarReg) {
      auto* r = static_cast<RegisterVar*>(v);
      r->IntPart.Value = n;
      r->RealPart.Value = x;
      r->StringPart.SetString(s.c_str());
      r->Current = type == kVarInt      ? static_cast<Var*>(&r->IntPart)
                   : type == kVarReal   ? static_cast<Var*>(&r->RealPart)
                   : type == kVarString ? static_cast<Var*>(&r->StringPart)
                                        : nullptr;
    }
    return true;
  }
  if (kind == kKindInt) {
    const int n = in.I32();
    if (v && in.Ok()) v->SetInt(n);
  } else if (kind == kKindReal) {
    const float x = in.F32();
    if (v && in.Ok()) v->SetReal(x);
  } else if (kind == kKindString) {
    const std::string s = in.Str();
    if (v && in.Ok()) v->SetString(s.c_str());
  }
  return in.Ok();
}

// Kinds with no values in their record read nothing, so their values string must be empty for
// ReadRecord's end check to pass.
bool RestoreNothing(ScriptObject*, SaveBytesReader&) {
  return true;
}

const TypeValues kTypeValues[] = {
    {kKindVector, SaveVectorValues, RestoreVectorValues},
    {kKindDb, SaveDbValues, RestoreDbValues},
    {kKindImg, SaveImgValues, RestoreImgValues},
    {kKindAnima, SaveAnimaValues, RestoreAnimaValues},
    {kKindText, SaveTextValues, RestoreTextValues},
    {kKindTimer, SaveTimerValues, RestoreTimerValues},
};

// Values of a chunk "+<path>", beside the object's own.
const TypeValues kMoreValues[] = {
    {kKindImg, SaveImgMore, RestoreImgMore},    {kKindButton, SaveButtonMore, RestoreButtonMore},
    {kKindPath, SavePathMore, RestorePathMore}, {kKindFilter, SaveFilterMore, RestoreFilterMore},
    {kKindText, SaveTextMore, RestoreTextMore},
};

// -1 and kinds without extra values give null, so no "+" chunk is written or applied for them.
const TypeValues* MoreOf(int kind) {
  for (const TypeValues& t : kMoreValues)
    if (t.Kind == kind) return &t;
  return nullptr;
}

const TypeValues* ValuesOf(int kind) {
  for (const TypeValues& t : kTypeValues)
    if (t.Kind == kind) return &t;
  return nullptr;
}

bool IsVarKind(int kind) {
  return kind == kKindInt || kind == kKindReal || kind == kKindString || kind == kKindDef;
}

// The kind of an object by its type word, or -1 for objects a save leaves alone (the
// built-in globals).
int KindOf(ScriptObject* obj) {
  if (Var* v = obj->AsVar()) {
    if (v->TypeCode == kVarReg) return kKindDef;
    if (v->TypeCode == kVarInt) return kKindInt;
    if (v->TypeCode == kVarReal) return kKindReal;
    if (v->TypeCode == kVarString) return kKindString;
  }
  if (!obj->Class || !obj->Class->Name.CStr()) return -1;
  auto* node = gInterpreter->Types.Find(obj->Class->Name.CStr());
  if (!node || !node->Payload || node->Payload != obj->Class) return -1;
  return node->Value;
}

// Kinds in neither list write no values.
void SaveObjectValues(ScriptObject& obj, int kind, SaveBytesWriter& out) {
  if (IsVarKind(kind)) {
    SaveVarValues(obj, out);
  } else if (const TypeValues* t = ValuesOf(kind)) {
    t->Save(obj, out);
  }
}

bool RestoreObjectValues(ScriptObject* obj, int kind, SaveBytesReader& in) {
  if (IsVarKind(kind)) return RestoreVarValues(obj, in, kind);
  if (const TypeValues* t = ValuesOf(kind)) return t->Restore(obj, in);
  return RestoreNothing(obj, in);
}

// The class and method an added method's code came from, found by the code it shares.
bool FindMethodSource(const MethodCode* code, std::string& cls, std::string& method) {
  Interpreter* I = gInterpreter;
  bool found = false;
  auto search = [&](ScriptClass* table) {
    if (!table || found) return;
    table->Methods.Walk([&](const std::string& name, const MethodTrie::Node* node) {
      if (!found && node->Value == kMethodScript && node->Payload == code) {
        cls = table->Name.CStr() ? table->Name.CStr() : "";
        method = name;
        found = true;
      }
    });
  };
  for (auto& c : I->ScriptClasses) search(c.get());
  search(I->GlobalClass);
  return found;
}

// The first script class of that name, then the global class.
ScriptClass* FindScriptClass(const std::string& name) {
  for (auto& c : gInterpreter->ScriptClasses)
    if (c->Name.CStr() && name == c->Name.CStr()) return c.get();
  if (gInterpreter->GlobalClass && gInterpreter->GlobalClass->Name.CStr() &&
      name == gInterpreter->GlobalClass->Name.CStr())
    return gInterpreter->GlobalClass;
  return nullptr;
}

// One object of a save, read back.
struct ObjectRecord {
  std::string Path;
  std::string Type;
  int Kind = -1;
  uint8_t Flags = 0;
  std::string AliasOf;
  uint32_t Events = 0;
  struct Added {
    std::string Name, Class, Method;
  };
  std::vector<Added> AddedMethods;
  // The raw values bytes, kept so they can be applied later to whatever object the path leads to.
  std::string Values;
};

// Layout: type name, kind, flags, a bitmask with bit i set for each enabled event i, the count of
// added methods and a name, class and method for each, then the values as one string. That string
// can be checked on its own. Added methods whose code is found in no class are left out.
void WriteRecord(ScriptObject& obj, int kind, uint8_t flags, SaveBytesWriter& out) {
  out.Str(obj.Class && obj.Class->Name.CStr() ? obj.Class->Name.CStr() : "");
  out.I32(kind);
  out.U8(flags);
  uint32_t events = 0;
  for (int i = 0; i < kEventCount; ++i)
    if (obj.IsEventEnabled(i)) events |= 1u << i;
  out.U32(events);
  std::vector<ObjectRecord::Added> added;
  if (obj.AddedMethods) {
    obj.AddedMethods->Methods.Walk([&](const std::string& name, const MethodTrie::Node* node) {
      std::string cls, method;
      if (node->Value == kMethodScript && FindMethodSource(node->Payload, cls, method))
        added.push_back({name, cls, method});
    });
  }
  out.U32(static_cast<uint32_t>(added.size()));
  for (auto& a : added) {
    out.Str(a.Name);
    out.Str(a.Class);
    out.Str(a.Method);
  }
  SaveBytesWriter values;
  SaveObjectValues(obj, kind, values);
  out.Str(values.Out);
}

bool ReadRecord(const SaveChunk& chunk, ObjectRecord& rec) {
  SaveBytesReader in(chunk.Data);
  rec.Path = chunk.Name;
  rec.Type = in.Str();
  rec.Kind = in.I32();
  rec.Flags = in.U8();
  if (rec.Flags & kFlagAlias) {
    rec.AliasOf = in.Str();
    // An alias record ends right after its target path.
    return in.Ok() && in.AtEnd();
  }
  rec.Events = in.U32();
  const uint32_t n = in.Count(12);
  for (uint32_t i = 0; i < n && in.Ok(); ++i) {
    ObjectRecord::Added a;
    a.Name = in.Str();
    a.Class = in.Str();
    a.Method = in.Str();
    rec.AddedMethods.push_back(std::move(a));
  }
  rec.Values = in.Str();
  if (!in.Ok() || !in.AtEnd()) return false;
  SaveBytesReader values(rec.Values);
  // The values are parsed with no object to check them, and they must be used up exactly.
  return RestoreObjectValues(nullptr, rec.Kind, values) && values.AtEnd();
}

bool IsObjectChunk(const std::string& name) {
  // Prefix tests: the root record "game/" is an object chunk, but the header chunk "game" is not.
  return name.rfind("game/", 0) == 0 || name.rfind("global/", 0) == 0;
}

// Where an object sits: its table and its name there.
struct Place {
  ScriptObject* Obj = nullptr;
  VarTrie* Table = nullptr;
  ScriptObject* Owner = nullptr;  // null: the globals
  std::string Name;
  // False when the table only borrows the object.
  bool Owned = true;
};

// Every object of the running game, owners first, by path.
void WalkTable(VarTrie& table, ScriptObject* owner, const std::string& prefix, int depth,
               std::vector<std::pair<std::string, Place>>& out) {
  if (depth > kMaxDepth) return;
  std::vector<std::pair<std::string, VarTrie::Node*>> entries;
  table.Walk([&](const std::string& name, VarTrie::Node* node) {
    if (node->Payload && node->Payload->Obj) entries.emplace_back(name, node);
  });
  for (auto& [name, node] : entries) {
    ScriptObject* obj = node->Payload->Obj;
    if (obj == gInterpreter->Game) continue;  // the game's entry for itself
    if (KindOf(obj) < 0) continue;
    const std::string path = prefix + "/" + name;
    out.push_back({path, {obj, &table, owner, name, node->Owned}});
    if (node->Owned) WalkTable(obj->Vars, obj, path, depth + 1, out);
  }
}

// Globals first, then the game's own variables under "game".
std::vector<std::pair<std::string, Place>> WalkGame() {
  std::vector<std::pair<std::string, Place>> out;
  Interpreter* I = gInterpreter;
  WalkTable(I->Globals, nullptr, "global", 0, out);
  if (I->Game) WalkTable(I->Game->Vars, I->Game, "game", 0, out);
  return out;
}

// Without a script game the pause flag, music and loop fields are written as zero or empty.
void WriteEngine(SaveBytesWriter& out) {
  out.U64(GetRandomState());
  out.I32(gMouseX);
  out.I32(gMouseY);
  out.I32(gSoundVolume);
  out.I32(gMusicVolume);
  auto* game = dynamic_cast<ScriptGame*>(gInterpreter->Game);
  out.U8(game ? static_cast<uint8_t>(game->IsPaused()) : 0);
  out.Str(game ? game->MusicFile : std::string());
  out.I32(game ? game->MusicLoops : 0);
  out.U8(game && gMusicPlaying ? 1 : 0);
}

// With apply false it only parses. The music is halted and reloaded only when its file or its
// playing state differs, so music that matches keeps playing. Pause and resume are called only on
// a change.
bool ReadEngine(const std::string& data, bool apply) {
  SaveBytesReader in(data);
  const uint64_t random = in.U64();
  const int mx = in.I32(), my = in.I32(), sndVol = in.I32(), musicVol = in.I32();
  const uint8_t paused = in.U8();
  const std::string music = in.Str();
  const int loops = in.I32();
  const uint8_t playing = in.U8();
  if (!in.Ok() || !in.AtEnd()) return false;
  if (!apply) return true;
  SetRandomState(random);
  // The pointer the scripts see; the player's real pointer is not moved.
  gMouseX = mx;
  gMouseY = my;
  gSoundVolume = sndVol;
  auto* game = dynamic_cast<ScriptGame*>(gInterpreter->Game);
  if (!game) return true;
  game->SetMusicVolume(musicVol);
  if (music != game->MusicFile || playing != (gMusicPlaying ? 1 : 0)) {
    game->Music.Halt(0);
    game->MusicFile = music;
    game->MusicLoops = loops;
    if (!music.empty()) {
      game->LoadMusic(music.c_str());
      if (playing) game->Music.Play(loops, 0);
    }
  }
  if (paused && !game->IsPaused()) game->Pause();
  if (!paused && game->IsPaused()) game->Resume();
  return true;
}

// The music's place and fade-out, a chunk of its own so that saves from before it still load.
void WriteMusic(SaveBytesWriter& out) {
  auto* game = dynamic_cast<ScriptGame*>(gInterpreter->Game);
  out.I32(game ? game->Music.PositionMs() : 0);
  out.I32(game ? game->Music.FadeOutLeftMs() : 0);
}

// Negative times refuse the chunk. It is applied only when music plays after the engine chunk,
// which ApplyGameState applies first.
bool ReadMusic(const std::string& data, bool apply) {
  SaveBytesReader in(data);
  const int position = in.I32(), fadeLeft = in.I32();
  if (!in.Ok() || !in.AtEnd() || position < 0 || fadeLeft < 0) return false;
  auto* game = dynamic_cast<ScriptGame*>(gInterpreter->Game);
  if (!apply || !game || !gMusicPlaying) return true;
  // From the start again, then on to the saved place where the stream's format can seek.
  game->Music.Play(game->MusicLoops, 0);
  game->Music.Seek(position);
  if (fadeLeft > 0) game->Music.FadeOut(fadeLeft);
  return true;
}

// The mouse cursor: shown or not, and its picture's pixels (the cursor keeps a copy of them, not
// the image they came from).
void WriteCursor(SaveBytesWriter& out) {
  out.U8(gCursor && gCursor->IsShown() ? 1 : 0);
  SaveImagePixels(gCursor && gCursor->Picture ? &gCursor->Picture->GetView() : nullptr, out);
}

// The shown flag must be 0 or 1. The pixels are parsed even when not applied, and a zero-size
// picture clears the cursor's image.
bool ReadCursor(const std::string& data, bool apply) {
  SaveBytesReader in(data);
  const uint8_t shown = in.U8();
  if (!in.Ok() || shown > 1) return false;
  if (!apply || !gCursor) return RestoreImagePixels(nullptr, in) && in.AtEnd();
  Image picture;
  if (!RestoreImagePixels(&picture, in)) return false;
  if (picture.GetView().Surface)
    gCursor->SetImage(&picture);
  else
    gCursor->ClearImage();
  if (shown)
    gCursor->Show();
  else
    gCursor->Hide();
  return true;
}

// The type must be registered with this exact kind; unknown types and kinds outside the switch
// give null. A register gets its class and the method tables of its three parts. The caller owns
// the new object.
ScriptObject* CreateObject(int kind, const std::string& type, const std::string& name) {
  auto* node = gInterpreter->Types.Find(type.c_str());
  if (!node || !node->Payload || node->Value != kind) return nullptr;
  ScriptClass* cls = node->Payload;
  const char* n = name.c_str();
  ScriptObject* obj = nullptr;
  switch (kind) {
    case kKindClass:
      obj = new ScriptObject(cls);
      break;
    case kKindInt:
      obj = new IntVar(n);
      break;
    case kKindReal:
      obj = new RealVar(n);
      break;
    case kKindString:
      obj = new StringVar(n);
      break;
    case kKindDef: {
      auto* reg = new RegisterVar(n);
      reg->SetClass(cls);
      reg->InitReg(IntVar::Methods, RealVar::Methods, StringVar::Methods);
      obj = reg;
      break;
    }
    case kKindSnd:
      obj = new SndObject(cls, n);
      break;
    case kKindAnima:
      obj = new AnimaObject(cls, n);
      break;
    case kKindTimer:
      obj = new TimerObject(cls, n);
      break;
    case kKindVector:
      obj = new VectorObject(cls, n);
      break;
    case kKindDb:
      obj = new DbObject(cls, n);
      break;
    case kKindMenu:
      obj = new MenuObject(cls, n);
      break;
    case kKindText:
      obj = new TextObject(cls, n);
      break;
    case kKindImg:
      obj = new ImgObject(cls, n);
      break;
    case kKindPath:
      obj = new PathObject(cls, n);
      break;
    case kKindButton:
      obj = new ButtonObject(cls, n);
      break;
    case kKindFont:
      obj = new FontObject(cls, n);
      break;
    case kKindFilter:
      obj = new FilterObject(cls, n);
      break;
    default:
      return nullptr;
  }
  obj->SetName(n);
  return obj;
}

// The object at `path` now, found from its owner.
Place Find(const std::string& path) {
  Place p;
  Interpreter* I = gInterpreter;
  const size_t slash = path.find('/');
  const std::string root = path.substr(0, slash);
  VarTrie* table = root == "game" ? (I->Game ? &I->Game->Vars : nullptr) : &I->Globals;
  ScriptObject* owner = root == "game" ? I->Game : nullptr;
  size_t at = slash;
  while (table && at != std::string::npos) {
    const size_t next = path.find('/', at + 1);
    p.Name = path.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    p.Table = table;
    p.Owner = owner;
    auto* node = table->Find(p.Name.c_str());
    p.Obj = node && node->Payload ? node->Payload->Obj : nullptr;
    p.Owned = node ? node->Owned : true;
    if (next == std::string::npos) break;
    if (!p.Obj) {
      p.Table = nullptr;
      break;
    }
    owner = p.Obj;
    table = &p.Obj->Vars;
    at = next;
  }
  return p;
}

// Events saved as on are enabled; events saved as off are left as they are. Each added method
// borrows the code of the method it names. An owned method already under that name is kept.
// Lookups are invalidated because method tables may have changed.
void ApplyRecord(ScriptObject* obj, const ObjectRecord& rec) {
  SaveBytesReader values(rec.Values);
  RestoreObjectValues(obj, rec.Kind, values);
  for (int i = 0; i < kEventCount; ++i)
    if ((rec.Events >> i) & 1) obj->EnableEvent(i);
  for (const auto& a : rec.AddedMethods) {
    ScriptClass* cls = FindScriptClass(a.Class);
    auto* src = cls ? cls->Methods.Find(a.Method.c_str()) : nullptr;
    if (!src || src->Value != kMethodScript) {
      Warn("the method %s added to %s is no longer in the game", a.Method.c_str(),
           rec.Path.c_str());
      continue;
    }
    if (!obj->AddedMethods) obj->AddedMethods = std::make_unique<ScriptClass>("");
    auto* node = obj->AddedMethods->Methods.Insert(a.Name.c_str());
    if (!node || (node->Payload && node->Owned)) continue;
    node->Value = kMethodScript;
    node->Payload = src->Payload;
    node->Owned = false;
  }
  InvalidateLookups();
}

// Records that fail to parse are dropped without a word here.
std::vector<ObjectRecord> ReadRecords(const SaveData& save, std::set<std::string>& manifest) {
  std::vector<ObjectRecord> out;
  for (const SaveChunk& c : save.Chunks) {
    if (c.Name == "manifest") {
      SaveBytesReader in(c.Data);
      const uint32_t n = in.Count(4);
      for (uint32_t i = 0; i < n && in.Ok(); ++i) manifest.insert(in.Str());
    } else if (IsObjectChunk(c.Name)) {
      ObjectRecord rec;
      if (ReadRecord(c, rec)) out.push_back(std::move(rec));
    }
  }
  return out;
}

// A "+<path>" chunk, read for the kind its object's chunk gives; applied to `obj` when it is
// of that kind (null: only checked).
bool ReadMore(const SaveData& save, const SaveChunk& more, ScriptObject* obj) {
  const std::string path = more.Name.substr(1);
  int kind = -1;
  for (const SaveChunk& c : save.Chunks)
    if (c.Name == path && c.Version == 1) {
      SaveBytesReader in(c.Data);
      in.Str();
      kind = in.I32();
      break;
    }
  const TypeValues* t = MoreOf(kind);
  if (!t) return true;  // a kind a newer engine adds values for: skipped
  if (obj && KindOf(obj) != kind) obj = nullptr;
  SaveBytesReader in(more.Data);
  return t->Restore(obj, in) && in.AtEnd();
}

// Every object chunk's path, "game/" included.
std::vector<std::string> Manifest(const SaveData& save) {
  std::vector<std::string> out;
  for (const SaveChunk& c : save.Chunks)
    if (IsObjectChunk(c.Name)) out.push_back(c.Name);
  return out;
}

}  // namespace

// Ten ints, read back by RestoreImagePlace in the same order.
void SaveImagePlace(Image& image, SaveBytesWriter& out) {
  out.I32(image.GetRawX());
  out.I32(image.GetRawY());
  out.I32(image.OffsetX);
  out.I32(image.OffsetY);
  out.I32(image.GetZ());
  out.I32(image.Visible);
  const SurfaceView& clip = image.GetClip();
  out.I32(clip.X);
  out.I32(clip.Y);
  out.I32(clip.W);
  out.I32(clip.H);
}

// Offsets are set before SetPos. Z is changed only when it differs, and Recalc runs after the clip
// is set.
bool RestoreImagePlace(Image* image, SaveBytesReader& in) {
  const int x = in.I32(), y = in.I32(), ox = in.I32(), oy = in.I32(), z = in.I32();
  const int visible = in.I32();
  const int cx1 = in.I32(), cy1 = in.I32(), cx2 = in.I32(), cy2 = in.I32();
  if (!in.Ok()) return false;
  if (!image) return true;
  image->OffsetX = ox;
  image->OffsetY = oy;
  image->SetPos(x, y);
  if (image->GetZ() != z) image->SetZ(z);
  if (visible)
    image->Show();
  else
    image->Hide();
  image->SetClip(cx1, cy1, cx2, cy2);
  image->Recalc();
  return true;
}

// A view with no surface or no size writes 0, 0 and no pixel string; restore reads no string for
// it either. Pixels outside the surface are stored as transparent black. Each pixel is 4 RGBA
// bytes, deflated at level 1, and a failed compression stores an empty string.
void SaveImagePixels(const SurfaceView* view, SaveBytesWriter& out) {
  SDL_Surface* s = view ? view->Surface : nullptr;
  if (!s || view->W <= 0 || view->H <= 0) {
    out.I32(0);
    out.I32(0);
    return;
  }
  const int w = view->W, h = view->H, bpp = s->format->BytesPerPixel;
  out.I32(w);
  out.I32(h);
  std::string pixels(static_cast<size_t>(w) * h * 4, '\0');
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  size_t at = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int sx = view->SrcX + x, sy = view->SrcY + y;
      Uint8 rgba[4] = {0, 0, 0, 0};
      if (sx >= 0 && sy >= 0 && sx < s->w && sy < s->h) {
        const Uint32 v = pixel::LoadRaw(pixel::PixelAddress(s, sx, sy), bpp);
        SDL_GetRGBA(v, s->format, &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
      }
      std::memcpy(&pixels[at], rgba, 4);
      at += 4;
    }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  // Pictures drawn at run time are mostly flat colour: deflated they take a small part.
  uLongf packedSize = compressBound(pixels.size());
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                reinterpret_cast<const Bytef*>(pixels.data()), pixels.size(), 1) != Z_OK)
    packedSize = 0;
  packed.resize(packedSize);
  out.Str(packed);
}

bool RestoreImagePixels(Image* image, SaveBytesReader& in) {
  const int w = in.I32(), h = in.I32();
  // Sizes are checked against the limits before any memory is taken.
  if (!in.Ok() || w < 0 || h < 0 || w > kMaxSurfaceSide || h > kMaxSurfaceSide ||
      int64_t{w} * h > kMaxSurfacePixels)
    return false;
  if (w == 0 || h == 0) {
    if (!image) return true;
    if (image->GetView().Surface) image->Free();
    return true;
  }
  const std::string packed = in.Str();
  // Deflate packs at most 1032 to 1: a stream too short for the pixels is refused before
  // their room is taken. The size they inflate to is known, so none can make it grow.
  if (!in.Ok() || packed.size() * 1032 + 64 < static_cast<size_t>(w) * h * 4) return false;
  std::string pixels(static_cast<size_t>(w) * h * 4, '\0');
  uLongf size = pixels.size();
  if (uncompress(reinterpret_cast<Bytef*>(pixels.data()), &size,
                 reinterpret_cast<const Bytef*>(packed.data()), packed.size()) != Z_OK ||
      size != pixels.size())
    return false;
  if (!image) return true;
  // The placed position is read before the surface is freed and set again on the new one.
  const int px = image->GetPx(), py = image->GetPy();
  if (image->View.Surface) FreeSurface(&image->View);
  CreateSurface(&image->View, w, h, 1);
  SDL_Surface* s = image->View.Surface;
  if (s) {
    const int bpp = s->format->BytesPerPixel;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    size_t at = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x, at += 4) {
        const auto* p = reinterpret_cast<const Uint8*>(&pixels[at]);
        pixel::StoreRaw(pixel::PixelAddress(s, x, y), bpp,
                        SDL_MapRGBA(s->format, p[0], p[1], p[2], p[3]));
      }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  }
  image->SetPlacedPos(px, py);
  image->Recalc();
  RequestRedraw();
  return true;
}

// Filled only during CaptureGameState, and only with owned paths; "" otherwise.
std::string SavePathOf(const ScriptObject* obj) {
  if (!CapturePaths) return {};
  auto at = CapturePaths->find(obj);
  return at == CapturePaths->end() ? std::string() : at->second;
}

// Only "game/..." and "global/..." paths are looked up.
ScriptObject* ObjectAtSavePath(const std::string& path) {
  return IsObjectChunk(path) ? Find(path).Obj : nullptr;
}

// FNV-1a over each source's name and text. The 0xFF after each string separates them, so "ab" +
// "c" hashes differently from "a" + "bc". With no interpreter it returns the starting value.
uint64_t ScriptFilesHash() {
  uint64_t h = 0xCBF29CE484222325ULL;
  auto add = [&](const std::string& s) {
    for (unsigned char c : s) h = (h ^ c) * 0x100000001B3ULL;
    h = (h ^ 0xFF) * 0x100000001B3ULL;
  };
  if (gInterpreter)
    for (const auto& f : gInterpreter->Sources) {
      add(f.Name);
      add(f.Text);
    }
  return h;
}

uint32_t PlayTimeMs() {
  // Uint32 tick arithmetic, so the difference survives a tick counter wrap.
  return PlayedBefore + (EngineTicks() - PlayStart);
}

void NoteGameInitDone() {
  // Objects with an id from here on are flagged as made at run time.
  InitEndId = ScriptObject::NextId;
  PlayedBefore = 0;
  PlayStart = EngineTicks();
  // Reset before the capture so its manifest lists the new game's own objects, not an older
  // snapshot's.
  InitState.reset();
  InitState = std::make_unique<SaveData>(CaptureGameState());
}

// Chunk order: header chunks, the root "game/" record, then one record per object path, each
// followed by its "+" chunk. The owned path map is built first, so aliases and SavePathOf can name
// an owner no matter where it comes in the walk. The manifest lists the paths the snapshot after
// "init" holds, which tells a later load what this version's "init" made.
SaveData CaptureGameState() {
  SaveData save;
  Interpreter* I = gInterpreter;
  save.Header.GameName = I->Game && I->Game->Name.CStr() ? I->Game->Name.CStr() : "";
  save.Header.GameVersion = gGameVersion;
  save.Header.ScriptHash = ScriptFilesHash();
  save.Header.PlayTimeMs = PlayTimeMs();

  const auto objects = WalkGame();
  std::unordered_map<const ScriptObject*, std::string> paths;
  for (const auto& [path, place] : objects)
    if (place.Owned) paths.emplace(place.Obj, path);

  CapturePaths = &paths;
  SaveBytesWriter game;
  game.Str(save.Header.GameName);
  game.Str(gGameVersion);
  save.Chunks.push_back({"game", 1, game.Out});
  SaveBytesWriter engine;
  WriteEngine(engine);
  save.Chunks.push_back({"engine", 1, engine.Out});
  SaveBytesWriter music;
  WriteMusic(music);
  save.Chunks.push_back({"music", 1, music.Out});
  SaveBytesWriter cursor;
  WriteCursor(cursor);
  save.Chunks.push_back({"cursor", 1, cursor.Out});
  SaveBytesWriter manifest;
  const std::vector<std::string> declared = InitState ? Manifest(*InitState) : Manifest(save);
  manifest.U32(static_cast<uint32_t>(declared.size()));
  for (const auto& p : declared) manifest.Str(p);
  save.Chunks.push_back({"manifest", 1, manifest.Out});
  if (I->Game) {
    SaveBytesWriter root;
    WriteRecord(*I->Game, kKindGame, 0, root);
    save.Chunks.push_back({"game/", 1, root.Out});
  }

  for (const auto& [path, place] : objects) {
    SaveBytesWriter out;
    if (!place.Owned) {
      auto target = paths.find(place.Obj);
      // An alias whose object is owned nowhere in the walk is not saved.
      if (target == paths.end()) continue;
      out.Str("");
      out.I32(-1);
      out.U8(kFlagAlias);
      out.Str(target->second);
    } else {
      const uint8_t flags = place.Obj->Id >= InitEndId ? kFlagRuntime : 0;
      WriteRecord(*place.Obj, KindOf(place.Obj), flags, out);
    }
    save.Chunks.push_back({path, 1, out.Out});
    if (const TypeValues* more = place.Owned ? MoreOf(KindOf(place.Obj)) : nullptr) {
      SaveBytesWriter extra;
      more->Save(*place.Obj, extra);
      save.Chunks.push_back({"+" + path, 1, extra.Out});
    }
  }
  CapturePaths = nullptr;
  return save;
}

// Chunks of another version and unknown names pass. The first chunk that fails is named in the
// fault. A save without a "game" chunk is refused.
bool CheckGameState(const SaveData& save, SaveFault& fault) {
  bool sawGame = false;
  for (const SaveChunk& c : save.Chunks) {
    bool ok = true;
    if (c.Version != 1) continue;  // a newer kind of chunk: skipped on loading
    if (c.Name == "engine") {
      ok = ReadEngine(c.Data, false);
    } else if (c.Name == "music") {
      ok = ReadMusic(c.Data, false);
    } else if (c.Name == "cursor") {
      ok = ReadCursor(c.Data, false);
    } else if (c.Name == "game") {
      SaveBytesReader in(c.Data);
      in.Str();
      in.Str();
      ok = in.Ok() && in.AtEnd();
      sawGame = true;
    } else if (c.Name == "manifest") {
      SaveBytesReader in(c.Data);
      const uint32_t n = in.Count(4);
      for (uint32_t i = 0; i < n; ++i) in.Str();
      ok = in.Ok() && in.AtEnd();
    } else if (IsObjectChunk(c.Name)) {
      ObjectRecord rec;
      ok = ReadRecord(c, rec);
    } else if (c.Name[0] == '+' && IsObjectChunk(c.Name.substr(1))) {
      ok = ReadMore(save, c, nullptr);
    }
    if (!ok) {
      fault = {c.Name, "damaged values"};
      return false;
    }
  }
  if (!sawGame) {
    fault = {"game", "missing"};
    return false;
  }
  return true;
}

// First removes what the game has and the save lacks. Objects new in this version are the
// exception: a path in the snapshot after "init" but absent from the save's manifest is kept. For
// example, version 2 adds "game/lamp"; a version 1 save lacks it, so lamp stays with its "init"
// values. Objects that are no longer alive are skipped.
void ApplyGameState(const SaveData& save, const std::string& where) {
  Interpreter* I = gInterpreter;
  LifetimeScope scope;
  std::set<std::string> savedManifest;
  const std::vector<ObjectRecord> records = ReadRecords(save, savedManifest);
  std::map<std::string, const ObjectRecord*> byPath;
  for (const auto& r : records) byPath[r.Path] = &r;
  std::set<std::string> initManifest;
  std::map<std::string, ObjectRecord> initRecords;
  if (InitState) {
    std::set<std::string> unused;
    for (auto& r : ReadRecords(*InitState, unused)) {
      initManifest.insert(r.Path);
      initRecords[r.Path] = std::move(r);
    }
  }

  // What the game has and the save lacks.
  std::vector<std::string> keepInit;
  for (const auto& [path, place] : WalkGame()) {
    if (byPath.count(path) || !place.Obj->IsAlive()) continue;
    const bool newInThisVersion = initManifest.count(path) && !savedManifest.count(path);
    if (newInThisVersion && place.Owned) {
      keepInit.push_back(path);
      continue;
    }
    if (place.Owner)
      place.Owner->RemoveVar(place.Name.c_str());
    else
      VarTableRemove(*place.Table, place.Name.c_str());
  }

  // What the save holds, owners first.
  std::vector<const ObjectRecord*> aliases;
  // Records come in capture order, owners first, so Find reaches each owner before its members are
  // created. A held object of the same kind and type is updated; a mismatch is warned about and
  // kept.
  for (const ObjectRecord& rec : records) {
    if (rec.Path == "game/") {
      if (I->Game) ApplyRecord(I->Game, rec);
      continue;
    }
    if (rec.Flags & kFlagAlias) {
      aliases.push_back(&rec);
      continue;
    }
    Place place = Find(rec.Path);
    if (place.Obj) {
      if (KindOf(place.Obj) == rec.Kind && place.Obj->Class && place.Obj->Class->Name.CStr() &&
          rec.Type == place.Obj->Class->Name.CStr()) {
        ApplyRecord(place.Obj, rec);
      } else {
        Warn("%s: %s is a %s in the save and a %s in the game; it keeps the game's value",
             where.c_str(), rec.Path.c_str(), rec.Type.c_str(),
             place.Obj->Class && place.Obj->Class->Name.CStr() ? place.Obj->Class->Name.CStr()
                                                               : "?");
      }
      continue;
    }
    // Missing objects are made only when they were made at run time or when the running version's
    // "init" makes them.
    const bool make = (rec.Flags & kFlagRuntime) || initManifest.count(rec.Path);
    ScriptObject* obj =
        make && place.Table ? CreateObject(rec.Kind, rec.Type, place.Name) : nullptr;
    if (!obj) {
      Warn("%s: %s is no longer in the game; its saved values are dropped", where.c_str(),
           rec.Path.c_str());
      continue;
    }
    obj->Builder = place.Owner;
    VarTableAdd(*place.Table, place.Name.c_str(), obj, Ownership::kOwned);
    ApplyRecord(obj, rec);
  }
  // Aliases come after every owned object exists, and only fill a place where nothing sits.
  for (const ObjectRecord* rec : aliases) {
    Place alias = Find(rec->Path);
    Place target = Find(rec->AliasOf);
    if (!alias.Obj && alias.Table && target.Obj)
      VarTableAdd(*alias.Table, alias.Name.c_str(), target.Obj, Ownership::kBorrowed);
  }
  // Objects kept as new in this version get their values from after "init", applied once the
  // save's objects are in place.
  for (const std::string& path : keepInit) {
    Place place = Find(path);
    auto init = initRecords.find(path);
    if (place.Obj && init != initRecords.end()) ApplyRecord(place.Obj, init->second);
  }

  // Extra values go on after all records, so every object they belong to exists; borrowed entries
  // are skipped.
  for (const SaveChunk& c : save.Chunks)
    if (c.Version == 1 && c.Name[0] == '+' && IsObjectChunk(c.Name.substr(1))) {
      Place place = Find(c.Name.substr(1));
      if (place.Obj && place.Owned) ReadMore(save, c, place.Obj);
    }
  // A walk taken up again plays its walking action from the start: the animations go back to
  // their saved action, frame and timing, and walk on from there.
  for (const ObjectRecord& rec : records)
    if (rec.Kind == kKindAnima && !(rec.Flags & kFlagAlias))
      if (Place place = Find(rec.Path); place.Obj && KindOf(place.Obj) == kKindAnima)
        ApplyRecord(place.Obj, rec);
  // Engine runs before music and cursor: ReadMusic depends on the music file, loops and playing
  // state the engine chunk restores.
  for (const SaveChunk& c : save.Chunks)
    if (c.Name == "engine" && c.Version == 1) ReadEngine(c.Data, true);
  for (const SaveChunk& c : save.Chunks) {
    if (c.Name == "music" && c.Version == 1) ReadMusic(c.Data, true);
    if (c.Name == "cursor" && c.Version == 1) ReadCursor(c.Data, true);
  }
  // Play time goes on from the saved amount.
  PlayedBefore = save.Header.PlayTimeMs;
  PlayStart = EngineTicks();
  InvalidateLookups();
  RequestRedraw();
  gResortRequested = 1;
}

}  // namespace adv
