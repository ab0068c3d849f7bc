// The script type "db" (DbObject): a table of text cells in memory, rows of any length,
// read from and written to three text formats (see bindings/db_format.h), with rows copied
// to and from vector objects.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "bindings/db_format.h"
#include "core/string.h"
#include "object/method_table.h"
#include "object/script_object.h"
#include "script/variables.h"

namespace adv {

// The method table: constant, name, alias, what it does (arguments in push order).
#define DB_METHODS(X)                                                                           \
  X(kDbAdd, "add", "", db_add,                                                                  \
    "row, text: append text to the row; row < 0 appends a new row first")                       \
  X(kDbGet, "get", "", db_get, "row, col: push the cell's text")                                \
  X(kDbSet, "set", "", db_set, "row, col, text: the cell becomes text; a bad row does nothing") \
  X(kDbGetRowsNo, "getrowsno", "", db_getrowsno, "push the number of rows")                     \
  X(kDbGetColsNo, "getcolsno", "", db_getcolsno, "row: push the number of cells of the row")    \
  X(kDbFree, "free", "", db_free, "delete all rows")                                            \
  X(kDbLoad, "load", "", db_load,                                                               \
    "path: replace the table by the separated-values file; sets fileok")                        \
  X(kDbSave, "save", "", db_save, "path: write the separated-values file; sets fileok")         \
  X(kDbPrint, "print", "", db_print, "write the table")                                         \
  X(kDbSetSeparator, "setseparator", "", db_setseparator,                                       \
    "text: the separator becomes the text's first byte")                                        \
  X(kDbSetSize, "setsize", "", db_setsize, "rows, cols: rows rows of cols cells holding \"0\"") \
  X(kDbAddRow, "addrow", "", db_addrow, "append an empty row, push the number of rows")         \
  X(kDbFindByRow, "findbyrow", "", db_findbyrow,                                                \
    "text: push the first row whose first cell is text, or -1")                                 \
  X(kDbCopyVec, "copyvec", "", db_copyvec,                                                      \
    "vector name, row: the vector's texts become the row's cells")                              \
  X(kDbLoadScript, "loadscript", "", db_loadscript,                                             \
    "path: replace the table by the script-format file; sets fileok")                           \
  X(kDbSwap, "swap", "", db_swap, "rowA, rowB: exchange two rows")                              \
  X(kDbRemoveAt, "removeat", "", db_removeat, "row, col: remove the cell")                      \
  X(kDbRemoveN, "removen", "", db_removen, "row, col, n: remove n cells from col on")           \
  X(kDbRowInRange, "rowinrange", "", db_rowinrange, "row: push 1 if the row exists, else 0")    \
  X(kDbLoadBeh, "loadbeh", "", db_loadbeh,                                                      \
    "path: replace the table by the behaviour-format file; sets fileok")                        \
  X(kDbReadOnly, "readonly", "", db_readonly, "release the spare storage of every cell")        \
  X(kDbAddBegin, "addbegin", "", db_addbegin, "row, text: insert text at the start of the row") \
  X(kDbAddBeginRow, "addbeginrow", "", db_addbeginrow,                                          \
    "insert an empty first row, push the number of rows")                                       \
  X(kDbSaveScript, "savescript", "", db_savescript,                                             \
    "path: write the script-format file; sets fileok")                                          \
  X(kDbRemoveRow, "removerow", "", db_removerow, "row: delete the row")                         \
  X(kDbGetVec, "getvec", "", db_getvec,                                                         \
    "vector name, row: the row becomes a copy of the vector's texts")                           \
  X(kDbFileOk, "fileok", "", object_fileok,                                                     \
    "push 1 when the last load or save worked (0 for a file without its separator line), "      \
    "else 0; a file that cannot be opened still stops the program")

enum DbMethod { DB_METHODS(METHOD_ENUM) kDbMethodCount };

class DbObject : public ScriptObject {
 public:
  // "setsize" refuses a table of more rows, or more cells, than this.
  static constexpr long long kMaxSize = 1 << 22;

  DbObject(ScriptClass* cls, const char* name);
  explicit DbObject(const char* name = "") : DbObject(Methods, name) {}

  static void RegisterMethods();
  static void FreeMethods();
  static ScriptClass* Methods;

  int RowCount() const { return static_cast<int>(Rows.size()); }
  int ColCount(int row) const { return static_cast<int>(Rows[static_cast<size_t>(row)].size()); }
  const std::string& Cell(int row, int col) const {
    return Rows[static_cast<size_t>(row)][static_cast<size_t>(col)];
  }

  // The file operations behind "load", "save", "loadscript", "savescript" and "loadbeh".
  // A file that cannot be opened, and a behaviour file with an error, stop the program.
  // "load" is false for a file without its separator line.
  bool Load(const char* path);
  void Save(const char* path);
  void LoadScript(const char* path);
  void SaveScript(const char* path);
  void LoadBeh(const char* path);
  // "add" (and "addbegin" with atFront): a row below 0 appends a new row first.
  void Add(int row, const char* text, bool atFront = false);
  // "free".
  void Free();
  // The "print" listing.
  void AppendListing(String& out) const;

  char Separator = ' ';

  // For the method handlers.
  const char* NameText() const { return Name.CStr() ? Name.CStr() : ""; }
  bool RowOk(int row) const { return row >= 0 && row < RowCount(); }
  bool ColOk(int row, int col) const { return col >= 0 && col < ColCount(row); }
  DbRow& RowAt(int row) { return Rows[static_cast<size_t>(row)]; }
  void Get(int row, int col);
  void SetSize(int rows, int cols);
  void ReadOnly();
  void CopyVec(const char* vectorName, int row);
  void GetVec(const char* vectorName, int row);

  DbRows Rows;

 private:
  // The file's bytes (`length` of them), or a fatal stop when it cannot be read.
  std::unique_ptr<char[]> ReadTableFile(const char* path, size_t& length);
  void WriteTableFile(const char* path, const std::string& text);
  // Reads the file and hands its bytes to `read`, which fills Rows.
  template <class Read>
  void ReadTable(const char* path, Read&& read);
};

// Enters "db" among the interpreter's built-in types (done once at start-up).
void RegisterDbType();

}  // namespace adv
