/*
 * Builds method tables numbered by row position and keeps each type's rows in a registry keyed by
 * type word, so the reference written later matches the tables. asmWriteMethodReference writes one
 * Markdown table for the opcodes and one per recorded type. It only covers tables built before it
 * is called. The registry is a std::map, so type sections come out sorted by type word. Building a
 * table for the same word again replaces that word's rows.
 */
#include "script/asmmethods.h"

#include <map>
#include <string>
#include <vector>

#include "script/asmopcodes.h"

namespace {
struct DocTable {
  const asmMethodRow* Rows;
  int Count;
};
// A function-local static, so the registry exists the first time any table is built, whatever the
// order of static initialisation across files.
std::map<std::string, DocTable>& Docs() {
  static std::map<std::string, DocTable> docs;
  return docs;
}
}  // namespace

// Filled from the ASM_OPCODES X-macro, one entry of name, operands and doc per opcode, in the
// order the macro lists them.
const asmOpcodeInfo kOpcodes[OP_COUNT] = {
#define ASM_OPCODE_INFO(c, name, ops, doc) {name, ops, doc},
    ASM_OPCODES(ASM_OPCODE_INFO)
#undef ASM_OPCODE_INFO
};

std::unique_ptr<asmClass> asmBuildMethodTable(const char* typeWord, const asmMethodRow* rows,
                                              int count) {
  auto table = std::make_unique<asmClass>(typeWord);
  for (int i = 0; i < count; ++i) {
    table->AddBuiltin(rows[i].Name, i);
    // The alias shares number i with the row's name, so both dispatch to the same case; an empty
    // or null alias adds nothing.
    if (rows[i].Alias && *rows[i].Alias) table->AddBuiltin(rows[i].Alias, i);
  }
  Docs()[typeWord] = DocTable{rows, count};
  return table;
}

void asmWriteMethodReference(ddString& out) {
  out.Append("# Script reference\n\n## Instructions\n\n| Number | Instruction | Effect |\n|---|---|---|\n");
  for (int i = 0; i < OP_COUNT; ++i) {
    out.Append("| ");
    out.AppendInt(i);
    out.Append(" | \"");
    out.Append(kOpcodes[i].Name);
    out.Append("\" | ");
    out.Append(kOpcodes[i].Doc);
    out.Append(" |\n");
  }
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
  }
}
