// The script type "db" (DbObject): a table of text cells in memory, rows of any length,
// read from and written to three text formats (see script/asmdb_format.h), with rows copied
// to and from vector objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bindings/db_format.h"
#include "core/string.h"
#include "object/method_table.h"
#include "object/script_object.h"

namespace adv {

// The method table: constant, name, alias, what it does (arguments in push order).
#define DB_METHODS(X)                                                                          \
  X(kDbAdd, "add", "", "row, text: append text to the row; row < 0 appends a new row first")   \
  X(kDbGet, "get", "", "row, col: push the cell's text")                                       \
  X(kDbSet, "set", "", "row, col, text: the cell becomes text; a bad row does nothing")        \
  X(kDbGetRowsNo, "getrowsno", "", "push the number of rows")                                  \
  X(kDbGetColsNo, "getcolsno", "", "row: push the number of cells of the row")                 \
  X(kDbFree, "free", "", "delete all rows")                                                    \
  X(kDbLoad, "load", "", "path: replace the table by the separated-values file")               \
  X(kDbSave, "save", "", "path: write the separated-values file")                              \
  X(kDbPrint, "print", "", "write the table")                                                  \
  X(kDbSetSeparator, "setseparator", "", "text: the separator becomes the text's first byte")  \
  X(kDbSetSize, "setsize", "", "rows, cols: rows rows of cols cells holding \"0\"")            \
  X(kDbAddRow, "addrow", "", "append an empty row, push the number of rows")                   \
  X(kDbFindByRow, "findbyrow", "", "text: push the first row whose first cell is text, or -1") \
  X(kDbCopyVec, "copyvec", "", "vector name, row: the vector's texts become the row's cells")  \
  X(kDbLoadScript, "loadscript", "", "path: replace the table by the script-format file")      \
  X(kDbSwap, "swap", "", "rowA, rowB: exchange two rows")                                      \
  X(kDbRemoveAt, "removeat", "", "row, col: remove the cell")                                  \
  X(kDbRemoveN, "removen", "", "row, col, n: remove n cells from col on")                      \
  X(kDbRowInRange, "rowinrange", "", "row: push 1 if the row exists, else 0")                  \
  X(kDbLoadBeh, "loadbeh", "", "path: replace the table by the behaviour-format file")         \
  X(kDbReadOnly, "readonly", "", "release the spare storage of every cell")                    \
  X(kDbAddBegin, "addbegin", "", "row, text: insert text at the start of the row")             \
  X(kDbAddBeginRow, "addbeginrow", "", "insert an empty first row, push the number of rows")   \
  X(kDbSaveScript, "savescript", "", "path: write the script-format file")                     \
  X(kDbRemoveRow, "removerow", "", "row: delete the row")                                      \
  X(kDbGetVec, "getvec", "", "vector name, row: the row becomes a copy of the vector's texts")

enum DbMethod { DB_METHODS(METHOD_ENUM) kDbMethodCount };

// One cell of an edited row: a zero-terminated text. Cells read from a file point into their
// table's arena; cells that scripts write own their text.
class DbCell {
 public:
  DbCell() = default;
  // A text that outlives the cell (the table's arena, or a constant).
  static DbCell Borrow(const char* text, size_t length) {
    DbCell c;
    c.Text = text;
    c.Length = length;
    return c;
  }
  static DbCell Copy(const char* text);

  const char* CStr() const { return Text; }
  size_t Size() const { return Length; }

 private:
  const char* Text = "";
  size_t Length = 0;
  std::unique_ptr<char[]> Own;
};

class DbObject : public ScriptObject {
 public:
  DbObject(ScriptClass* cls, const char* name);
  explicit DbObject(const char* name = "") : DbObject(Methods, name) {}

  static void RegisterMethods();
  static void FreeMethods();
  static ScriptClass* Methods;

  void CallBuiltin(int index) override;

  int RowCount() const { return static_cast<int>(Rows.size()); }
  int ColCount(int row) const {
    const DbRowSpan& r = Rows[static_cast<size_t>(row)];
    return static_cast<int>(r.Count != kEdited ? r.Count : Edited[r.Begin]->size());
  }
  const char* CellText(int row, int col) const {
    const DbRowSpan& r = Rows[static_cast<size_t>(row)];
    const size_t c = static_cast<size_t>(col);
    return r.Count != kEdited ? LoadedCellText(LoadedCells[r.Begin + c])
                              : (*Edited[r.Begin])[c].CStr();
  }
  size_t CellLength(int row, int col) const {
    const DbRowSpan& r = Rows[static_cast<size_t>(row)];
    const size_t c = static_cast<size_t>(col);
    return r.Count != kEdited ? LoadedCells[r.Begin + c].Length : (*Edited[r.Begin])[c].Size();
  }

  // Calls visit(text, length) for every cell of the row in order.
  template <class Visit>
  void VisitCells(int row, Visit&& visit) const {
    const DbRowSpan& r = Rows[static_cast<size_t>(row)];
    if (r.Count == kEdited) {
      for (const DbCell& c : *Edited[r.Begin]) visit(c.CStr(), c.Size());
      return;
    }
    const char* text = LoadedText.get();
    const char* spill = LoadedSpill.data();
    for (const DbCellRef *c = LoadedCells.data() + r.Begin, *end = c + r.Count; c != end; ++c)
      visit(DbCellText(*c, text, spill), c->Length);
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
  void AppendListing(String& out) const;

  char Separator = ' ';

 private:
  const char* NameText() const { return Name.CStr() ? Name.CStr() : ""; }
  bool RowOk(int row) const { return row >= 0 && row < RowCount(); }
  bool ColOk(int row, int col) const { return col >= 0 && col < ColCount(row); }
  void Get(int row, int col);
  void SetSize(int rows, int cols);
  void CopyVec(const char* vectorName, int row);
  void GetVec(const char* vectorName, int row);
  template <class Format>
  void WriteTable(const char* path, Format&& format);
  template <class Parse>
  void ReadTable(const char* path, Parse&& parse);
  const char* LoadedCellText(const DbCellRef& cell) const {
    return DbCellText(cell, LoadedText.get(), LoadedSpill.data());
  }
  // The row's own cell list, made from its loaded cells on the first edit.
  std::vector<DbCell>& EditRow(int row);
  // A row gets the cells as its own list.
  void SetEdited(DbRowSpan& row, std::unique_ptr<std::vector<DbCell>> cells);

  // A row read from a file (or made by "setsize") is a span of LoadedCells, so a table of
  // 100,000 rows loads without an allocation per row. The first edit moves the row's cells
  // into a list of its own: its Count becomes kEdited and its Begin the list's index in Edited.
  static constexpr size_t kEdited = ~size_t{0};
  BigVector<DbRowSpan> Rows;
  BigVector<DbCellRef> LoadedCells;  // texts in LoadedText and LoadedSpill
  BigBlock LoadedText;
  BigVector<char> LoadedSpill;
  std::vector<std::unique_ptr<std::vector<DbCell>>> Edited;  // null: free, listed in FreeLists
  std::vector<size_t> FreeLists;
  DbTextArena Arena;  // the texts of edited rows after "readonly"
};

// Enters "db" among the interpreter's built-in types (done once at start-up).
void RegisterDbType();

}  // namespace adv
