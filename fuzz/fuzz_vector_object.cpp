// The text reader of the script "vector" object on arbitrary bytes: every element is one line
// without its line end, and what it reads survives the vector's own writer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bindings/vector.h"
#include "core/typed_vector.h"

using namespace adv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TypedVector<String> v;
  const int n = VectorReadStrings(v, reinterpret_cast<const char*>(data), size);
  if (n != v.Count()) std::abort();
  bool endsInReturn = false;
  for (int i = 0; i < n; ++i) {
    const char* text = v.At(i).CStr();
    if (!text || std::strchr(text, '\n')) std::abort();
    const size_t len = std::strlen(text);
    endsInReturn = endsInReturn || (len > 0 && text[len - 1] == '\r');
  }
  // A text ending in a carriage return loses it on the way back, as a CRLF file would.
  if (endsInReturn) return 0;
  std::string out;
  v.FormatText(out);
  TypedVector<String> back;
  if (VectorReadStrings(back, out.data(), out.size()) != n) std::abort();
  for (int i = 0; i < n; ++i)
    if (!back.At(i).Equals(v.At(i))) std::abort();
  return 0;
}
