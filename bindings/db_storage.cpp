/*
 * Grows a text arena block by block and lets the separated and script table formatters, which
 * write into a DbOutput, append their text to a std::string instead.
 */
#include <algorithm>
#include <cstddef>
#include <string>

#include "bindings/db_format.h"

namespace adv {

void DbTextArena::NewBlock(size_t need, size_t hint) {
  // Every block holds at least 64 KiB: a need of 100 bytes with no hint still gets 65536 bytes,
  // while a need of 200000 gets a block of exactly that size.
  const size_t size = std::max({need, hint, static_cast<size_t>(64 * 1024)});
  Blocks.emplace_back(size);
  Pos = Blocks.back().get();
  Left = size;
}

void DbTextArena::Clear() {
  Blocks.clear();
  Pos = nullptr;
  Left = 0;
}

void DbFormatSeparated(const DbTableView& table, char separator, std::string& out) {
  DbOutput text;
  DbFormatSeparatedOf(table, separator, text);
  out.append(text.Data(), text.Size());
}
void DbFormatScript(const DbTableView& table, std::string& out) {
  DbOutput text;
  DbFormatScriptOf(table, text);
  out.append(text.Data(), text.Size());
}

}  // namespace adv
