#include "core/typed_vector.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>

#include "core/log.h"

namespace adv {

namespace typed_vector_detail {

namespace {

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

void BadPos(int index) {
  FatalError(1, "\nddvector::get wrong pos %d", index);
}

void AppendElement(std::string& out, const String& x) {
  if (x.CStr()) out.append(x.CStr());  // up to a first zero byte, as "%s" writes it
}

void AppendElement(std::string& out, float x) {
  // std::to_chars with a precision prints exactly what printf("%f") prints for the value.
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, 6);
  out.append(text, result.ptr);
}

void AppendElement(std::string& out, int x) {
  char text[16];
  auto result = std::to_chars(text, text + sizeof text, x);
  out.append(text, result.ptr);
}

bool TextReader::NextLine(const char*& begin, size_t& n) {
  if (Pos >= Length) return false;
  begin = Data + Pos;
  const void* nl = std::memchr(begin, '\n', Length - Pos);
  if (nl) {
    n = static_cast<size_t>(static_cast<const char*>(nl) - begin);
    Pos += n + 1;
  } else {
    n = Length - Pos;
    Pos = Length;
  }
  return true;
}

bool TextReader::NextWord(const char*& begin, size_t& n) {
  while (Pos < Length && IsCSpace(Data[Pos])) ++Pos;
  if (Pos >= Length) return false;
  size_t start = Pos;
  while (Pos < Length && !IsCSpace(Data[Pos])) ++Pos;
  begin = Data + start;
  n = Pos - start;
  return true;
}

int LineToInt(const char* begin, size_t n) {
  const char* p = begin;
  const char* end = begin + n;
  while (p < end && IsCSpace(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  long long value = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p)
    if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (*p - '0');
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

float LineToFloat(const char* begin, size_t n) {
  const char* p = begin;
  const char* end = begin + n;
  // atof stops at a zero byte.
  if (const void* zero = std::memchr(begin, '\0', n)) end = static_cast<const char*>(zero);
  while (p < end && IsCSpace(*p)) ++p;
  if (p == end) return 0.0f;
  double value = 0.0;
  if (*p != '+') {
    auto result = std::from_chars(p, end, value);
    if (result.ec == std::errc() &&
        (result.ptr == end || (*result.ptr != 'x' && *result.ptr != 'X')))
      return static_cast<float>(value);
    if (result.ec == std::errc::invalid_argument) return 0.0f;
  }
  // Rare forms (a plus sign, hexadecimal, out of range): atof itself on a terminated copy.
  std::string copy(p, end);
  return static_cast<float>(std::strtod(copy.c_str(), nullptr));
}

String WordToString(const char* begin, size_t n) {
  if (const void* zero = std::memchr(begin, '\0', n))
    n = static_cast<size_t>(static_cast<const char*>(zero) - begin);
  String word;
  word.AppendBytes(begin, static_cast<int>(n));  // assigned even when empty
  return word;
}

bool WriteVectorText(const char* path, const std::string& text) {
  if (WriteWholeFile(path, text.data(), text.size())) return true;
  int error = errno;
  EngineError("Error opening file: %s\n", std::strerror(error));
  return false;
}

void PrintText(const char* text) {
  if (text) EngineMessage("%s", text);
}

}  // namespace typed_vector_detail

template class TypedVector<String>;
template class TypedVector<float>;
template class TypedVector<int>;

}  // namespace adv
