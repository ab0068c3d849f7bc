// The script type "db" (asmClassDB): a table of text cells in memory, rows of any length,
// read from and written to three text formats (see script/asmdb_format.h), with rows copied
// to and from vector objects.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ddstring.h"
#include "script/asmclassobj.h"
#include "script/asmmethods.h"

// The method table: constant, name, alias, what it does (arguments in push order).
#define ASM_DB_METHODS(X)                                                                        \
  X(kDbAdd, "add", "", "row, text: append text to the row; row < 0 appends a new row first")     \
  X(kDbGet, "get", "", "row, col: push the cell's text")                                         \
  X(kDbSet, "set", "", "row, col, text: the cell becomes text; a bad row does nothing")          \
  X(kDbGetRowsNo, "getrowsno", "", "push the number of rows")                                    \
  X(kDbGetColsNo, "getcolsno", "", "row: push the number of cells of the row")                   \
  X(kDbFree, "free", "", "delete all rows")                                                      \
  X(kDbLoad, "load", "", "path: replace the table by the separated-values file")                \
  X(kDbSave, "save", "", "path: write the separated-values file")                               \
  X(kDbPrint, "print", "", "write the table")                                                    \
  X(kDbSetSeparator, "setseparator", "", "text: the separator becomes the text's first byte")    \
  X(kDbSetSize, "setsize", "", "rows, cols: rows rows of cols cells holding \"0\"")              \
  X(kDbAddRow, "addrow", "", "append an empty row, push the number of rows")                     \
  X(kDbFindByRow, "findbyrow", "", "text: push the first row whose first cell is text, or -1")  \
  X(kDbCopyVec, "copyvec", "", "vector name, row: the vector's texts become the row's cells")   \
  X(kDbLoadScript, "loadscript", "", "path: replace the table by the script-format file")        \
  X(kDbSwap, "swap", "", "rowA, rowB: exchange two rows")                                        \
  X(kDbRemoveAt, "removeat", "", "row, col: remove the cell")                                    \
  X(kDbRemoveN, "removen", "", "row, col, n: remove n cells from col on")                        \
  X(kDbRowInRange, "rowinrange", "", "row: push 1 if the row exists, else 0")                    \
  X(kDbLoadBeh, "loadbeh", "", "path: replace the table by the behaviour-format file")           \
  X(kDbReadOnly, "readonly", "", "release the spare storage of every cell")                      \
  X(kDbAddBegin, "addbegin", "", "row, text: insert text at the start of the row")               \
  X(kDbAddBeginRow, "addbeginrow", "", "insert an empty first row, push the number of rows")     \
  X(kDbSaveScript, "savescript", "", "path: write the script-format file")                       \
  X(kDbRemoveRow, "removerow", "", "row: delete the row")                                        \
  X(kDbGetVec, "getvec", "", "vector name, row: the row becomes a copy of the vector's texts")

enum asmDbMethod { ASM_DB_METHODS(ASM_METHOD_ENUM) kDbMethodCount };

// One cell: a zero-terminated text. Cells read from a file point into their table's arena
// (one block for the whole file, so a 100,000-row table loads with a handful of allocations);
// cells that scripts write own their text.
class asmDbCell {
 public:
  asmDbCell() = default;
  // A text that outlives the cell (the table's arena, or a constant).
  static asmDbCell Borrow(const char* text) {
    asmDbCell c;
    c.Text = text;
    return c;
  }
  static asmDbCell Copy(const char* text);

  const char* CStr() const { return Text; }

 private:
  const char* Text = "";
  std::unique_ptr<char[]> Own;
};

using asmDbRow = std::vector<asmDbCell>;

// Bump storage for the texts of loaded cells; freed as a whole when the table is replaced.
class asmDbArena {
 public:
  // A zero-terminated copy of n bytes. `hint` sizes a new block when one is needed.
  const char* Copy(const char* text, size_t n, size_t hint = 0);
  void Clear();

 private:
  std::vector<std::unique_ptr<char[]>> Blocks;
  char* Pos = nullptr;
  size_t Left = 0;
};

class asmClassDB : public asmClassObj {
 public:
  asmClassDB(asmClass* cls, const char* name);
  explicit asmClassDB(const char* name = "") : asmClassDB(Methods, name) {}

  static void RegisterMethods();
  static void FreeMethods();
  static asmClass* Methods;

  void CallBuiltin(int index) override;

  int RowCount() const { return static_cast<int>(Rows.size()); }
  int ColCount(int row) const { return static_cast<int>(Rows[static_cast<size_t>(row)].size()); }
  const char* CellText(int row, int col) const {
    return Rows[static_cast<size_t>(row)][static_cast<size_t>(col)].CStr();
  }

  // The file operations behind "load", "save", "loadscript", "savescript" and "loadbeh".
  // A file that cannot be opened, and a behaviour file with an error, stop the program.
  void Load(const char* path);
  void Save(const char* path);
  void LoadScript(const char* path);
  void SaveScript(const char* path);
  void LoadBeh(const char* path);
  // "add" (and "addbegin" with atFront): a row below 0 appends a new row first.
  void Add(int row, const char* text, bool atFront = false);
  // "free".
  void Free();
  // "readonly": the cells move into one exact block, releasing what edits left unused.
  void Compact();
  // The "print" listing.
  void AppendListing(ddString& out) const;

  char Separator = ' ';
  std::vector<asmDbRow> Rows;

 private:
  const char* NameText() const { return Name.CStr() ? Name.CStr() : ""; }
  bool RowOk(int row) const { return row >= 0 && row < RowCount(); }
  bool ColOk(int row, int col) const { return col >= 0 && col < ColCount(row); }
  void Get(int row, int col);
  void SetSize(int rows, int cols);
  void CopyVec(const char* vectorName, int row);
  void GetVec(const char* vectorName, int row);
  void WriteTable(const char* path, const std::string& content);
  template <class Parse>
  void ReadTable(const char* path, Parse&& parse);

  asmDbArena Arena;
};

// Enters "db" among the interpreter's built-in types (done once at start-up).
void asmRegisterDbType();
