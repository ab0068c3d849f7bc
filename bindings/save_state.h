// The whole running game as save chunks, and those chunks put back into a running game.
//
// Every script object reachable from the globals and from the running game is one chunk named
// by its path ("game/hero/x", "global/inventory"), in the order of a walk that puts owners
// before what they own. A chunk holds the object's type, whether it was made at run time
// (after the game's "init" returned) or by the script's declarations and "init", its events,
// the methods added to it alone, and its values as its type writes them (see the Save*/Restore*
// pairs below, kept beside each type's method table). More chunks: "engine" (random
// generator, play time, pointer, volumes, music, pause), "music" (its place and fade-out, apart
// so that older saves load), "cursor" (shown or not, its picture), "manifest" (the paths the game's
// "init" made, so a newer game can tell an object the player deleted from one it added) and
// "game" (the running game's name and version).
//
// Applying a save into a running game of the same name follows the update rules:
//   - an object the save holds and the game has gets the saved values;
//   - an object the game has and the save lacks: deleted when the saved game had it after its
//     "init" (the player removed it) or when it was made at run time; otherwise (new in this
//     version of the game) it gets the values its "init" gave it;
//   - an object the save holds and the game lacks: made again when it was made at run time or
//     when this game's "init" makes it too; otherwise it is dropped with one warning.
#pragma once

#include <string>

#include "core/save_format.h"
#include "object/script_object.h"

namespace adv {

// The game's own version string ("setgameversion"), written into every save.
extern std::string gGameVersion;

// The running game and everything it reaches, as the chunks of a save. `header` gets the game
// name, versions, script hash and play time (the caller adds date, description, thumbnail).
SaveData CaptureGameState();

// Checks every chunk a save holds before anything is applied. False with `fault` naming the
// chunk when one is malformed.
bool CheckGameState(const SaveData& save, SaveFault& fault);

// Puts a checked save into the running game (same game name). `where` names the save in
// warnings ("slot 3").
void ApplyGameState(const SaveData& save, const std::string& where);

// The running game's "init" has returned: objects made from now on count as made at run time,
// and the state now is what "init" gives (kept for the update rules).
void NoteGameInitDone();

// The FNV-1a hash of the loaded script files (names and texts).
uint64_t ScriptFilesHash();
// Milliseconds played in this playthrough (restored by a load).
uint32_t PlayTimeMs();

class Image;
struct SurfaceView;

// What every image type shares in a save: place, offsets, depth, visibility, clip; and pixels
// (null view: none saved). The Restore forms take null to check without applying.
void SaveImagePlace(Image& image, SaveBytesWriter& out);
bool RestoreImagePlace(Image* image, SaveBytesReader& in);
void SaveImagePixels(const SurfaceView* view, SaveBytesWriter& out);
bool RestoreImagePixels(Image* image, SaveBytesReader& in);

// Values of each built-in type, defined at the end of that type's bindings/<type>.cpp. A
// Restore reads what the Save of the same type wrote and returns false on malformed data
// (nothing is applied then by the caller's check pass, which runs Restore on nothing: see
// CheckGameState).
void SaveVectorValues(ScriptObject& obj, SaveBytesWriter& out);
bool RestoreVectorValues(ScriptObject* obj, SaveBytesReader& in);
void SaveDbValues(ScriptObject& obj, SaveBytesWriter& out);
bool RestoreDbValues(ScriptObject* obj, SaveBytesReader& in);
void SaveImgValues(ScriptObject& obj, SaveBytesWriter& out);
bool RestoreImgValues(ScriptObject* obj, SaveBytesReader& in);
void SaveAnimaValues(ScriptObject& obj, SaveBytesWriter& out);
bool RestoreAnimaValues(ScriptObject* obj, SaveBytesReader& in);
void SaveTextValues(ScriptObject& obj, SaveBytesWriter& out);
bool RestoreTextValues(ScriptObject* obj, SaveBytesReader& in);
void SaveTimerValues(ScriptObject& obj, SaveBytesWriter& out);
bool RestoreTimerValues(ScriptObject* obj, SaveBytesReader& in);

// Values added after the first saves, in a chunk of their own beside the object's ("+" and its
// path) that older saves lack and older engines skip: an image's transparency, a button's
// state, a path's walk in progress, a filter's settings, a text's font and background.
void SaveImgMore(ScriptObject& obj, SaveBytesWriter& out);
bool RestoreImgMore(ScriptObject* obj, SaveBytesReader& in);
void SaveButtonMore(ScriptObject& obj, SaveBytesWriter& out);
bool RestoreButtonMore(ScriptObject* obj, SaveBytesReader& in);
void SavePathMore(ScriptObject& obj, SaveBytesWriter& out);
bool RestorePathMore(ScriptObject* obj, SaveBytesReader& in);
void SaveFilterMore(ScriptObject& obj, SaveBytesWriter& out);
bool RestoreFilterMore(ScriptObject* obj, SaveBytesReader& in);
void SaveTextMore(ScriptObject& obj, SaveBytesWriter& out);
bool RestoreTextMore(ScriptObject* obj, SaveBytesReader& in);

// While a game is captured: the path its save gives `obj` ("" when it has none). While a save
// is applied (its objects all in place): the object at `path` now, or null.
std::string SavePathOf(const ScriptObject* obj);
ScriptObject* ObjectAtSavePath(const std::string& path);

}  // namespace adv
