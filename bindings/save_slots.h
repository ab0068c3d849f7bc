// Save slots: whole-game saves in a per-game folder under the user's data folder, written
// through SafeFileWriter (a killed save leaves the old slot whole), read and checked whole
// before anything is applied (a refused file leaves the running game untouched).
//
// Slot 0 is the autosave slot, kept apart from the player's slots 1 to 99. The folder is
// "<data folder>/advengine/<game folder's name>/saves" (the data folder of
// "getspecialpath" "appdata": $XDG_DATA_HOME or ~/.local/share).
#pragma once

#include <SDL.h>

#include <string>

#include "core/save_format.h"

namespace adv {

constexpr int kAutosaveSlot = 0;
constexpr int kMaxSlot = 99;

// The saves folder, created when missing; "" when there is none.
std::string SaveFolder();
// The file of a slot; "" for a slot outside 0 to kMaxSlot.
std::string SlotPath(int slot);
// "slot 3", "the autosave slot".
std::string SlotName(int slot);

// Runs the game's "onsave", then writes the whole game into the slot. False (with one
// warning) when it could not be written; the old slot stays as it was.
bool SaveToSlot(int slot, const std::string& description);
// Writes a save file in place of the old one (temporary file, then rename). False and errno
// set when it could not be written; the old file is then untouched.
bool WriteSaveFile(const std::string& path, const SaveData& save);
// The bytes a save of the running game would have (no "onsave", no date): tests, benchmarks.
std::string SaveBytes(const std::string& description);

// Reads and checks the slot, then restores it: into the running game at once when the save
// is of the running game, otherwise the saved game is played next and the save restored once
// its "init" has returned. Then "onrestore" runs with the save's game version; when it calls
// "refuserestore", the game goes back to how it was before the load. False (one warning
// naming the slot and the chunk, nothing changed) when the slot is missing or refused.
bool LoadFromSlot(int slot);
// The same for bytes held in memory (`where` names them in messages).
bool LoadSaveBytes(const char* data, size_t size, const std::string& where);

// The header of a slot's save (fast: the chunks are not read). False when missing or refused.
bool ReadSlotHeader(int slot, SaveHeader& header);
bool DeleteSlot(int slot);
// The slot written last (by the date in its header, then by file time), or -1.
int NewestSlot();

// "refuserestore": while "onrestore" runs, the load is refused with this message.
void RefuseRestore(const std::string& message);

// Called by the script game once its "init" has returned.
void AfterGameInit();

// Thumbnails: the screen as last drawn, scaled to 160x120, as a PNG file's bytes ("" without
// a screen); and a PNG's bytes back as a surface (null when damaged).
std::string ScreenThumbnailPng();
SDL_Surface* DecodeThumbnail(const std::string& png);

}  // namespace adv
