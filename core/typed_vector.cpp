#include "core/typed_vector.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "core/files.h"
#include "core/log.h"

namespace adv {

namespace typed_vector_detail {

void BadPos(int index) {
  FatalError(1, "\nddvector::get wrong pos %d", index);
}

void AppendElement(std::string& out, const String& x) {
  if (x.CStr()) out.append(x.CStr());  // up to a first zero byte, as "%s" writes it
}

void AppendElement(std::string& out, float x) {
  // std::to_chars with a precision prints exactly what printf("%f") prints for the value.
  char text[64];
#ifndef __EMSCRIPTEN__
  auto result = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, 6);
  out.append(text, result.ptr);
#else
  // The browser's C++ library has no floating-point to_chars.
  const int n = std::snprintf(text, sizeof text, "%f", static_cast<double>(x));
  if (n > 0) out.append(text, std::min<size_t>(static_cast<size_t>(n), sizeof text - 1));
#endif
}

void AppendElement(std::string& out, int x) {
  char text[16];
  auto result = std::to_chars(text, text + sizeof text, x);
  out.append(text, result.ptr);
}

void PrintText(const char* text) {
  if (text) EngineMessage("%s", text);
}

}  // namespace typed_vector_detail

namespace {

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Walks the bytes of a vector file: by lines (without their line feed) or by words.
class TextCursor {
 public:
  TextCursor(const char* data, size_t length) : Rest(data, length) {}

  // False at the end of the data.
  bool NextLine(std::string_view& line) {
    if (Rest.empty()) return false;
    const size_t feed = Rest.find('\n');
    line = Rest.substr(0, feed);
    Rest.remove_prefix(feed == std::string_view::npos ? Rest.size() : feed + 1);
    return true;
  }
  // The next run of bytes that are not C-locale white space (formatted input "%s"); false when
  // there is none.
  bool NextWord(std::string_view& word) {
    size_t start = 0;
    while (start < Rest.size() && IsCSpace(Rest[start])) ++start;
    if (start == Rest.size()) return false;
    size_t stop = start;
    while (stop < Rest.size() && !IsCSpace(Rest[stop])) ++stop;
    word = Rest.substr(start, stop - start);
    Rest.remove_prefix(stop);
    return true;
  }
  size_t Remaining() const { return Rest.size(); }

 private:
  std::string_view Rest;
};

// C functions stop at a zero byte.
std::string_view UpToZero(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

// atof of one line.
float LineToFloat(std::string_view line) {
  line = UpToZero(line);
  size_t skip = 0;
  while (skip < line.size() && IsCSpace(line[skip])) ++skip;
  line.remove_prefix(skip);
  if (line.empty()) return 0.0f;
    // from_chars reads what atof reads, except for a plus sign and hexadecimal; those (and a value
    // out of range) go to strtod itself, on a terminated copy.
#ifndef __EMSCRIPTEN__
  if (line[0] != '+') {
    double value = 0.0;
    const char* end = line.data() + line.size();
    auto result = std::from_chars(line.data(), end, value);
    const bool hex = result.ptr != end && (*result.ptr == 'x' || *result.ptr == 'X');
    if (result.ec == std::errc() && !hex) return static_cast<float>(value);
    if (result.ec == std::errc::invalid_argument) return 0.0f;
  }
#endif
  const std::string copy(line);
  return static_cast<float>(std::strtod(copy.c_str(), nullptr));
}

template <typename T>
T ElementOf(std::string_view text) {
  if constexpr (std::is_same_v<T, int>) {
    return TextToInt(text.data(), text.data() + text.size());
  } else if constexpr (std::is_same_v<T, float>) {
    return LineToFloat(text);
  } else {
    text = UpToZero(text);
    String word;
    word.AppendBytes(text.data(), static_cast<int>(text.size()));  // assigned even when empty
    return word;
  }
}

}  // namespace

template <typename T>
void TypedVector<T>::FormatText(std::string& text) const {
  typed_vector_detail::AppendElement(text, Count());
  text.push_back('\n');
  for (const T& x : Items) {
    typed_vector_detail::AppendElement(text, x);
    text.push_back('\n');
  }
}

template <typename T>
bool TypedVector<T>::WriteFile(const char* path) const {
  std::string text;
  FormatText(text);
  if (WriteWholeFile(path, text.data(), text.size())) return true;
  const int error = errno;
  EngineError("Error opening file %s: %s\n", path ? path : "", std::strerror(error));
  return false;
}

template <typename T>
int TypedVector<T>::ReadFile(const char* path) {
  Clear();
  size_t length = 0;
  std::unique_ptr<char[]> data = ReadWholeFile(path, &length);
  if (!data) return 0;
  return ReadText(data.get(), length);
}

template <typename T>
int TypedVector<T>::ReadText(const char* data, size_t length) {
  Clear();
  TextCursor text(data, length);
  std::string_view item;
  if (!text.NextLine(item)) return 0;
  const int count = TextToInt(item.data(), item.data() + item.size());
  if (count <= 0) return 0;
  // The count is not trusted for the allocation: every element takes at least two bytes.
  Items.reserve(std::min(static_cast<size_t>(count), text.Remaining() / 2 + 1));
  for (int i = 0; i < count; ++i) {
    const bool found = kText ? text.NextWord(item) : text.NextLine(item);
    if (!found) break;
    Items.push_back(ElementOf<T>(item));
  }
  return Count();
}

template class TypedVector<String>;
template class TypedVector<float>;
template class TypedVector<int>;

}  // namespace adv
