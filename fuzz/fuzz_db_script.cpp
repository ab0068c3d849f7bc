// The "db" script-format reader on arbitrary bytes; what it reads must survive the writer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bindings/db_format.h"

using namespace adv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DbRows rows;
  DbReadScript(std::string_view(reinterpret_cast<const char*>(data), size), rows);
  std::string out;
  // What the reader gives is what the format can hold: the writer must call nothing lost.
  if (DbWriteScript(rows, out).Rows != 0) std::abort();
  DbRows back;
  DbReadScript(out, back);
  if (back != rows) std::abort();
  return 0;
}
