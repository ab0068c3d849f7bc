/*
 * Implements the script type "db" as a list of row spans. Each span either names a run of cells
 * loaded from a file (offsets into one text block) or, with Count equal to kEdited, names a slot
 * in Edited that owns a vector of cells. CallBuiltin pops the script's arguments and dispatches to
 * the table operations. Every write goes through EditRow, which turns a loaded row into an edited
 * one on first use, and Compact packs both kinds back into exact blocks. Loading parses a whole
 * file through DbTableBuilder and replaces all storage; saving formats through RowsView into a
 * SafeFileWriter.
 */
#include "script/asmdb.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "foundation/ddvector.h"
#include "foundation/fileio.h"
#include "foundation/log.h"
#include "script/asmdb_format.h"
#include "script/asminterpreter.h"
#include "script/asmstack.h"
#include "script/asmvector.h"

// Points into DbTable between RegisterMethods and FreeMethods and is null otherwise; the name-only
// constructor passes it on, so registration must come first.
asmClass* asmClassDB::Methods = nullptr;

namespace {

// Built from the same ASM_DB_METHODS list as the asmDbMethod enum, so row i describes method i;
// the assertion catches a count mismatch.
const asmMethodRow kDbRows[] = {ASM_DB_METHODS(ASM_METHOD_ROWS)};
static_assert(sizeof kDbRows / sizeof kDbRows[0] == kDbMethodCount);

std::unique_ptr<asmClass> DbTable;


// Final, so that the writers read the cells without a virtual call each.
class RowsView final : public DbTableView {
 public:
  // Holds a reference to the table, so a view lives only for the one save call that creates it.
  explicit RowsView(const asmClassDB& db) : Db(db) {}
  int RowTotal() const override { return Db.RowCount(); }
  int CellTotal(int row) const override { return Db.ColCount(row); }
  const char* CellText(int row, int col) const override { return Db.CellText(row, col); }
  size_t CellLength(int row, int col) const override { return Db.CellLength(row, col); }
  template <class Visit>
  void VisitCells(int row, Visit&& visit) const {
    Db.VisitCells(row, visit);
  }

 private:
  const asmClassDB& Db;
};

}  // namespace

asmClassDB::asmClassDB(asmClass* cls, const char* name) : asmClassObj(cls) { SetName(name); }

void asmClassDB::RegisterMethods() {
  DbTable = asmBuildMethodTable("db", kDbRows);
  Methods = DbTable.get();
}

void asmClassDB::FreeMethods() {
  Methods = nullptr;
  DbTable.reset();
}

// Arguments come off the stack in reverse push order: for "set" the script pushes row, col, text
// and the code pops text, then col, then row.
void asmClassDB::CallBuiltin(int index) {
  switch (index) {
    case kDbAdd:
    case kDbAddBegin: {
      ddString text(PopString());
      int row = PopInt();
      Add(row, text.CStr(), index == kDbAddBegin);
      break;
    }
    case kDbGet: {
      int col = PopInt();
      int row = PopInt();
      Get(row, col);
      break;
    }
    case kDbSet: {
      ddString text(PopString());
      int col = PopInt();
      int row = PopInt();
      // A bad row does nothing here, as the method table promises, while a bad column goes to the
      // row vector's error.
      if (!RowOk(row)) break;
      // A bad column is the row vector's own index error.
      if (!ColOk(row, col)) ddvector_detail::BadPos(col);
      // EditRow makes the row an edited one, so the new cell owns its copy of the text.
      EditRow(row)[static_cast<size_t>(col)] = asmDbCell::Copy(text.CStr());
      break;
    }
    case kDbGetRowsNo:
      PushInt(RowCount());
      break;
    case kDbGetColsNo: {
      int row = PopInt();
      // Unlike "set", a bad row here stops the program.
      if (!RowOk(row)) ScriptFatal("asmClassDB::GetColsNo: row behind range %d", row);
      PushInt(ColCount(row));
      break;
    }
    case kDbFree:
      Free();
      break;
    case kDbLoad:
    case kDbSave:
    case kDbLoadScript:
    case kDbSaveScript:
    case kDbLoadBeh: {
      ddString path(PopString());
      // A null text becomes "", so the file operations always get a valid pointer.
      const char* p = path.CStr() ? path.CStr() : "";
      if (index == kDbLoad) Load(p);
      else if (index == kDbSave) Save(p);
      else if (index == kDbLoadScript) LoadScript(p);
      else if (index == kDbSaveScript) SaveScript(p);
      else LoadBeh(p);
      break;
    }
    case kDbPrint: {
      ddString out;
      AppendListing(out);
      EngineMessage("%s", out.CStr());
      break;
    }
    case kDbSetSeparator: {
      // An empty text has no first character; a zero separator would write zero bytes into
      // the file, so the separator stays as it was.
      const char* text = PopString();
      if (text && *text) Separator = *text;
      break;
    }
    case kDbSetSize: {
      int cols = PopInt();
      int rows = PopInt();
      SetSize(rows, cols);
      break;
    }
    case kDbAddRow:
      // The pushed count is the new row's index plus one.
      Rows.emplace_back();
      PushInt(RowCount());
      break;
    case kDbFindByRow: {
      ddString text(PopString());
      const char* want = text.CStr() ? text.CStr() : "";
      // First match wins, and rows with no cells are skipped: for rows ["a"], [], ["b","x"] and
      // text "b" the result is 2.
      int found = -1;
      for (int r = 0; r < RowCount() && found < 0; ++r)
        if (ColCount(r) > 0 && std::strcmp(CellText(r, 0), want) == 0) found = r;
      PushInt(found);
      break;
    }
    case kDbCopyVec:
    case kDbGetVec: {
      int row = PopInt();
      ddString name(PopString());
      if (index == kDbCopyVec) CopyVec(name.CStr() ? name.CStr() : "", row);
      else GetVec(name.CStr() ? name.CStr() : "", row);
      break;
    }
    case kDbSwap: {
      int b = PopInt();
      int a = PopInt();
      // Only the two spans change places; no cell or text moves. Equal or out-of-range indices do
      // nothing.
      if (RowOk(a) && RowOk(b) && a != b) std::swap(Rows[static_cast<size_t>(a)], Rows[static_cast<size_t>(b)]);
      break;
    }
    case kDbRemoveAt: {
      int col = PopInt();
      int row = PopInt();
      if (RowOk(row) && ColOk(row, col)) {
        std::vector<asmDbCell>& cells = EditRow(row);
        cells.erase(cells.begin() + col);
      }
      break;
    }
    case kDbRemoveN: {
      int n = PopInt();
      int col = PopInt();
      int row = PopInt();
      if (n < 1 || col < 0 || !RowOk(row) || col >= ColCount(row)) break;
      std::vector<asmDbCell>& cells = EditRow(row);
      // The count is cut to the cells left: with 5 cells, col 3 and n 10, count is min(10, 2) = 2,
      // so cells 3 and 4 go.
      const size_t count = std::min(static_cast<size_t>(n), cells.size() - static_cast<size_t>(col));
      cells.erase(cells.begin() + col, cells.begin() + col + static_cast<std::ptrdiff_t>(count));
      break;
    }
    case kDbRowInRange:
      PushInt(RowOk(PopInt()) ? 1 : 0);
      break;
    case kDbReadOnly:
      // Only packs storage; later writes still work and edit rows again.
      Compact();
      break;
    case kDbAddBeginRow:
      // Every existing row's index grows by one.
      Rows.insert(Rows.begin(), DbRowSpan{0, 0});
      PushInt(RowCount());
      break;
    case kDbRemoveRow: {
      int row = PopInt();
      if (!RowOk(row)) break;
      // An edited row's list is freed and its slot goes to FreeLists for SetEdited to reuse; a
      // loaded row's cells stay in LoadedCells until Compact drops them.
      if (Rows[static_cast<size_t>(row)].Count == kEdited) {
        const size_t list = Rows[static_cast<size_t>(row)].Begin;
        Edited[list].reset();
        FreeLists.push_back(list);
      }
      Rows.erase(Rows.begin() + row);
      break;
    }
    default:
      ScriptFatal("db unknown built in method %d", index);
  }
}

// Null or empty text borrows a constant "" and allocates nothing; other text gets an owned block
// of length plus one for the terminator.
asmDbCell asmDbCell::Copy(const char* text) {
  if (!text || !*text) return Borrow("", 0);
  const size_t n = std::strlen(text);
  asmDbCell c;
  c.Own.reset(new char[n + 1]);
  std::memcpy(c.Own.get(), text, n + 1);
  c.Text = c.Own.get();
  c.Length = n;
  return c;
}

// On the first write to a loaded row the cells are borrowed, not copied: they still point into
// LoadedText or LoadedSpill, so those blocks must outlive the edited row (Compact moves such texts
// into the arena before replacing them).
std::vector<asmDbCell>& asmClassDB::EditRow(int row) {
  DbRowSpan& r = Rows[static_cast<size_t>(row)];
  if (r.Count != kEdited) {
    auto cells = std::make_unique<std::vector<asmDbCell>>();
    cells->reserve(r.Count);
    for (size_t i = r.Begin; i < r.Begin + r.Count; ++i)
      cells->push_back(asmDbCell::Borrow(LoadedCellText(LoadedCells[i]), LoadedCells[i].Length));
    SetEdited(r, std::move(cells));
  }
  // After SetEdited, Begin indexes Edited rather than LoadedCells.
  return *Edited[r.Begin];
}

// An already edited row gets its list replaced in place, freeing the old cells. Otherwise a freed
// slot is reused or Edited grows, and the row's old loaded range is left unused until Compact.
void asmClassDB::SetEdited(DbRowSpan& row, std::unique_ptr<std::vector<asmDbCell>> cells) {
  if (row.Count == kEdited) {
    Edited[row.Begin] = std::move(cells);
    return;
  }
  if (FreeLists.empty()) {
    row.Begin = Edited.size();
    Edited.push_back(std::move(cells));
  } else {
    row.Begin = FreeLists.back();
    FreeLists.pop_back();
    Edited[row.Begin] = std::move(cells);
  }
  row.Count = kEdited;
}

// Rows go first, so no span refers to the lists and blocks freed after it.
void asmClassDB::Free() {
  Rows.clear();
  Edited.clear();  // before the arena: cells point into it
  FreeLists.clear();
  LoadedCells.clear();
  LoadedCells.shrink_to_fit();
  LoadedText.reset();
  LoadedSpill.clear();
  LoadedSpill.shrink_to_fit();
  Arena.Clear();
}

void asmClassDB::Compact() {
  // Edited rows: their texts move into one arena block.
  size_t editedBytes = 0;
  // The exact total, text plus one terminator per cell, is passed as the hint so the arena needs
  // one block: cells "ab", "" and "xyz" give 3 + 1 + 4 = 8.
  for (const DbRowSpan& row : Rows)
    if (row.Count == kEdited)
      for (const asmDbCell& c : *Edited[row.Begin]) editedBytes += c.Size() + 1;
  DbTextArena fresh;
  for (const DbRowSpan& row : Rows) {
    if (row.Count != kEdited) continue;
    for (asmDbCell& c : *Edited[row.Begin])
      c = asmDbCell::Borrow(c.Size() ? fresh.Copy(c.CStr(), c.Size(), editedBytes) : "", c.Size());
  }
  // The old arena ends up in fresh and is freed on return, after every edited cell has been
  // repointed.
  std::swap(Arena, fresh);

  // Loaded rows: the cells still in use move into one text block, leaving out what removed
  // rows and cells held and the spill block. Offsets must stay below kDbSpilled; a table
  // beyond that (only a file near the load limit could make one) keeps its blocks.
  size_t loadedBytes = 1;  // a zero at offset 0 for the empty cells
  size_t loadedCells = 0;
  for (const DbRowSpan& row : Rows) {
    if (row.Count == kEdited) continue;
    loadedCells += row.Count;
    for (size_t i = row.Begin; i < row.Begin + row.Count; ++i) loadedBytes += LoadedCells[i].Length + 1;
  }
  // Returning here still leaves the edited rows compacted above.
  if (loadedBytes >= kDbSpilled) return;
  BigBlock text(loadedBytes);
  BigVector<DbCellRef> cells;
  cells.reserve(loadedCells);
  text[0] = '\0';
  // Texts are laid one after another with their terminators: cells "ab", "" and "c" get {1,2},
  // {0,0} and {4,1}.
  uint32_t at = 1;
  for (DbRowSpan& row : Rows) {
    if (row.Count == kEdited) continue;
    const size_t begin = cells.size();
    for (size_t i = row.Begin; i < row.Begin + row.Count; ++i) {
      const DbCellRef& c = LoadedCells[i];
      if (c.Length == 0) {
        cells.push_back({0, 0});
        continue;
      }
      // Copying Length + 1 bytes carries the source's terminator along.
      std::memcpy(text.get() + at, LoadedCellText(c), c.Length + 1);
      cells.push_back({at, c.Length});
      at += c.Length + 1;
    }
    // Only rows still in Rows are visited, so cells of removed rows and replaced loaded ranges are
    // left behind.
    row.Begin = begin;
  }
  LoadedCells = std::move(cells);
  LoadedText = std::move(text);
  // The spill block is dropped because every loaded text now lies in the new text block.
  LoadedSpill.clear();
  LoadedSpill.shrink_to_fit();
}

// A row below 0 appends a new row first. A row equal to or past RowCount is fatal, so "add" cannot
// create a row at a chosen index.
void asmClassDB::Add(int row, const char* text, bool atFront) {
  if (row < 0) {
    Rows.emplace_back();
    row = RowCount() - 1;
  } else if (row >= RowCount()) {
    ScriptFatal("asmClassDB::%s->%s: row behind range %d", NameText(), atFront ? "AddBegin" : "Add", row);
  }
  std::vector<asmDbCell>& cells = EditRow(row);
  cells.insert(atFront ? cells.begin() : cells.end(), asmDbCell::Copy(text));
}

void asmClassDB::Get(int row, int col) {
  if (RowOk(row) && ColOk(row, col)) {
    // Pushes the cell's own text pointer.
    PushString(CellText(row, col));
    return;
  }
  // snprintf cuts the header to 127 characters, which bounds the head but not the listing appended
  // after it.
  char head[128];
  if (!RowOk(row))
    std::snprintf(head, sizeof head, " error: wrong row: %d rowsno: %d", row, RowCount());
  else
    std::snprintf(head, sizeof head, " error: wrong col: %d row: %d colsno: %d", col, row, ColCount(row));
  ddString message("db ");
  message.Append(NameText());
  message.Append(head);
  // The whole table follows the message, so the author sees what the script looked into.
  AppendListing(message);
  ScriptFatal("%s", message.CStr());
}

// A row with cells a and b lists as "ddvector : a, b,  : row: 0"; the separator follows every
// cell, including the last.
void asmClassDB::AppendListing(ddString& out) const {
  std::string text = "\ndata base ";
  text += NameText();
  text += ":";
  for (int r = 0; r < RowCount(); ++r) {
    text += "\nddvector : ";
    for (int c = 0; c < ColCount(r); ++c) {
      text += CellText(r, c);
      text += ", ";
    }
    text += " : row: ";
    text += std::to_string(r);
  }
  out.Append(text.c_str());
}

void asmClassDB::SetSize(int rows, int cols) {
  // Checked before Free, so a negative size leaves the table as it was.
  if (rows < 0 || cols < 0) ScriptFatal("asmClassDB::%s->SetSize: negative size %d %d", NameText(), rows, cols);
  Free();
  LoadedText = BigBlock(2);
  std::memcpy(LoadedText.get(), "0", 2);
  // Every cell refers to the one "0" text at offset 0 with length 1. For 2 rows of 3 cells there
  // are 6 references, and row 1 spans Begin 3, Count 3.
  LoadedCells.assign(static_cast<size_t>(rows) * static_cast<size_t>(cols), DbCellRef{0, 1});
  Rows.resize(static_cast<size_t>(rows));
  for (size_t r = 0; r < Rows.size(); ++r) Rows[r] = {r * static_cast<size_t>(cols), static_cast<size_t>(cols)};
}

// The row's cells are copied into the vector's strings, replacing everything the vector held.
void asmClassDB::CopyVec(const char* vectorName, int row) {
  asmClassVector* vec = asmFindVector(vectorName, "db copyvec");
  if (!RowOk(row)) ScriptFatal("db copy vec index out of range %d %d", row, RowCount());
  vec->Strings.Clear();
  for (int c = 0; c < ColCount(row); ++c) vec->Strings.PushBack(ddString(CellText(row, c)));
}

// The row is replaced by owned copies of the vector's strings, whether it was loaded or edited.
void asmClassDB::GetVec(const char* vectorName, int row) {
  asmClassVector* vec = asmFindVector(vectorName, "db getvec");
  if (!RowOk(row)) ScriptFatal("db get vec index out of range %d %d", row, RowCount());
  auto cells = std::make_unique<std::vector<asmDbCell>>();
  cells->reserve(static_cast<size_t>(vec->Strings.Count()));
  for (int i = 0; i < vec->Strings.Count(); ++i) cells->push_back(asmDbCell::Copy(vec->Strings.At(i).CStr()));
  SetEdited(Rows[static_cast<size_t>(row)], std::move(cells));
}

// The stat check refuses a large regular file before reading it. The check on the length actually
// read covers input that stat cannot size.
template <class Parse>
void asmClassDB::ReadTable(const char* path, Parse&& parse) {
  // Cells are found by 31-bit offsets: a larger file is refused before it is read.
  struct stat st;
  if (path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<unsigned long long>(st.st_size) > DbTableBuilder::kMaxInput)
    ScriptFatal("db %s: %s is too large (1 GB or more)", NameText(), path);
  size_t length = 0;
  BigBlock data = ReadWholeFileBlock(path, &length);
  if (!data) ScriptFatal("failed to open %s", path);
  if (length > DbTableBuilder::kMaxInput) ScriptFatal("db %s: %s is too large (1 GB or more)", NameText(), path);
  // The old table is dropped only after the new file has been read.
  Free();
  DbTableBuilder table(std::move(data), length);
  parse(table.Input(), length, table);
  table.Finish();
  Rows = std::move(table.Rows);
  LoadedCells = std::move(table.Cells);
  LoadedText = std::move(table.Text);
  LoadedSpill = std::move(table.Spill);
}

void asmClassDB::Load(const char* path) {
  int found = -1;
  size_t length = 0;
  ReadTable(path, [&](const char* data, size_t n, DbTableBuilder& sink) {
    length = n;
    found = DbParseSeparated(data, n, sink, Separator);
  });
  // A found header byte becomes the separator, so a later save writes the same separator. An empty
  // file yields -1 without a message.
  if (found >= 0) {
    Separator = static_cast<char>(found);
  } else if (length > 0) {
    EngineMessage("\ndb %s: no separator line in %s", NameText(), path);
  }
}

void asmClassDB::LoadScript(const char* path) {
  ReadTable(path, [](const char* data, size_t n, DbTableBuilder& sink) { DbParseScript(data, n, sink); });
  // The script and behaviour loaders reset the separator to a space.
  Separator = ' ';
}

void asmClassDB::LoadBeh(const char* path) {
  DbBehError err;
  ReadTable(path, [&](const char* data, size_t n, DbTableBuilder& sink) { err = DbParseBehaviour(data, n, sink); });
  Separator = ' ';
  if (err.Failed)
    ScriptFatal("%s: db.loadbeh error: %s state: %d ", NameText(), err.Message, static_cast<int>(err.State));
}

void asmClassDB::Save(const char* path) {
  WriteTable(path, [&](DbOutput& out) { DbFormatSeparatedOf(RowsView(*this), Separator, out); });
}

void asmClassDB::SaveScript(const char* path) {
  WriteTable(path, [&](DbOutput& out) { DbFormatScriptOf(RowsView(*this), out); });
}

template <class Format>
void asmClassDB::WriteTable(const char* path, Format&& format) {
  // Written beside the old file and renamed over it: a save that fails keeps the old table.
  SafeFileWriter file(path);
  if (file.Ok()) {
    // Writes go through a 128 KiB buffer. A failure to open, to flush or to commit ends in the
    // same fatal message.
    DbOutput out(file, size_t{128} << 10);
    format(out);
    if (out.Flush() && file.Commit()) return;
  }
  ScriptFatal("failed to open %s", path);
}

void asmRegisterDbType() { asmRegisterBuiltinClass<asmClassDB>("db", kKindDb); }
