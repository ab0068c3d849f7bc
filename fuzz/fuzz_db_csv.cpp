// The "db" separated-values reader on arbitrary bytes; what it reads must survive the writer
// exactly, empty rows included.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bindings/db_format.h"

using namespace adv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DbRows rows;
  const int found =
      DbReadSeparated(std::string_view(reinterpret_cast<const char*>(data), size), rows, ';');
  const char separator = found >= 0 ? static_cast<char>(found) : ';';
  std::string out;
  DbWriteSeparated(rows, separator, out);
  DbRows back;
  if (DbReadSeparated(out, back, ';') != static_cast<unsigned char>(separator)) std::abort();
  if (back != rows) std::abort();
  return 0;
}
