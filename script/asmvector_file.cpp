// The text reader of the script "vector" object, kept apart from the object so that it can
// be fuzzed without the script machine.
#include <cstring>

#include "script/asmvector.h"

int asmVectorReadStrings(ddVector<ddString>& out, const char* data, size_t length) {
  out.Clear();
  ddvector_detail::TextReader reader(data, length);
  const char* begin;
  size_t n;
  if (!reader.NextLine(begin, n)) return 0;
  const int count = ddvector_detail::LineToInt(begin, n);
  ddString text;
  for (int i = 0; i < count && reader.NextLine(begin, n); ++i) {
    if (n > 0 && begin[n - 1] == '\r') --n;
    const void* zero = std::memchr(begin, '\0', n);
    if (zero) n = static_cast<size_t>(static_cast<const char*>(zero) - begin);
    text.Assign("");  // keeps the buffer between lines
    text.AppendBytes(begin, static_cast<int>(n));
    out.PushBack(text);
  }
  return out.Count();
}
