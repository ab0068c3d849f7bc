// The plain text-file functions, shared by loaders across the engine.
//
// Every function that writes a file goes through SafeFileWriter: the new content is written
// beside the old file and put in its place in one step, so a failed or killed save never
// loses the old file, and no temporary file outlives the save. Each reports success as a bool.
// Readers read the whole file once and scan it in memory; no fixed-size buffers.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "core/load_result.h"
#include "core/string.h"

namespace adv {

// Whole files.

// Reads the file as raw bytes. Returns a zero-terminated buffer holding the whole content (the
// terminator is not counted in `length`); null and length 0 when the file cannot be opened or
// read. `length` and `result` may be null.
//
// Only a regular file no larger than FileSizeLimit(kind) is read. Anything else (a folder, a
// device such as /dev/zero, a pipe, which would never end) is refused without reading a byte,
// and so is a file larger than the limit, or one that grows past it while it is read: one
// warning names the file and why, and the result is NotAFile or TooLarge. A file that cannot
// be opened gives Missing and no message; the loader says what it means.
std::unique_ptr<char[]> ReadWholeFile(const char* path, size_t* length,
                                      FileKind kind = FileKind::Text, LoadResult* result = nullptr);

// Opens `path` for reading only when it is a regular file (never blocking on a pipe). -1 and
// `result` set (without a message) otherwise.
int OpenRegularFile(const char* path, LoadResult* result);

// Writes `length` bytes as the whole file. False, and the old file untouched, when it cannot
// be written.
bool WriteWholeFile(const char* path, const char* data, size_t length);

// Writes a file in pieces and puts it in place of the old one at Commit().
//
// This is the one writer of the engine and the tools: every file they write (saves, packed
// frames, exported layers, screenshots) goes through it.
//
// Where the file system offers them, the pieces go to an unnamed file in the target's folder
// (O_TMPFILE), which vanishes with the process if it dies before Commit(); Commit() syncs it to
// the disk, gives it a name beside the target and renames that over the target, then syncs the
// folder. Elsewhere the pieces go to a named file beside the target from the start. Either way
// the named temporary file is "<target>.advtmpXXXXXX" (a unique name), locked while its writer
// lives; a writer first removes every temporary file in the target's folder that no living
// writer holds, so what a killed save leaves goes at the next save into the same folder. A
// writer that fails, or is destroyed without a successful Commit(), removes its temporary file
// and leaves the old file as it was.
class SafeFileWriter {
 public:
  explicit SafeFileWriter(const char* path);
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // False once anything went wrong (the temporary file could not be made, a write failed).
  bool Ok() const { return Fd >= 0; }
  bool Write(const char* data, size_t length);
  // True when the file is in place; errno tells why not.
  bool Commit();

 private:
  void Abandon(int error);

  std::string Path;
  std::string Temp;  // the temporary file's name; empty while it has none
  int Fd = -1;
  int Error = 0;
};

// Removes the temporary files that dead writers left in `folder` (those no living writer
// holds). Every writer does this for its own folder before it starts; the program does it for
// its working folder at start.
void SweepTemporaryFiles(const char* folder);

// Test seams. The hook is called at the points of a save where a kill must not lose the old
// file or leave a temporary file for good: after each piece is written, and once the temporary
// file has its name, just before it replaces the target.
enum class SaveStage { Written, Named };
using SaveStageHook = void (*)(SaveStage stage);
void SetSaveStageHook(SaveStageHook hook);
// Called with the target's path after each file a writer put in place (the browser build keeps
// written files in the page's storage); null for none.
using FileWrittenHook = void (*)(const char* path);
void SetFileWrittenHook(FileWrittenHook hook);
// False makes every writer use a named temporary file, as on file systems without O_TMPFILE.
void AllowUnnamedTempFiles(bool allow);

// Replaces `buffer` by ReadWholeFile(path). Returns whether the file was read.
bool ReadTextFile(std::unique_ptr<char[]>& buffer, const char* path, size_t* length = nullptr);

// Writes the zero-terminated text as the whole file. A null text writes an empty file.
bool WriteTextFile(const char* text, const char* path);

// The file opens for reading (without blocking: a pipe counts as existing).
bool FileExists(const char* path);

// If the file exists, `text` gets its content (up to a first zero byte, as Assign takes it);
// otherwise `text` gets `fallback` and `fallback` is written to the file. Returns false only when
// the fallback had to be written and could not be.
bool ReadOrCreateText(String& text, const char* path, const char* fallback);

// One-number files. A missing file, or one that does not start with a number, reads as 0.
// Out-of-range integers clamp to INT_MIN / INT_MAX. Return whether a number was read.
bool ReadIntFile(int& n, const char* path);
bool ReadFloatFile(float& x, const char* path);
// "%d" / "%f" as the whole file, no line end.
bool WriteIntFile(int n, const char* path);
bool WriteFloatFile(float x, const char* path);
// Read the number; when the file is missing use `fallback` and write it to the file. Return
// false only when the fallback had to be written and could not be.
bool ReadOrCreateInt(int& n, const char* path, int fallback);
bool ReadOrCreateFloat(float& x, const char* path, float fallback);

// Comments.

// Removes every span from "<<" to the next ">>" (both included; an unclosed "<<" removes the
// rest) and replaces the buffer by the shorter text, zero-terminated. `length` is updated.
void StripComments(std::unique_ptr<char[]>& text, size_t& length);
// The same in place (the result is never longer); returns the new length and writes a zero
// byte after it. `text` must have room for length + 1 bytes.
size_t StripCommentsInPlace(char* text, size_t length);

// Scanning zero-terminated text. The end of a text is its zero byte or a byte 0xFF. A position
// beyond the end is taken as the end.

// Index of the first occurrence of `s` at or after `pos`; the index of the end when there is
// none; -1 when an argument is null or `pos` negative.
int FindFrom(const char* text, const char* s, int pos);
// Index just after the next occurrence of `s` at or after `pos` and the blanks that follow it;
// the index of the end when `s` does not occur; -1 when an argument is null or `pos` negative.
int SkipPast(const char* text, const char* s, int pos);
// Tab, line feed or space.
bool IsBlankChar(char c);
// Index of the first non-blank at or after `pos` (the end stops it); -1 for a null text or a
// negative `pos`.
int SkipBlanks(const char* text, int pos);
// Counts the leading characters that are digits or '-'; none: n = 0; else n = atoi(text)
// (clamped to the int range). Returns the index of the first non-blank after them. A null
// text gives n = 0 and 0.
int ParseInt(const char* text, int& n);
// Copies the characters before the first blank (or the end) into `out` and returns SkipBlanks
// after them. A null text clears `out` and returns -1.
int CopyWord(const char* text, String& out);
// With a "/" in `path`: name = after the last "/", directory = up to and including it.
// Otherwise the directory is cleared (unassigned) and name = path.
void SplitPath(String& directory, String& name, const char* path);

// Number conversion with defined results (what atoi / atof do, without undefined behaviour).

// Leading C-locale white space, optional sign, digits; clamps to the int range; 0 when there
// is no number. Reads at most up to the zero terminator.
int TextToInt(const char* text);
// The same over the bytes [begin, end), which need no terminator.
int TextToInt(const char* begin, const char* end);
// As atof, converted to float.
float TextToFloat(const char* text);

}  // namespace adv
