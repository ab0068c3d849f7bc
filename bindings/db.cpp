/*
 * Implements the script "db" type: a table of rows, each a vector of text cells, held in Rows.
 * Handlers pop their arguments last-pushed first. Some skip out-of-range positions quietly, while
 * others stop the script with ScriptFatal. File methods read through ReadTableFile and ReadTable,
 * which cap the size and turn memory exhaustion into a fatal error, and hand the text to the
 * parsers for the separated, script and behaviour formats. Saves build the whole text before
 * writing it. SaveDbValues and RestoreDbValues carry the separator and every cell in game saves.
 */
#include "bindings/db.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "bindings/db_format.h"
#include "bindings/save_state.h"
#include "bindings/vector.h"
#include "core/files.h"
#include "core/log.h"
#include "core/save_format.h"
#include "core/typed_vector.h"
#include "script/interpreter.h"
#include "script/stack.h"

namespace adv {

ScriptClass* DbObject::Methods = nullptr;

namespace {

// Owns the class made by RegisterMethods; Methods is a plain view of it.
std::unique_ptr<ScriptClass> DbTable;

// Files of 1 GB and more are refused before they are read: a table takes several times its
// file's size in memory.
constexpr unsigned long long kMaxFileSize = (1ull << 30) - 1;

// A path or name argument ("" for none).
String PopPath() {
  String text(PopString());
  // A null from PopString becomes "", so callers always get a usable C string.
  if (!text.CStr()) text.Assign("");
  return text;
}

// ---- the methods ------------------------------------------------------------------------

void db_add(DbObject& self) {
  String text(PopString());
  // The row comes off after the text because it was pushed first; a negative row appends a new row
  // (see Add).
  int row = PopInt();
  self.Add(row, text.CStr());
}

void db_addbegin(DbObject& self) {
  String text(PopString());
  int row = PopInt();
  self.Add(row, text.CStr(), true);
}

void db_get(DbObject& self) {
  int col = PopInt();
  int row = PopInt();
  self.Get(row, col);
}

void db_set(DbObject& self) {
  String text(PopString());
  int col = PopInt();
  int row = PopInt();
  if (!self.RowOk(row)) return;
  // A bad column is the row vector's own index error.
  if (!self.ColOk(row, col)) typed_vector_detail::BadPos(col);
  // A row out of range has already returned; a null text is stored as "".
  self.RowAt(row)[static_cast<size_t>(col)] = text.CStr() ? text.CStr() : "";
}

void db_getrowsno(DbObject& self) {
  PushInt(self.RowCount());
}

void db_getcolsno(DbObject& self) {
  int row = PopInt();
  if (!self.RowOk(row)) ScriptFatal("asmClassDB::GetColsNo: row behind range %d", row);
  PushInt(self.ColCount(row));
}

void db_free(DbObject& self) {
  self.Free();
}

void db_load(DbObject& self) {
  // Only load reports failure through FileOk. The file methods below set it true once they return,
  // because their read and write failures end in ScriptFatal.
  self.FileOk = self.Load(PopPath().CStr());
}

void db_save(DbObject& self) {
  self.Save(PopPath().CStr());
  self.FileOk = true;
}

void db_loadscript(DbObject& self) {
  self.LoadScript(PopPath().CStr());
  self.FileOk = true;
}

void db_savescript(DbObject& self) {
  self.SaveScript(PopPath().CStr());
  self.FileOk = true;
}

void db_loadbeh(DbObject& self) {
  self.LoadBeh(PopPath().CStr());
  self.FileOk = true;
}

void db_print(DbObject& self) {
  String out;
  self.AppendListing(out);
  // Passing "%s" keeps percent signs inside cells from being read as format directives.
  EngineMessage("%s", out.CStr());
}

void db_setseparator(DbObject& self) {
  // An empty text has no first character; a zero separator would write zero bytes into
  // the file, so the separator stays as it was.
  const char* text = PopString();
  if (text && *text) self.Separator = *text;
}

void db_setsize(DbObject& self) {
  int cols = PopInt();
  int rows = PopInt();
  self.SetSize(rows, cols);
}

void db_addrow(DbObject& self) {
  self.Rows.emplace_back();
  // Pushes the new count, one past the new row's index: with 3 rows, addrow appends row 3 and
  // pushes 4.
  PushInt(self.RowCount());
}

void db_findbyrow(DbObject& self) {
  String text(PopString());
  const char* want = text.CStr() ? text.CStr() : "";
  int found = -1;
  // Matches column 0 only and stops at the first hit; rows with no cells are skipped, and -1 means
  // no match.
  for (int r = 0; r < self.RowCount() && found < 0; ++r)
    if (self.ColCount(r) > 0 && self.Cell(r, 0) == want) found = r;
  PushInt(found);
}

void db_copyvec(DbObject& self) {
  int row = PopInt();
  // The row is popped before the vector name, and the name's String lives until the call ends.
  self.CopyVec(PopPath().CStr(), row);
}

void db_getvec(DbObject& self) {
  int row = PopInt();
  self.GetVec(PopPath().CStr(), row);
}

void db_swap(DbObject& self) {
  int b = PopInt();
  int a = PopInt();
  // Out-of-range rows and a == b leave the table unchanged; whole rows change places.
  if (self.RowOk(a) && self.RowOk(b) && a != b) std::swap(self.RowAt(a), self.RowAt(b));
}

void db_removeat(DbObject& self) {
  int col = PopInt();
  int row = PopInt();
  // Later cells move one place left.
  if (self.RowOk(row) && self.ColOk(row, col)) self.RowAt(row).erase(self.RowAt(row).begin() + col);
}

void db_removen(DbObject& self) {
  int n = PopInt();
  int col = PopInt();
  int row = PopInt();
  // Example: in a 5-cell row, col 3 with n 10 removes min(10, 5 - 3) = 2 cells, namely 3 and 4; n
  // below 1 or a bad position does nothing.
  if (n < 1 || col < 0 || !self.RowOk(row) || col >= self.ColCount(row)) return;
  DbRow& cells = self.RowAt(row);
  const int count = std::min(n, self.ColCount(row) - col);
  cells.erase(cells.begin() + col, cells.begin() + col + count);
}

void db_rowinrange(DbObject& self) {
  PushInt(self.RowOk(PopInt()) ? 1 : 0);
}

void db_readonly(DbObject& self) {
  self.ReadOnly();
}

void db_addbeginrow(DbObject& self) {
  // Every existing row's index grows by one; the pushed count is not the new row's index, which is
  // 0.
  self.Rows.emplace(self.Rows.begin());
  PushInt(self.RowCount());
}

void db_removerow(DbObject& self) {
  int row = PopInt();
  if (self.RowOk(row)) self.Rows.erase(self.Rows.begin() + row);
}

void db_unknown(int number) {
  ScriptFatal("db unknown built in method %d", number);
}

constexpr MethodRow kDbRows[] = {DB_METHODS(METHOD_ROWS)};
// Scripts store method numbers: every row keeps its place, new ones go at the end.
static_assert(kDbGetVec == 25 && kDbFileOk == 26);
constexpr MethodSet kDbMethods = MakeMethodSet(kDbRows, db_unknown);
}  // namespace

DbObject::DbObject(ScriptClass* cls, const char* name) : ScriptObject(cls) {
  Builtins = &kDbMethods;
  SetName(name);
}

void DbObject::RegisterMethods() {
  DbTable = BuildMethodTable("db", kDbRows);
  Methods = DbTable.get();
}

void DbObject::FreeMethods() {
  Methods = nullptr;
  DbTable.reset();
}

// Clears the table and asks the vector to give back its capacity.
void DbObject::Free() {
  Rows.clear();
  Rows.shrink_to_fit();
}

// Trims the spare capacity of every cell, of every row and of the row list.
void DbObject::ReadOnly() {
  // Cells stay writable: a later write grows a cell's storage again.
  for (DbRow& row : Rows) {
    for (std::string& cell : row) cell.shrink_to_fit();
    row.shrink_to_fit();
  }
  Rows.shrink_to_fit();
}

void DbObject::Add(int row, const char* text, bool atFront) {
  // Example with 2 rows: Add(-1, "x") appends row 2 holding "x"; Add(2, "x") stops the script;
  // Add(0, "x") appends to row 0, or puts "x" first when atFront is set.
  if (row < 0) {
    Rows.emplace_back();
    row = RowCount() - 1;
  } else if (row >= RowCount()) {
    ScriptFatal("asmClassDB::%s->%s: row behind range %d", NameText(), atFront ? "AddBegin" : "Add",
                row);
  }
  DbRow& cells = RowAt(row);
  cells.emplace(atFront ? cells.begin() : cells.end(), text ? text : "");
}

void DbObject::Get(int row, int col) {
  if (RowOk(row) && ColOk(row, col)) {
    PushString(Cell(row, col).c_str());
    return;
  }
  // 128 bytes holds either message; snprintf cuts off anything longer.
  char head[128];
  if (!RowOk(row))
    std::snprintf(head, sizeof head, " error: wrong row: %d rowsno: %d", row, RowCount());
  else
    std::snprintf(head, sizeof head, " error: wrong col: %d row: %d colsno: %d", col, row,
                  ColCount(row));
  String message("db ");
  message.Append(NameText());
  message.Append(head);
  // The whole table follows the message, so the author sees what the script looked into.
  AppendListing(message);
  ScriptFatal("%s", message.CStr());
}

void DbObject::AppendListing(String& out) const {
  // Each row lists as "ddvector : a, b,  : row: 0", with ", " after every cell; the text is built
  // in a std::string and goes into out with one Append.
  std::string text = "\ndata base ";
  text += NameText();
  text += ":";
  for (int r = 0; r < RowCount(); ++r) {
    text += "\nddvector : ";
    for (const std::string& cell : Rows[static_cast<size_t>(r)]) {
      text += cell;
      text += ", ";
    }
    text += " : row: ";
    text += std::to_string(r);
  }
  out.Append(text.c_str());
}

void DbObject::SetSize(int rows, int cols) {
  if (rows < 0 || cols < 0)
    ScriptFatal("asmClassDB::%s->SetSize: negative size %d %d", NameText(), rows, cols);
  // The product is taken in long long, so 50000 * 50000 compares as 2500000000 instead of
  // overflowing int.
  if (rows > kMaxSize || static_cast<long long>(rows) * cols > kMaxSize)
    ScriptFatal("asmClassDB::%s->SetSize: size too large %d %d", NameText(), rows, cols);
  // The old table is dropped first; every new cell holds "0".
  Free();
  Rows.assign(static_cast<size_t>(rows), DbRow(static_cast<size_t>(cols), "0"));
}

void DbObject::CopyVec(const char* vectorName, int row) {
  VectorObject* vec = FindVector(vectorName, "db copyvec");
  if (!RowOk(row)) ScriptFatal("db copy vec index out of range %d %d", row, RowCount());
  // The vector's strings are replaced by the row's cells in order.
  vec->Strings.Clear();
  for (const std::string& cell : RowAt(row)) vec->Strings.PushBack(String(cell.c_str()));
}

void DbObject::GetVec(const char* vectorName, int row) {
  VectorObject* vec = FindVector(vectorName, "db getvec");
  if (!RowOk(row)) ScriptFatal("db get vec index out of range %d %d", row, RowCount());
  // Cells are gathered in a new row and moved in at the end, so the vector's strings replace the
  // whole row; null strings become "".
  DbRow cells;
  cells.reserve(static_cast<size_t>(vec->Strings.Count()));
  for (int i = 0; i < vec->Strings.Count(); ++i) {
    const char* text = vec->Strings.At(i).CStr();
    cells.emplace_back(text ? text : "");
  }
  RowAt(row) = std::move(cells);
}

std::unique_ptr<char[]> DbObject::ReadTableFile(const char* path, size_t& length) {
  struct stat st;
  // stat refuses an oversized regular file before any byte is read; the length check after reading
  // covers files stat did not size, such as non-regular ones.
  if (::stat(path, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<unsigned long long>(st.st_size) > kMaxFileSize)
    ScriptFatal("db %s: %s is too large (1 GB or more)", NameText(), path);
  std::unique_ptr<char[]> data = ReadWholeFile(path, &length);
  // An unreadable file stops the script, so callers never get a null buffer.
  if (!data) ScriptFatal("failed to open %s", path);
  if (length > kMaxFileSize) ScriptFatal("db %s: %s is too large (1 GB or more)", NameText(), path);
  return data;
}

void DbObject::WriteTableFile(const char* path, const std::string& text) {
  // Written beside the old file and put in its place: a save that fails keeps the old table.
  if (!WriteWholeFile(path, text.data(), text.size())) ScriptFatal("failed to open %s", path);
}

template <class Read>
void DbObject::ReadTable(const char* path, Read&& read) {
  size_t length = 0;
  // The buffer lives until ReadTable ends, so the view passed to read stays valid while read runs.
  const std::unique_ptr<char[]> text = ReadTableFile(path, length);
  try {
    read(std::string_view(text.get(), length));
  } catch (const std::bad_alloc&) {
    // A failed parse may leave a partly filled table; Free empties it before the script stops.
    Free();
    ScriptFatal("db %s: %s is too large (out of memory)", NameText(), path);
  }
}

bool DbObject::Load(const char* path) {
  int found = -1;
  bool empty = true;
  ReadTable(path, [&](std::string_view text) {
    // An empty file is not a failure: it counts as loaded and keeps the old separator.
    empty = text.empty();
    // The parser receives the current separator and returns the one found in the file, or a
    // negative value when it finds none.
    found = DbReadSeparated(text, Rows, Separator);
  });
  if (found >= 0) {
    Separator = static_cast<char>(found);
  } else if (!empty) {
    Warn("db %s: no separator line in %s", NameText(), path);
    return false;
  }
  return true;
}

void DbObject::LoadScript(const char* path) {
  ReadTable(path, [&](std::string_view text) { DbReadScript(text, Rows); });
  // The separator becomes a space, and a later save writes with it.
  Separator = ' ';
}

void DbObject::LoadBeh(const char* path) {
  DbBehError err;
  ReadTable(path, [&](std::string_view text) { err = DbReadBehaviour(text, Rows); });
  Separator = ' ';
  // The separator is already set when the error is raised; the message carries the parser's state
  // and line.
  if (err.Failed)
    ScriptFatal("%s: db.loadbeh error: %s state: %d (file %s, line %d)", NameText(), err.Message,
                static_cast<int>(err.State), path, err.Line);
}

void DbObject::Save(const char* path) {
  std::string text;
  // The whole text is built before the file is written.
  ReportDbLoss(DbWriteSeparated(Rows, Separator, text), NameText(), path, "save");
  WriteTableFile(path, text);
}

void DbObject::SaveScript(const char* path) {
  std::string text;
  ReportDbLoss(DbWriteScript(Rows, text), NameText(), path, "savescript");
  WriteTableFile(path, text);
}

void RegisterDbType() {
  RegisterBuiltinClass<DbObject>("db", kKindDb);
}

// ---- saves: the separator and every cell ------------------------------------------------------

void SaveDbValues(ScriptObject& obj, SaveBytesWriter& out) {
  auto& db = static_cast<DbObject&>(obj);
  // Layout: the separator byte, a U32 row count, then for each row a U32 cell count followed by
  // each cell; RestoreDbValues reads in this order.
  out.U8(static_cast<uint8_t>(db.Separator));
  out.U32(static_cast<uint32_t>(db.Rows.size()));
  for (const DbRow& row : db.Rows) {
    out.U32(static_cast<uint32_t>(row.size()));
    for (const std::string& cell : row) out.Str(cell);
  }
}

bool RestoreDbValues(ScriptObject* obj, SaveBytesReader& in) {
  const char separator = static_cast<char>(in.U8());
  DbRows rows;
  // The loops stop as soon as the reader goes bad.
  for (uint32_t r = 0, n = in.Count(4); r < n && in.Ok(); ++r) {
    DbRow row;
    for (uint32_t c = 0, m = in.Count(4); c < m && in.Ok(); ++c) row.push_back(in.Str());
    rows.push_back(std::move(row));
  }
  // Rows are built apart from the object, so a broken record leaves the table unchanged.
  if (!in.Ok()) return false;
  // With no object the record is still consumed and reported as read.
  if (auto* db = static_cast<DbObject*>(obj)) {
    db->Separator = separator;
    db->Rows = std::move(rows);
  }
  return true;
}

}  // namespace adv
