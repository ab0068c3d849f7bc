#include "script/asmdb.h"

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

asmClass* asmClassDB::Methods = nullptr;

namespace {

const asmMethodRow kDbRows[] = {ASM_DB_METHODS(ASM_METHOD_ROWS)};
static_assert(sizeof kDbRows / sizeof kDbRows[0] == kDbMethodCount);

std::unique_ptr<asmClass> DbTable;

const char kZero[] = "0";

// Collects the cells of the row being read and stores them with an exact allocation when the
// next row begins; every text goes into the table's arena.
class RowsSink : public DbTableSink {
 public:
  RowsSink(std::vector<asmDbRow>& rows, asmDbArena& arena, size_t hint) : Rows(rows), Arena(arena), Hint(hint) {}
  ~RowsSink() override { Flush(); }
  void BeginRow() override {
    Flush();
    Rows.emplace_back();
  }
  void AddCell(const char* text, int length) override {
    Pending.push_back(length > 0 ? asmDbCell::Borrow(Arena.Copy(text, static_cast<size_t>(length), Hint))
                                 : asmDbCell::Borrow(""));
  }
  void Flush() {
    if (Pending.empty()) return;
    asmDbRow& row = Rows.back();
    row.reserve(row.size() + Pending.size());
    for (asmDbCell& c : Pending) row.push_back(std::move(c));
    Pending.clear();
  }

 private:
  std::vector<asmDbRow>& Rows;
  asmDbArena& Arena;
  size_t Hint;
  asmDbRow Pending;
};

class RowsView : public DbTableView {
 public:
  explicit RowsView(const asmClassDB& db) : Db(db) {}
  int RowTotal() const override { return Db.RowCount(); }
  int CellTotal(int row) const override { return Db.ColCount(row); }
  const char* CellText(int row, int col) const override { return Db.CellText(row, col); }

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
      if (!RowOk(row)) break;
      // A bad column is the row vector's own index error.
      if (!ColOk(row, col)) ddvector_detail::BadPos(col);
      Rows[static_cast<size_t>(row)][static_cast<size_t>(col)] = asmDbCell::Copy(text.CStr());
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
      ddString path(PopString());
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
      Rows.emplace_back();
      PushInt(RowCount());
      break;
    case kDbFindByRow: {
      ddString text(PopString());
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
      ddString name(PopString());
      if (index == kDbCopyVec) CopyVec(name.CStr() ? name.CStr() : "", row);
      else GetVec(name.CStr() ? name.CStr() : "", row);
      break;
    }
    case kDbSwap: {
      int b = PopInt();
      int a = PopInt();
      if (RowOk(a) && RowOk(b) && a != b) std::swap(Rows[static_cast<size_t>(a)], Rows[static_cast<size_t>(b)]);
      break;
    }
    case kDbRemoveAt: {
      int col = PopInt();
      int row = PopInt();
      if (RowOk(row) && ColOk(row, col)) {
        asmDbRow& cells = Rows[static_cast<size_t>(row)];
        cells.erase(cells.begin() + col);
      }
      break;
    }
    case kDbRemoveN: {
      int n = PopInt();
      int col = PopInt();
      int row = PopInt();
      if (n < 1 || col < 0 || !RowOk(row) || col >= ColCount(row)) break;
      asmDbRow& cells = Rows[static_cast<size_t>(row)];
      const size_t count = std::min(static_cast<size_t>(n), cells.size() - static_cast<size_t>(col));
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
      Rows.insert(Rows.begin(), asmDbRow());
      PushInt(RowCount());
      break;
    case kDbRemoveRow: {
      int row = PopInt();
      if (RowOk(row)) Rows.erase(Rows.begin() + row);
      break;
    }
    default:
      ScriptFatal("db unknown built in method %d", index);
  }
}

asmDbCell asmDbCell::Copy(const char* text) {
  if (!text || !*text) return Borrow("");
  const size_t n = std::strlen(text);
  asmDbCell c;
  c.Own.reset(new char[n + 1]);
  std::memcpy(c.Own.get(), text, n + 1);
  c.Text = c.Own.get();
  return c;
}

const char* asmDbArena::Copy(const char* text, size_t n, size_t hint) {
  if (n + 1 > Left) {
    const size_t size = std::max({n + 1, hint, static_cast<size_t>(64 * 1024)});
    Blocks.emplace_back(new char[size]);
    Pos = Blocks.back().get();
    Left = size;
  }
  char* out = Pos;
  std::memcpy(out, text, n);
  out[n] = '\0';
  Pos += n + 1;
  Left -= n + 1;
  return out;
}

void asmDbArena::Clear() {
  Blocks.clear();
  Pos = nullptr;
  Left = 0;
}

void asmClassDB::Free() {
  Rows.clear();  // before the arena: loaded cells point into it
  Arena.Clear();
}

void asmClassDB::Compact() {
  size_t total = 0;
  for (const asmDbRow& row : Rows)
    for (const asmDbCell& c : row) total += std::strlen(c.CStr()) + 1;
  asmDbArena fresh;
  for (asmDbRow& row : Rows) {
    for (asmDbCell& c : row) {
      const size_t n = std::strlen(c.CStr());
      c = n ? asmDbCell::Borrow(fresh.Copy(c.CStr(), n, total)) : asmDbCell::Borrow("");
    }
  }
  std::swap(Arena, fresh);
}

void asmClassDB::Add(int row, const char* text, bool atFront) {
  if (row < 0) {
    Rows.emplace_back();
    row = RowCount() - 1;
  } else if (row >= RowCount()) {
    ScriptFatal("asmClassDB::%s->%s: row behind range %d", NameText(), atFront ? "AddBegin" : "Add", row);
  }
  asmDbRow& cells = Rows[static_cast<size_t>(row)];
  cells.insert(atFront ? cells.begin() : cells.end(), asmDbCell::Copy(text));
}

void asmClassDB::Get(int row, int col) {
  if (RowOk(row) && ColOk(row, col)) {
    PushString(CellText(row, col));
    return;
  }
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
  if (rows < 0 || cols < 0) ScriptFatal("asmClassDB::%s->SetSize: negative size %d %d", NameText(), rows, cols);
  Free();
  Rows.resize(static_cast<size_t>(rows));
  for (asmDbRow& row : Rows) {
    row.reserve(static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c) row.push_back(asmDbCell::Borrow(kZero));
  }
}

void asmClassDB::CopyVec(const char* vectorName, int row) {
  asmClassVector* vec = asmFindVector(vectorName, "db copyvec");
  if (!RowOk(row)) ScriptFatal("db copy vec index out of range %d %d", row, RowCount());
  vec->Strings.Clear();
  for (const asmDbCell& c : Rows[static_cast<size_t>(row)]) vec->Strings.PushBack(ddString(c.CStr()));
}

void asmClassDB::GetVec(const char* vectorName, int row) {
  asmClassVector* vec = asmFindVector(vectorName, "db getvec");
  if (!RowOk(row)) ScriptFatal("db get vec index out of range %d %d", row, RowCount());
  asmDbRow cells;
  cells.reserve(static_cast<size_t>(vec->Strings.Count()));
  for (int i = 0; i < vec->Strings.Count(); ++i) cells.push_back(asmDbCell::Copy(vec->Strings.At(i).CStr()));
  Rows[static_cast<size_t>(row)] = std::move(cells);
}

template <class Parse>
void asmClassDB::ReadTable(const char* path, Parse&& parse) {
  size_t length = 0;
  std::unique_ptr<char[]> data = ReadWholeFile(path, &length);
  if (!data) ScriptFatal("failed to open %s", path);
  Free();
  // One row per line at most: reserving once spares the row list its regrowth.
  size_t lines = 1;
  for (const char* p = data.get(); (p = static_cast<const char*>(std::memchr(p, '\n', length - (p - data.get()))));
       ++p)
    ++lines;
  Rows.reserve(lines);
  RowsSink sink(Rows, Arena, length + 1);
  parse(data.get(), length, sink);
  sink.Flush();
}

void asmClassDB::Load(const char* path) {
  int found = -1;
  size_t length = 0;
  ReadTable(path, [&](const char* data, size_t n, DbTableSink& sink) {
    length = n;
    found = DbParseSeparated(data, n, sink, Separator);
  });
  if (found >= 0) {
    Separator = static_cast<char>(found);
  } else if (length > 0) {
    EngineMessage("\ndb %s: no separator line in %s", NameText(), path);
  }
}

void asmClassDB::LoadScript(const char* path) {
  ReadTable(path, [](const char* data, size_t n, DbTableSink& sink) { DbParseScript(data, n, sink); });
  Separator = ' ';
}

void asmClassDB::LoadBeh(const char* path) {
  DbBehError err;
  ReadTable(path, [&](const char* data, size_t n, DbTableSink& sink) { err = DbParseBehaviour(data, n, sink); });
  Separator = ' ';
  if (err.Failed)
    ScriptFatal("%s: db.loadbeh error: %s state: %d ", NameText(), err.Message, static_cast<int>(err.State));
}

void asmClassDB::Save(const char* path) {
  std::string content;
  DbFormatSeparated(RowsView(*this), Separator, content);
  WriteTable(path, content);
}

void asmClassDB::SaveScript(const char* path) {
  std::string content;
  DbFormatScript(RowsView(*this), content);
  WriteTable(path, content);
}

void asmClassDB::WriteTable(const char* path, const std::string& content) {
  // Written beside the old file and renamed over it: a save that fails keeps the old table.
  if (!WriteWholeFile(path, content.data(), content.size())) ScriptFatal("failed to open %s", path);
}

void asmRegisterDbType() {
  asmBuiltinType type;
  type.Word = "db";
  type.Kind = kKindDb;
  type.RegisterMethods = &asmClassDB::RegisterMethods;
  type.FreeMethods = &asmClassDB::FreeMethods;
  type.Table = [] { return asmClassDB::Methods; };
  type.Create = [](asmClass* table, const char* name) -> asmClassObj* { return new asmClassDB(table, name); };
  asmRegisterBuiltinType(type);
}
