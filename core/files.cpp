#include "core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace adv {

namespace {

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// atoi over [p, end): leading white space, an optional sign, digits; clamped to the int range.
// `any` tells whether a digit was seen.
int ScanInt(const char* p, const char* end, bool* any) {
  while (p < end && IsCSpace(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  long long value = 0;
  bool digits = false;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    digits = true;
    if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (*p - '0');
  }
  if (any) *any = digits;
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

bool IsEnd(char c) {
  return c == '\0' || static_cast<unsigned char>(c) == 0xFF;
}

// `pos` clamped to the end of the text: a position beyond the end becomes the end.
int ClampToEnd(const char* text, int pos) {
  for (int i = 0; i < pos; ++i)
    if (IsEnd(text[i])) return i;
  return pos;
}

bool WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = ::write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

namespace {

// Reads the whole file into a buffer of the given type (made from a capacity by `make`),
// leaving a terminator after the content. A regular file is read into a buffer of its size.
template <class Buffer, class Make>
Buffer ReadInto(const char* path, size_t* length, Make&& make) {
  if (length) *length = 0;
  if (!path) return Buffer();
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return Buffer();
  int fd = fileno(f);
  struct stat st;
  size_t capacity = 4096;
  // Room for the content, the terminator and one byte more: the read that finds the end needs
  // space to read into, or a file of exactly its size would be copied into a larger buffer.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    capacity = static_cast<size_t>(st.st_size) + 2;
  Buffer data = make(capacity);
  size_t used = 0;
  while (true) {
    if (used + 1 >= capacity) {
      // The file grew, or it is not a regular file: read on in larger steps.
      size_t bigger = capacity * 2;
      Buffer grown = make(bigger);
      std::memcpy(grown.get(), data.get(), used);
      data = std::move(grown);
      capacity = bigger;
    }
    ssize_t n = ::read(fd, data.get() + used, capacity - 1 - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::fclose(f);  // a directory opens but cannot be read
      return Buffer();
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  std::fclose(f);
  data[used] = '\0';
  if (length) *length = used;
  return data;
}

}  // namespace

std::unique_ptr<char[]> ReadWholeFile(const char* path, size_t* length) {
  return ReadInto<std::unique_ptr<char[]>>(
      path, length, [](size_t n) { return std::unique_ptr<char[]>(new char[n]); });
}

BigBlock ReadWholeFileBlock(const char* path, size_t* length) {
  return ReadInto<BigBlock>(path, length, [](size_t n) { return BigBlock(n); });
}

SafeFileWriter::SafeFileWriter(const char* path) {
  if (!path || !*path) {
    Error = ENOENT;
    return;
  }
  Path = path;
  // The temporary file sits beside the target so that the rename stays on one file system.
  Temp = Path + ".tmpXXXXXX";
  Fd = mkstemp(Temp.data());
  if (Fd < 0) {
    Error = errno;
    return;
  }
  // Keep the mode of the file being replaced; a new file gets what fopen would give it.
  mode_t mode;
  struct stat st;
  if (stat(path, &st) == 0 && S_ISREG(st.st_mode)) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(Fd, mode) != 0) Abandon(errno);
}

SafeFileWriter::~SafeFileWriter() {
  if (Fd >= 0) Abandon(0);
}

void SafeFileWriter::Abandon(int error) {
  if (Fd >= 0) {
    ::close(Fd);
    ::unlink(Temp.c_str());
    Fd = -1;
  }
  if (error) Error = error;
}

bool SafeFileWriter::Write(const char* data, size_t length) {
  if (Fd < 0) return false;
  if (length > 0 && !WriteAll(Fd, data, length)) Abandon(errno);
  return Fd >= 0;
}

bool SafeFileWriter::Commit() {
  if (Fd < 0) {
    errno = Error;
    return false;
  }
  if (fsync(Fd) != 0) {
    Abandon(errno);
    errno = Error;
    return false;
  }
  const int fd = std::exchange(Fd, -1);
  const bool closed = ::close(fd) == 0;
  const int closeError = errno;
  if (!closed || std::rename(Temp.c_str(), Path.c_str()) != 0) {
    Error = closed ? errno : closeError;
    ::unlink(Temp.c_str());
    errno = Error;
    return false;
  }
  return true;
}

bool WriteWholeFile(const char* path, const char* data, size_t length) {
  SafeFileWriter file(path);
  if (data) file.Write(data, length);
  return file.Commit();
}

bool ReadTextFile(std::unique_ptr<char[]>& buffer, const char* path, size_t* length) {
  buffer = ReadWholeFile(path, length);
  return buffer != nullptr;
}

bool WriteTextFile(const char* text, const char* path) {
  return WriteWholeFile(path, text ? text : "", text ? std::strlen(text) : 0);
}

bool FileExists(const char* path) {
  if (!path) return false;
  std::FILE* f = std::fopen(path, "r");
  if (!f) return false;
  std::fclose(f);
  return true;
}

bool ReadOrCreateText(String& text, const char* path, const char* fallback) {
  if (FileExists(path)) {
    std::unique_ptr<char[]> data = ReadWholeFile(path, nullptr);
    text.Assign(data ? data.get() : "");
    return true;
  }
  text.Assign(fallback);
  return WriteTextFile(fallback, path);
}

bool ReadIntFile(int& n, const char* path) {
  n = 0;
  size_t length = 0;
  std::unique_ptr<char[]> data = ReadWholeFile(path, &length);
  if (!data) return false;
  bool any = false;
  int value = ScanInt(data.get(), data.get() + length, &any);
  if (any) n = value;
  return any;
}

bool ReadFloatFile(float& x, const char* path) {
  x = 0.0f;
  std::unique_ptr<char[]> data = ReadWholeFile(path, nullptr);
  if (!data) return false;
  char* end = nullptr;
  float value = std::strtof(data.get(), &end);
  if (end == data.get()) return false;
  x = value;
  return true;
}

bool WriteIntFile(int n, const char* path) {
  char text[32];
  int len = std::snprintf(text, sizeof text, "%d", n);
  return WriteWholeFile(path, text, static_cast<size_t>(len));
}

bool WriteFloatFile(float x, const char* path) {
  int len = std::snprintf(nullptr, 0, "%f", static_cast<double>(x));
  std::string text(static_cast<size_t>(len) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%f", static_cast<double>(x));
  return WriteWholeFile(path, text.data(), static_cast<size_t>(len));
}

bool ReadOrCreateInt(int& n, const char* path, int fallback) {
  if (FileExists(path)) {
    ReadIntFile(n, path);
    return true;
  }
  n = fallback;
  return WriteIntFile(fallback, path);
}

bool ReadOrCreateFloat(float& x, const char* path, float fallback) {
  if (FileExists(path)) {
    ReadFloatFile(x, path);
    return true;
  }
  x = fallback;
  return WriteFloatFile(fallback, path);
}

size_t StripCommentsInPlace(char* text, size_t length) {
  if (!text) return 0;
  size_t read = 0;
  size_t write = 0;
  while (read < length) {
    const void* open = memmem(text + read, length - read, "<<", 2);
    size_t stop = open ? static_cast<size_t>(static_cast<const char*>(open) - text) : length;
    if (stop > read) {
      std::memmove(text + write, text + read, stop - read);
      write += stop - read;
    }
    if (!open) break;
    const void* close = memmem(text + stop + 2, length - stop - 2, ">>", 2);
    if (!close) break;  // an unclosed "<<" removes the rest
    read = static_cast<size_t>(static_cast<const char*>(close) - text) + 2;
  }
  text[write] = '\0';
  return write;
}

void StripComments(std::unique_ptr<char[]>& text, size_t& length) {
  if (!text) {
    length = 0;
    return;
  }
  length = StripCommentsInPlace(text.get(), length);
}

int FindFrom(const char* text, const char* s, int pos) {
  if (!text || !s || pos < 0) return -1;
  int i = ClampToEnd(text, pos);
  for (; !IsEnd(text[i]); ++i) {
    int k = 0;
    while (s[k] && !IsEnd(text[i + k]) && text[i + k] == s[k]) ++k;
    if (!s[k]) return i;
  }
  // Only an empty `s` matches at the end itself; either way the answer is the end.
  return i;
}

int SkipPast(const char* text, const char* s, int pos) {
  int at = FindFrom(text, s, pos);
  if (at < 0) return -1;
  if (IsEnd(text[at])) return at;
  return SkipBlanks(text, at + static_cast<int>(std::strlen(s)));
}

bool IsBlankChar(char c) {
  return c == '\t' || c == '\n' || c == ' ';
}

int SkipBlanks(const char* text, int pos) {
  if (!text || pos < 0) return -1;
  int i = ClampToEnd(text, pos);
  while (IsBlankChar(text[i])) ++i;
  return i;
}

int ParseInt(const char* text, int& n) {
  n = 0;
  if (!text) return 0;
  int count = 0;
  while ((text[count] >= '0' && text[count] <= '9') || text[count] == '-') ++count;
  if (count > 0) n = TextToInt(text);
  return SkipBlanks(text, count);
}

int CopyWord(const char* text, String& out) {
  out.Clear();
  if (!text) return -1;
  int i = 0;
  while (!IsEnd(text[i]) && !IsBlankChar(text[i])) ++i;
  String word;
  word.AppendBytes(text, i);  // assigned even when empty
  out = std::move(word);
  return SkipBlanks(text, i);
}

void SplitPath(String& directory, String& name, const char* path) {
  if (!path) {
    directory.Clear();
    name.Clear();
    return;
  }
  std::string copy(path);  // `path` may be the text of `directory` or `name`
  size_t slash = copy.rfind('/');
  if (slash == std::string::npos) {
    directory.Clear();
    name.Assign(copy.c_str());
    return;
  }
  name.Assign(copy.c_str() + slash + 1);
  copy.resize(slash + 1);
  directory.Assign(copy.c_str());
}

int TextToInt(const char* text) {
  if (!text) return 0;
  return ScanInt(text, text + std::strlen(text), nullptr);
}

float TextToFloat(const char* text) {
  if (!text) return 0.0f;
  return static_cast<float>(std::strtod(text, nullptr));
}

}  // namespace adv
