/*
 * Grows and empties the bump storage for cell texts; each new block is at least 64 KiB or the
 * larger request.
 */
#include <algorithm>
#include <cstddef>

#include "script/asmdb_format.h"

void DbTextArena::NewBlock(size_t need, size_t hint) {
  const size_t size = std::max({need, hint, static_cast<size_t>(64 * 1024)});
  Blocks.emplace_back(new char[size]);
  Pos = Blocks.back().get();
  Left = size;
  Total += size;
}

void DbTextArena::Clear() {
  Blocks.clear();
  Pos = nullptr;
  Left = 0;
  Total = 0;
}
