/*
 * Builds the name tables of built-in script classes from their method rows and records each type's
 * rows by type word for later reporting. WriteMethodReference and BuiltMethodTables only read what
 * BuildMethodTable recorded, so a type built after either call is missing from its output.
 */
#include "object/method_table.h"

#include <map>
#include <string>
#include <vector>

namespace adv {

namespace {
struct DocTable {
  const MethodRow* Rows;
  int Count;
  const char* Notes;
};
// A function-local static, so the map is constructed on its first use, before the first table is
// recorded.
std::map<std::string, DocTable>& Docs() {
  static std::map<std::string, DocTable> docs;
  return docs;
}
}  // namespace

std::unique_ptr<ScriptClass> BuildMethodTable(const char* typeWord, const MethodRow* rows,
                                              int count, const char* notes) {
  auto table = std::make_unique<ScriptClass>(typeWord);
  // A row's index is its number. An alias enters the same number under a second name. An empty
  // Name registers nothing, because the trie refuses empty names.
  for (int i = 0; i < count; ++i) {
    table->AddBuiltin(rows[i].Name, i);
    if (rows[i].Alias && *rows[i].Alias) table->AddBuiltin(rows[i].Alias, i);
  }
  // The rows are kept by pointer, not copied. Building the same type word again replaces its
  // earlier entry.
  Docs()[typeWord] = DocTable{rows, count, notes};
  return table;
}

void WriteMethodReference(String& out) {
  for (auto& [word, table] : Docs()) {
    out.Append("\n## ");
    out.Append(word.c_str());
    out.Append("\n\n| Number | Method | Effect |\n|---|---|---|\n");
    for (int i = 0; i < table.Count; ++i) {
      if (!*table.Rows[i].Name) continue;  // an unused number
      out.Append("| ");
      out.AppendInt(i);
      out.Append(" | \"");
      out.Append(table.Rows[i].Name);
      if (table.Rows[i].Alias && *table.Rows[i].Alias) {
        out.Append("\", \"");
        out.Append(table.Rows[i].Alias);
      }
      out.Append("\" | ");
      out.Append(table.Rows[i].Doc);
      out.Append(" |\n");
    }
    if (table.Notes && *table.Notes) {
      out.Append("\n");
      out.Append(table.Notes);
    }
  }
}

std::vector<MethodTableRows> BuiltMethodTables() {
  std::vector<MethodTableRows> tables;
  for (auto& [word, table] : Docs()) tables.push_back({word.c_str(), table.Rows, table.Count});
  return tables;
}

}  // namespace adv
