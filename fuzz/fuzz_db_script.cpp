// The "db" script-format reader on arbitrary bytes; what it reads must survive the writer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "script/asmdb_format.h"

namespace {

using Table = DbStringTable;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Table t;
  DbParseScript(reinterpret_cast<const char*>(data), size, t);
  std::string out;
  DbFormatScript(t, out);
  Table back;
  DbParseScript(out.data(), out.size(), back);
  if (back.R != t.R) std::abort();
  return 0;
}
