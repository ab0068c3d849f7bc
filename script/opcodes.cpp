/*
 * Builds the instruction table from the OPCODES rows and writes the script reference as Markdown:
 * one table row per instruction with its number, name and effect, then the method reference.
 */
#include "script/opcodes.h"

#include "object/method_table.h"

namespace adv {

// Expands the same rows as the Opcode enum, so entry i describes opcode number i.
const OpcodeInfo kOpcodes[OP_COUNT] = {
#define OPCODE_INFO(c, name, ops, doc) {name, ops, doc},
    OPCODES(OPCODE_INFO)
#undef OPCODE_INFO
};

void WriteScriptReference(String& out) {
  out.Append(
      "# Script reference\n\n## Instructions\n\n| Number | Instruction | Effect "
      "|\n|---|---|---|\n");
  for (int i = 0; i < OP_COUNT; ++i) {
    out.Append("| ");
    out.AppendInt(i);
    out.Append(" | \"");
    out.Append(kOpcodes[i].Name);
    out.Append("\" | ");
    out.Append(kOpcodes[i].Doc);
    out.Append(" |\n");
  }
  WriteMethodReference(out);
}

}  // namespace adv
