#include "bindings/db.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "bindings/db_format.h"
#include "bindings/vector.h"
#include "core/files.h"
#include "core/log.h"
#include "core/typed_vector.h"
#include "script/interpreter.h"
#include "script/stack.h"

namespace adv {

ScriptClass* DbObject::Methods = nullptr;

namespace {

const MethodRow kDbRows[] = {DB_METHODS(METHOD_ROWS)};
static_assert(sizeof kDbRows / sizeof kDbRows[0] == kDbMethodCount);

std::unique_ptr<ScriptClass> DbTable;

// Final, so that the writers read the cells without a virtual call each.
class RowsView final : public DbTableView {
 public:
  explicit RowsView(const DbObject& db) : Db(db) {}
  int RowTotal() const override { return Db.RowCount(); }
  int CellTotal(int row) const override { return Db.ColCount(row); }
  const char* CellText(int row, int col) const override { return Db.CellText(row, col); }
  size_t CellLength(int row, int col) const override { return Db.CellLength(row, col); }
  template <class Visit>
  void VisitCells(int row, Visit&& visit) const {
    Db.VisitCells(row, visit);
  }

 private:
  const DbObject& Db;
};

}  // namespace

DbObject::DbObject(ScriptClass* cls, const char* name) : ScriptObject(cls) {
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

void DbObject::CallBuiltin(int index) {
  switch (index) {
    case kDbAdd:
    case kDbAddBegin: {
      String text(PopString());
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
      String text(PopString());
      int col = PopInt();
      int row = PopInt();
      if (!RowOk(row)) break;
      // A bad column is the row vector's own index error.
      if (!ColOk(row, col)) typed_vector_detail::BadPos(col);
      EditRow(row)[static_cast<size_t>(col)] = DbCell::Copy(text.CStr());
      break;
    }
    case kDbGetRowsNo:
      PushInt(RowCount());
      break;
    case kDbGetColsNo: {
      int row = PopInt();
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
      String path(PopString());
      const char* p = path.CStr() ? path.CStr() : "";
      if (index == kDbLoad)
        Load(p);
      else if (index == kDbSave)
        Save(p);
      else if (index == kDbLoadScript)
        LoadScript(p);
      else if (index == kDbSaveScript)
        SaveScript(p);
      else
        LoadBeh(p);
      break;
    }
    case kDbPrint: {
      String out;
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
      Rows.emplace_back();
      PushInt(RowCount());
      break;
    case kDbFindByRow: {
      String text(PopString());
      const char* want = text.CStr() ? text.CStr() : "";
      int found = -1;
      for (int r = 0; r < RowCount() && found < 0; ++r)
        if (ColCount(r) > 0 && std::strcmp(CellText(r, 0), want) == 0) found = r;
      PushInt(found);
      break;
    }
    case kDbCopyVec:
    case kDbGetVec: {
      int row = PopInt();
      String name(PopString());
      if (index == kDbCopyVec)
        CopyVec(name.CStr() ? name.CStr() : "", row);
      else
        GetVec(name.CStr() ? name.CStr() : "", row);
      break;
    }
    case kDbSwap: {
      int b = PopInt();
      int a = PopInt();
      if (RowOk(a) && RowOk(b) && a != b)
        std::swap(Rows[static_cast<size_t>(a)], Rows[static_cast<size_t>(b)]);
      break;
    }
    case kDbRemoveAt: {
      int col = PopInt();
      int row = PopInt();
      if (RowOk(row) && ColOk(row, col)) {
        std::vector<DbCell>& cells = EditRow(row);
        cells.erase(cells.begin() + col);
      }
      break;
    }
    case kDbRemoveN: {
      int n = PopInt();
      int col = PopInt();
      int row = PopInt();
      if (n < 1 || col < 0 || !RowOk(row) || col >= ColCount(row)) break;
      std::vector<DbCell>& cells = EditRow(row);
      const size_t count =
          std::min(static_cast<size_t>(n), cells.size() - static_cast<size_t>(col));
      cells.erase(cells.begin() + col, cells.begin() + col + static_cast<std::ptrdiff_t>(count));
      break;
    }
    case kDbRowInRange:
      PushInt(RowOk(PopInt()) ? 1 : 0);
      break;
    case kDbReadOnly:
      Compact();
      break;
    case kDbAddBeginRow:
      Rows.insert(Rows.begin(), DbRowSpan{0, 0});
      PushInt(RowCount());
      break;
    case kDbRemoveRow: {
      int row = PopInt();
      if (!RowOk(row)) break;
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

DbCell DbCell::Copy(const char* text) {
  if (!text || !*text) return Borrow("", 0);
  const size_t n = std::strlen(text);
  DbCell c;
  c.Own.reset(new char[n + 1]);
  std::memcpy(c.Own.get(), text, n + 1);
  c.Text = c.Own.get();
  c.Length = n;
  return c;
}

std::vector<DbCell>& DbObject::EditRow(int row) {
  DbRowSpan& r = Rows[static_cast<size_t>(row)];
  if (r.Count != kEdited) {
    auto cells = std::make_unique<std::vector<DbCell>>();
    cells->reserve(r.Count);
    for (size_t i = r.Begin; i < r.Begin + r.Count; ++i)
      cells->push_back(DbCell::Borrow(LoadedCellText(LoadedCells[i]), LoadedCells[i].Length));
    SetEdited(r, std::move(cells));
  }
  return *Edited[r.Begin];
}

void DbObject::SetEdited(DbRowSpan& row, std::unique_ptr<std::vector<DbCell>> cells) {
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

void DbObject::Free() {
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

void DbObject::Compact() {
  // Edited rows: their texts move into one arena block.
  size_t editedBytes = 0;
  for (const DbRowSpan& row : Rows)
    if (row.Count == kEdited)
      for (const DbCell& c : *Edited[row.Begin]) editedBytes += c.Size() + 1;
  DbTextArena fresh;
  for (const DbRowSpan& row : Rows) {
    if (row.Count != kEdited) continue;
    for (DbCell& c : *Edited[row.Begin])
      c = DbCell::Borrow(c.Size() ? fresh.Copy(c.CStr(), c.Size(), editedBytes) : "", c.Size());
  }
  std::swap(Arena, fresh);

  // Loaded rows: the cells still in use move into one text block, leaving out what removed
  // rows and cells held and the spill block. Offsets must stay below kDbSpilled; a table
  // beyond that (only a file near the load limit could make one) keeps its blocks.
  size_t loadedBytes = 1;  // a zero at offset 0 for the empty cells
  size_t loadedCells = 0;
  for (const DbRowSpan& row : Rows) {
    if (row.Count == kEdited) continue;
    loadedCells += row.Count;
    for (size_t i = row.Begin; i < row.Begin + row.Count; ++i)
      loadedBytes += LoadedCells[i].Length + 1;
  }
  if (loadedBytes >= kDbSpilled) return;
  BigBlock text(loadedBytes);
  BigVector<DbCellRef> cells;
  cells.reserve(loadedCells);
  text[0] = '\0';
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
      std::memcpy(text.get() + at, LoadedCellText(c), c.Length + 1);
      cells.push_back({at, c.Length});
      at += c.Length + 1;
    }
    row.Begin = begin;
  }
  LoadedCells = std::move(cells);
  LoadedText = std::move(text);
  LoadedSpill.clear();
  LoadedSpill.shrink_to_fit();
}

void DbObject::Add(int row, const char* text, bool atFront) {
  if (row < 0) {
    Rows.emplace_back();
    row = RowCount() - 1;
  } else if (row >= RowCount()) {
    ScriptFatal("asmClassDB::%s->%s: row behind range %d", NameText(), atFront ? "AddBegin" : "Add",
                row);
  }
  std::vector<DbCell>& cells = EditRow(row);
  cells.insert(atFront ? cells.begin() : cells.end(), DbCell::Copy(text));
}

void DbObject::Get(int row, int col) {
  if (RowOk(row) && ColOk(row, col)) {
    PushString(CellText(row, col));
    return;
  }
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

void DbObject::SetSize(int rows, int cols) {
  if (rows < 0 || cols < 0)
    ScriptFatal("asmClassDB::%s->SetSize: negative size %d %d", NameText(), rows, cols);
  Free();
  LoadedText = BigBlock(2);
  std::memcpy(LoadedText.get(), "0", 2);
  LoadedCells.assign(static_cast<size_t>(rows) * static_cast<size_t>(cols), DbCellRef{0, 1});
  Rows.resize(static_cast<size_t>(rows));
  for (size_t r = 0; r < Rows.size(); ++r)
    Rows[r] = {r * static_cast<size_t>(cols), static_cast<size_t>(cols)};
}

void DbObject::CopyVec(const char* vectorName, int row) {
  VectorObject* vec = FindVector(vectorName, "db copyvec");
  if (!RowOk(row)) ScriptFatal("db copy vec index out of range %d %d", row, RowCount());
  vec->Strings.Clear();
  for (int c = 0; c < ColCount(row); ++c) vec->Strings.PushBack(String(CellText(row, c)));
}

void DbObject::GetVec(const char* vectorName, int row) {
  VectorObject* vec = FindVector(vectorName, "db getvec");
  if (!RowOk(row)) ScriptFatal("db get vec index out of range %d %d", row, RowCount());
  auto cells = std::make_unique<std::vector<DbCell>>();
  cells->reserve(static_cast<size_t>(vec->Strings.Count()));
  for (int i = 0; i < vec->Strings.Count(); ++i)
    cells->push_back(DbCell::Copy(vec->Strings.At(i).CStr()));
  SetEdited(Rows[static_cast<size_t>(row)], std::move(cells));
}

template <class Parse>
void DbObject::ReadTable(const char* path, Parse&& parse) {
  // Cells are found by 31-bit offsets: a larger file is refused before it is read.
  struct stat st;
  if (path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<unsigned long long>(st.st_size) > DbTableBuilder::kMaxInput)
    ScriptFatal("db %s: %s is too large (1 GB or more)", NameText(), path);
  size_t length = 0;
  BigBlock data = ReadWholeFileBlock(path, &length);
  if (!data) ScriptFatal("failed to open %s", path);
  if (length > DbTableBuilder::kMaxInput)
    ScriptFatal("db %s: %s is too large (1 GB or more)", NameText(), path);
  Free();
  DbTableBuilder table(std::move(data), length);
  parse(table.Input(), length, table);
  table.Finish();
  Rows = std::move(table.Rows);
  LoadedCells = std::move(table.Cells);
  LoadedText = std::move(table.Text);
  LoadedSpill = std::move(table.Spill);
}

void DbObject::Load(const char* path) {
  int found = -1;
  size_t length = 0;
  ReadTable(path, [&](const char* data, size_t n, DbTableBuilder& sink) {
    length = n;
    found = DbParseSeparated(data, n, sink, Separator);
  });
  if (found >= 0) {
    Separator = static_cast<char>(found);
  } else if (length > 0) {
    EngineMessage("\ndb %s: no separator line in %s", NameText(), path);
  }
}

void DbObject::LoadScript(const char* path) {
  ReadTable(path,
            [](const char* data, size_t n, DbTableBuilder& sink) { DbParseScript(data, n, sink); });
  Separator = ' ';
}

void DbObject::LoadBeh(const char* path) {
  DbBehError err;
  ReadTable(path, [&](const char* data, size_t n, DbTableBuilder& sink) {
    err = DbParseBehaviour(data, n, sink);
  });
  Separator = ' ';
  if (err.Failed)
    ScriptFatal("%s: db.loadbeh error: %s state: %d ", NameText(), err.Message,
                static_cast<int>(err.State));
}

void DbObject::Save(const char* path) {
  WriteTable(path, [&](DbOutput& out) { DbFormatSeparatedOf(RowsView(*this), Separator, out); });
}

void DbObject::SaveScript(const char* path) {
  WriteTable(path, [&](DbOutput& out) { DbFormatScriptOf(RowsView(*this), out); });
}

template <class Format>
void DbObject::WriteTable(const char* path, Format&& format) {
  // Written beside the old file and renamed over it: a save that fails keeps the old table.
  SafeFileWriter file(path);
  if (file.Ok()) {
    DbOutput out(file, size_t{128} << 10);
    format(out);
    if (out.Flush() && file.Commit()) return;
  }
  ScriptFatal("failed to open %s", path);
}

void RegisterDbType() {
  RegisterBuiltinClass<DbObject>("db", kKindDb);
}

}  // namespace adv
