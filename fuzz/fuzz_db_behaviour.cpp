// The "db" behaviour-format reader on arbitrary bytes: it must end with a table or one of its
// four errors, every cell must be a span of its own line, and the reader's build for AVX2 CPUs
// and its portable build must read alike.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bindings/db_format.h"

using namespace adv;

namespace {

struct Counter : DbTableSink {
  const char* Begin;
  const char* End;
  int Rows = 0;
  void BeginRow() override { ++Rows; }
  void AddCell(const char* text, int length) override {
    if (Rows == 0 || length < 0 || text < Begin || text + length > End) std::abort();
    if (std::memchr(text, '\n', static_cast<size_t>(length))) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Counter c;
  c.Begin = reinterpret_cast<const char*>(data);
  c.End = c.Begin + size;
  DbBehError err = DbParseBehaviour(c.Begin, size, c);
  if (err.Failed) {
    const char* known[] = {kDbBehOpenInGroup, kDbBehCloseFirst, kDbBehCloseAfterCell,
                           kDbBehLiteralEnd, kDbBehGroupAtEnd};
    bool ok = false;
    for (const char* k : known) ok = ok || std::strcmp(err.Message, k) == 0;
    if (!ok || err.Line < 1) std::abort();
  }
  DbStringTable wide, portable;
  const DbBehError a = DbParseBehaviour(c.Begin, size, wide);
  DbFormatAllowWideReaders(false);
  const DbBehError b = DbParseBehaviour(c.Begin, size, portable);
  DbFormatAllowWideReaders(true);
  if (wide.R != portable.R || a.Failed != b.Failed || a.State != b.State || a.Line != b.Line)
    std::abort();
  if (a.Failed && std::strcmp(a.Message, b.Message) != 0) std::abort();
  return 0;
}
