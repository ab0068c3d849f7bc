// The text reader of the script "vector" object, kept apart from the object so that it can
// be fuzzed without the script machine.
#include <algorithm>
#include <cstring>

#include "bindings/vector.h"

namespace adv {

int VectorReadStrings(TypedVector<String>& out, const char* data, size_t length) {
  out.Clear();
  typed_vector_detail::TextReader reader(data, length);
  const char* begin;
  size_t n;
  if (!reader.NextLine(begin, n)) return 0;
  const int count = typed_vector_detail::LineToInt(begin, n);
  if (count <= 0) return 0;
  // Every element line takes at least one byte, so the count never reserves beyond the file.
  out.Reserve(static_cast<int>(std::min(static_cast<size_t>(count), reader.Remaining())));
  // Files almost never hold a zero byte: one search spares every line its own.
  const bool hasZero = std::memchr(data, '\0', length) != nullptr;
  for (int i = 0; i < count && reader.NextLine(begin, n); ++i) {
    if (n > 0 && begin[n - 1] == '\r') --n;
    if (hasZero) {
      const void* zero = std::memchr(begin, '\0', n);
      if (zero) n = static_cast<size_t>(static_cast<const char*>(zero) - begin);
    }
    // Filled in place: one allocation of the same size as a copy of the line would get, and
    // an empty line still gives an assigned text.
    out.PushBackDefault().AppendBytes(begin, static_cast<int>(n));
  }
  return out.Count();
}

}  // namespace adv
