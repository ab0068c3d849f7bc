// The "db" script-format reader on arbitrary bytes; what it reads must survive the writer, and
// the reader's build for AVX2 CPUs and its portable build must read alike.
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
  DbParseScript(reinterpret_cast<const char*>(data), size, t);
  std::string out;
  DbFormatScript(t, out);
  Table back;
  DbParseScript(out.data(), out.size(), back);
  if (back.R != t.R) std::abort();
  Table portable;
  DbFormatAllowWideReaders(false);
  DbParseScript(reinterpret_cast<const char*>(data), size, portable);
  DbFormatAllowWideReaders(true);
  if (portable.R != t.R) std::abort();
  return 0;
}
