// The "db" separated-values reader on arbitrary bytes; what it reads must survive the writer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bindings/db_format.h"

using namespace adv;

namespace {

using Table = DbStringTable;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Table t;
  int found = DbParseSeparated(reinterpret_cast<const char*>(data), size, t, ';');
  const char sep = found >= 0 ? static_cast<char>(found) : ';';
  std::string out;
  DbFormatSeparated(t, sep, out);
  Table back;
  if (DbParseSeparated(out.data(), out.size(), back, ';') != static_cast<unsigned char>(sep))
    std::abort();
  // The file has no line feed after its last row, so trailing empty rows are not kept.
  while (!t.R.empty() && t.R.back().empty()) t.R.pop_back();
  while (!back.R.empty() && back.R.back().empty()) back.R.pop_back();
  if (back.R != t.R) std::abort();
  return 0;
}
