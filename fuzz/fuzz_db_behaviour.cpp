// The "db" behaviour-format reader on arbitrary bytes: it must end with a table or one of its
// errors, on a line of the input, and no cell may hold a line feed or a zero byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "bindings/db_format.h"

using namespace adv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  DbRows rows;
  const DbBehError err = DbReadBehaviour(text, rows);
  for (const DbRow& row : rows)
    for (const std::string& cell : row)
      if (cell.find('\n') != std::string::npos || cell.find('\0') != std::string::npos)
        std::abort();
  if (err.Failed) {
    const char* known[] = {kDbBehOpenInGroup, kDbBehCloseFirst, kDbBehCloseAfterCell,
                           kDbBehLiteralEnd, kDbBehGroupAtEnd};
    bool ok = false;
    for (const char* k : known) ok = ok || std::strcmp(err.Message, k) == 0;
    const long lines = std::count(text.begin(), text.end(), '\n') + 1;
    if (!ok || err.Line < 1 || err.Line > lines) std::abort();
  }
  return 0;
}
