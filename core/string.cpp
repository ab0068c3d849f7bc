#include "core/string.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "core/log.h"

namespace adv {

namespace {

int gLengthLimit = String::kMaxLength;

// A text longer than a String may hold: a script that doubles a string in a loop ends here
// instead of wrapping its int length and writing past the buffer.
[[noreturn]] void TooLong(long long wanted) {
  FatalError(1, "\nstring too long: %lld bytes wanted, at most %d", wanted, gLengthLimit);
}

// The length of a terminated text, checked against the limit.
int CheckedLength(const char* text) {
  size_t n = std::strlen(text);
  if (n > static_cast<size_t>(gLengthLimit)) TooLong(static_cast<long long>(n));
  return static_cast<int>(n);
}

bool IsBlankByte(char c) {
  return c == '\t' || c == '\n' || c == ' ';
}

// One scratch buffer for number formatting: the engine is single-threaded.
char NumberScratch[64];

}  // namespace

String::String(const char* text) {
  Assign(text);
}

String::String(const String& other) {
  Assign(other.CStr());
}

String::String(String&& other) noexcept
    : Data(std::exchange(other.Data, nullptr)),
      Len(std::exchange(other.Len, 0)),
      Cap(std::exchange(other.Cap, 0)) {}

String& String::operator=(const String& other) {
  if (this != &other) Assign(other.CStr());
  return *this;
}

String& String::operator=(String&& other) noexcept {
  if (this != &other) {
    std::free(Data);
    Data = std::exchange(other.Data, nullptr);
    Len = std::exchange(other.Len, 0);
    Cap = std::exchange(other.Cap, 0);
  }
  return *this;
}

String& String::operator=(const char* text) {
  Assign(text);
  return *this;
}

String::~String() {
  std::free(Data);
}

void String::SetLengthLimit(int limit) {
  gLengthLimit = limit > 0 && limit < kMaxLength ? limit : kMaxLength;
}

void String::Grow() {
  if (Cap > gLengthLimit) TooLong(static_cast<long long>(Cap) + kGrowStep);
  // realloc keeps the first Length bytes; the result is the same as a fresh buffer that is
  // exactly 32 bytes larger, but often without a copy.
  char* bigger = static_cast<char*>(std::realloc(Data, static_cast<size_t>(Cap) + kGrowStep));
  if (!bigger) throw std::bad_alloc();
  Data = bigger;
  Cap += kGrowStep;
  Data[Len] = '\0';
}

void String::Reserve(long long needed) {
  if (needed < Cap) return;
  if (needed > gLengthLimit) TooLong(needed);
  // Same capacity as growing one step at a time, in one allocation. With needed at most
  // kMaxLength the capacity stays below INT_MAX.
  long long steps = (needed - Cap) / kGrowStep + 1;
  size_t bytes = static_cast<size_t>(Cap) + static_cast<size_t>(steps) * kGrowStep;
  char* bigger = static_cast<char*>(std::realloc(Data, bytes));
  if (!bigger) throw std::bad_alloc();
  Data = bigger;
  Cap = static_cast<int>(bytes);
  Data[Len] = '\0';
}

void String::Assign(const char* text) {
  if (!text) {
    Clear();
    return;
  }
  if (text == Data) return;
  WriteAt(0, text);
}

void String::Assign(const String& other) {
  if (&other != this) Assign(other.CStr());
}

bool String::Inside(const char* text) const {
  // Compared as addresses: `text` may belong to any other object.
  auto at = reinterpret_cast<std::uintptr_t>(text);
  auto begin = reinterpret_cast<std::uintptr_t>(Data);
  return Data && at >= begin && at < begin + static_cast<std::uintptr_t>(Cap);
}

void String::WriteAt(int pos, const char* text) {
  if (!text || pos < 0) return;
  if (pos > Len) pos = Len;  // never leave a gap of undefined bytes
  if (Inside(text)) {
    // The text lives in our own buffer (self-append, assigning a part of itself): growing
    // would move it and writing the terminator could cut it, so copy it out first.
    std::string copy(text);
    WriteAt(pos, copy.c_str());
    return;
  }
  int n = CheckedLength(text);
  Reserve(static_cast<long long>(pos) + n);
  Len = pos;
  std::memcpy(Data + pos, text, static_cast<size_t>(n));
  Len = pos + n;
  Data[Len] = '\0';
}

void String::Append(const char* text) {
  if (text) WriteAt(Len, text);
}

void String::Append(char c) {
  char text[2] = {c, '\0'};
  if (c == '\0') {
    // A zero byte cannot be part of a terminated text; the string is at least assigned.
    Reserve(Len);
    return;
  }
  WriteAt(Len, text);
}

void String::Append(const String& other) {
  if (other.Data) Append(other.Data);
}

void String::AppendBytes(const char* text, int n) {
  if (!text || n <= 0) {
    if (text) Reserve(Len);
    return;
  }
  if (Inside(text)) {
    std::string copy(text, static_cast<size_t>(n));
    AppendBytes(copy.data(), n);
    return;
  }
  Reserve(static_cast<long long>(Len) + n);
  std::memcpy(Data + Len, text, static_cast<size_t>(n));
  Len += n;
  Data[Len] = '\0';
}

void String::AssignBytes(const char* text, int n) {
  if (!text) {
    Clear();
    return;
  }
  if (Inside(text)) {
    std::string copy(text, static_cast<size_t>(n > 0 ? n : 0));
    AssignBytes(copy.data(), n);
    return;
  }
  Len = 0;
  if (Data) Data[0] = '\0';
  AppendBytes(text, n);
}

void String::AppendInt(int n) {
  std::snprintf(NumberScratch, sizeof NumberScratch, "%d", n);
  Append(NumberScratch);
}

void String::AppendFloat(float x) {
  // "%f" of a large float can be long; format into a buffer that always fits.
  int n = std::snprintf(nullptr, 0, "%f", static_cast<double>(x));
  if (n < static_cast<int>(sizeof NumberScratch)) {
    std::snprintf(NumberScratch, sizeof NumberScratch, "%f", static_cast<double>(x));
    Append(NumberScratch);
    return;
  }
  char* big = new char[static_cast<size_t>(n) + 1];
  std::snprintf(big, static_cast<size_t>(n) + 1, "%f", static_cast<double>(x));
  Append(big);
  delete[] big;
}

void String::Clear() {
  std::free(Data);
  Data = nullptr;
  Len = 0;
  Cap = 0;
}

void String::Shrink() {
  if (!Data) return;
  char* exact = static_cast<char*>(std::realloc(Data, static_cast<size_t>(Len) + 1));
  if (!exact) return;  // keeping the larger buffer is harmless
  Data = exact;
  Cap = Len + 1;
}

void String::ReplaceChar(char from, char to) {
  for (int i = 0; i < Len; ++i)
    if (Data[i] == from) Data[i] = to;
}

void String::Replace(const char* from, const char* to) {
  if (!from || !to || !Data) return;
  int fromLen = CheckedLength(from);
  if (fromLen == 0) return;  // an empty pattern would match everywhere and never advance
  int toLen = CheckedLength(to);
  String result;
  result.Reserve(Len);
  int pos = 0;
  while (true) {
    const char* hit = std::strstr(Data + pos, from);
    if (!hit) break;
    int at = static_cast<int>(hit - Data);
    result.AppendBytes(Data + pos, at - pos);
    result.AppendBytes(to, toLen);
    pos = at + fromLen;
  }
  result.AppendBytes(Data + pos, Len - pos);
  // Assigned (not moved in), so the capacity follows the 32-byte rule on this buffer.
  Assign(result.CStr());
}

void String::Overwrite(int pos, const char* text) {
  if (!text || pos < 0 || !Data) return;
  for (int i = 0; text[i] && pos + i < Len; ++i) Data[pos + i] = text[i];
}

void String::OverwriteEnd(const char* text) {
  if (!text) return;
  const size_t n = std::strlen(text);
  if (n > static_cast<size_t>(Len)) return;  // would start before the text
  Overwrite(Len - static_cast<int>(n), text);
}

void String::CutEnd(const char* s) {
  if (!s || !Data) return;
  size_t length = std::strlen(s);
  int n = length > static_cast<size_t>(Len) ? Len : static_cast<int>(length);
  if (n <= 0) return;
  Len = n >= Len ? 0 : Len - n;
  Data[Len] = '\0';
}

void String::CutEnd(const String& s) {
  int n = s.Length();
  if (n <= 0 || !Data) return;
  Len = n >= Len ? 0 : Len - n;
  Data[Len] = '\0';
}

void String::Trim() {
  if (!Data) return;
  int first = 0;
  while (first < Len && IsBlankByte(Data[first])) ++first;
  int last = Len - 1;
  while (last >= first && IsBlankByte(Data[last])) --last;
  int n = last - first + 1;
  if (first > 0 && n > 0) std::memmove(Data, Data + first, static_cast<size_t>(n));
  Len = n > 0 ? n : 0;
  Data[Len] = '\0';
}

void String::SetBetween(const char* left, const char* right, const char* src) {
  if (!src) return;
  int srcLen = CheckedLength(src);
  int end;
  if (!right) {
    // Meant for the string's own text: the end is this string's own length.
    end = src == Data ? Len : srcLen;
  } else {
    const char* hit = *right ? std::strstr(src, right) : nullptr;
    end = hit ? static_cast<int>(hit - src) : srcLen;
  }
  int begin = 0;
  if (left && *left) {
    int leftLen = CheckedLength(left);
    // The last occurrence of `left` that ends at or before `end`.
    for (int at = end - leftLen; at >= 0; --at) {
      if (std::memcmp(src + at, left, static_cast<size_t>(leftLen)) == 0) {
        begin = at + leftLen;
        break;
      }
    }
  }
  String part;
  part.AppendBytes(src + begin, end - begin);
  if (!part.Data) part.Reserve(0);
  Assign(part.CStr());
}

void String::SetBetween(const char* left, const char* right) {
  SetBetween(left, right, Data);
}

bool String::Equals(const char* s) const {
  if (!Data) return s == nullptr;
  return s && std::strcmp(Data, s) == 0;
}

int String::Compare(const char* s) const {
  if (!s) return -1;
  // An unassigned string compares like the empty text.
  const unsigned char* a = reinterpret_cast<const unsigned char*>(Data ? Data : "");
  const unsigned char* b = reinterpret_cast<const unsigned char*>(s);
  int i = 0;
  while (a[i] && b[i]) {
    if (a[i] != b[i]) return static_cast<int>(a[i]) - static_cast<int>(b[i]);
    ++i;
  }
  if (!a[i] && !b[i]) return 0;
  return b[i] ? 1 : -1;
}

int String::Find(const char* s, int from) const {
  if (!Data || !s || from < 0 || from >= Len) return -1;
  const char* hit = std::strstr(Data + from, s);
  return hit ? static_cast<int>(hit - Data) : -1;
}

int String::FindChar(char c, int from) const {
  if (!Data || from < 0) return -1;
  for (int i = from; i < Len; ++i)
    if (Data[i] == c) return i;
  return -1;
}

bool String::Contains(const char* s) const {
  return s && Data && std::strstr(Data, s) != nullptr;
}

bool String::MatchAt(const char* s, int n, int pos) const {
  if (!s || !Data || n <= 0 || pos < 0 || pos >= Len) return false;
  for (int i = 0; i < n; ++i) {
    if (pos + i >= Len || s[i] == '\0') return false;
    if (Data[pos + i] != s[i]) return false;
  }
  return true;
}

bool String::IsBlank() const {
  for (int i = 0; i < Len; ++i)
    if (!IsBlankByte(Data[i])) return false;
  return true;
}

const char* String::Right(int n) const {
  if (n <= 0 || Len == 0) return "";
  if (n >= Len) return Data;
  return Data + Len - n;
}

char* String::Sub(int start, int n) const {
  if (start < 0 || start >= Len || n <= 0) return nullptr;
  if (n > Len - start) n = Len - start;
  char* out = new char[static_cast<size_t>(n) + 1];
  std::memcpy(out, Data + start, static_cast<size_t>(n));
  out[n] = '\0';
  return out;
}

char* String::SubFromEnd(int back, int n) const {
  if (back < 0 || back >= Len || n <= 0) return nullptr;
  int end = Len - back;
  int start = end - n;
  if (start < 0) start = 0;
  int count = end - start;
  char* out = new char[static_cast<size_t>(count) + 1];
  std::memcpy(out, Data + start, static_cast<size_t>(count));
  out[count] = '\0';
  return out;
}

}  // namespace adv
