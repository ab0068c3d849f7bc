#include "core/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "core/log.h"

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

SaveStageHook StageHook = nullptr;
bool UnnamedTempFiles = true;

void ReachStage(SaveStage stage) {
  if (StageHook) StageHook(stage);
}

// The folder that holds the file a path names: "." for a bare name.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

constexpr char kTempMark[] = ".advtmp";
constexpr size_t kTempSuffix = 6;  // the XXXXXX of mkstemp

// A fresh suffix for a temporary file's name, from mkstemp's alphabet.
std::string RandomSuffix() {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static unsigned long long state = 0;
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  state += static_cast<unsigned long long>(now.tv_nsec) ^
           (static_cast<unsigned long long>(getpid()) << 32) ^ 0x9E3779B97F4A7C15ull;
  unsigned long long x = state;
  std::string out;
  for (size_t i = 0; i < kTempSuffix; ++i) {
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 29;
    out.push_back(kLetters[x % (sizeof kLetters - 1)]);
  }
  return out;
}

// Removes the temporary files in the folder of `path` that no living writer holds. A writer
// keeps its temporary file locked (flock) from creation to the end, and the lock goes with the
// process, so a file that can be locked was left by a save that never finished. Only names of
// this writer's pattern ("<name>.advtmp" and six letters) are looked at.
void RemoveStaleTempFilesIn(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  constexpr size_t kMark = sizeof kTempMark - 1;
  while (const dirent* entry = readdir(dir)) {
    const std::string entryName = entry->d_name;
    if (entryName.size() <= kMark + kTempSuffix ||
        entryName.compare(entryName.size() - kTempSuffix - kMark, kMark, kTempMark) != 0)
      continue;
    const std::string file = folder + "/" + entryName;
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held, named;
    // The name must still be the file that was locked: a writer may have renamed it meanwhile.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
        lstat(file.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev)
      ::unlink(file.c_str());
    ::close(fd);
  }
  closedir(dir);
}

void RemoveStaleTempFiles(const std::string& path) {
  RemoveStaleTempFilesIn(FolderOf(path));
}

// Makes the rename itself last: a crash right after Commit() must not bring the old file back.
void SyncFolder(const std::string& path) {
  const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);  // some file systems refuse to sync a folder; the file itself is on the disk
  ::close(fd);
}

// An unnamed file in `folder`, or -1 with errno set. EOPNOTSUPP (or EISDIR, EINVAL from kernels
// that predate O_TMPFILE) means the file system cannot make one.
int OpenUnnamed(const std::string& folder) {
  // Naming it later goes through /proc/self/fd.
  static const bool hasProc = ::access("/proc/self/fd", X_OK) == 0;
  if (!UnnamedTempFiles || !hasProc) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

}  // namespace

void SweepTemporaryFiles(const char* folder) {
  if (folder && *folder) RemoveStaleTempFilesIn(folder);
}

void SetSaveStageHook(SaveStageHook hook) {
  StageHook = hook;
}

void AllowUnnamedTempFiles(bool allow) {
  UnnamedTempFiles = allow;
}

int OpenRegularFile(const char* path, LoadResult* result) {
  LoadResult ignored;
  if (!result) result = &ignored;
  *result = LoadResult::Missing;
  if (!path) return -1;
  // Non-blocking, so that opening a pipe with no writer returns at once; it is refused below.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    *result = LoadResult::NotAFile;
    return -1;
  }
  *result = LoadResult::Loaded;
  return fd;
}

std::unique_ptr<char[]> ReadWholeFile(const char* path, size_t* length, FileKind kind,
                                      LoadResult* result) {
  LoadResult ignored;
  if (!result) result = &ignored;
  if (length) *length = 0;
  const int fd = OpenRegularFile(path, result);
  if (fd < 0) {
    if (*result == LoadResult::NotAFile)
      Warn("%s: not a regular file; a %s is read only from one", path, KindName(kind));
    return nullptr;
  }
  const size_t limit = FileSizeLimit(kind);
  auto tooLarge = [&] {
    ::close(fd);
    *result = LoadResult::TooLarge;
    Warn("%s: larger than %zu MiB, the limit for a %s; not read", path, limit >> 20,
         KindName(kind));
    return nullptr;
  };
  // The buffer has the file's size, with room for the terminator and for the read that finds
  // the end. A file whose size is not known in advance (those of /proc say 0) grows as it comes,
  // up to the limit.
  struct stat st;
  size_t capacity = 4096;
  if (fstat(fd, &st) == 0 && st.st_size > 0) {
    if (static_cast<uint64_t>(st.st_size) > limit) return tooLarge();
    capacity = static_cast<size_t>(st.st_size) + 2;
  }
  std::unique_ptr<char[]> data(new char[capacity]);
  size_t used = 0;
  while (true) {
    if (used + 1 >= capacity) {
      if (used > limit) return tooLarge();
      const size_t grown_capacity = std::min(capacity * 2, limit + 2);
      std::unique_ptr<char[]> grown(new char[grown_capacity]);
      std::memcpy(grown.get(), data.get(), used);
      data = std::move(grown);
      capacity = grown_capacity;
    }
    const ssize_t n = ::read(fd, data.get() + used, capacity - 1 - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      *result = LoadResult::Missing;
      return nullptr;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  if (used > limit) return tooLarge();
  ::close(fd);
  data[used] = '\0';
  if (length) *length = used;
  *result = LoadResult::Loaded;
  return data;
}

SafeFileWriter::SafeFileWriter(const char* path) {
  if (!path || !*path) {
    Error = ENOENT;
    return;
  }
  Path = path;
  RemoveStaleTempFiles(Path);
  // The temporary file is made in the target's folder so that the rename stays on one file
  // system.
  Fd = OpenUnnamed(FolderOf(Path));
  if (Fd < 0) {
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      Error = errno;
      return;
    }
    Temp = Path + kTempMark + "XXXXXX";
    Fd = mkostemp(Temp.data(), O_CLOEXEC);
    if (Fd < 0) {
      Error = errno;
      Temp.clear();
      return;
    }
  }
  // Locked for as long as this writer lives: see RemoveStaleTempFiles.
  if (flock(Fd, LOCK_EX) != 0) {
    Abandon(errno);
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
    if (!Temp.empty()) ::unlink(Temp.c_str());
    ::close(Fd);
    Fd = -1;
    Temp.clear();
  }
  if (error) Error = error;
}

bool SafeFileWriter::Write(const char* data, size_t length) {
  if (Fd < 0) return false;
  if (length > 0 && !WriteAll(Fd, data, length)) {
    Abandon(errno);
    return false;
  }
  ReachStage(SaveStage::Written);
  return true;
}

namespace {
FileWrittenHook WrittenHook = nullptr;
}  // namespace

bool SafeFileWriter::Commit() {
  auto fail = [this](int error) {
    Abandon(error);
    errno = Error;
    return false;
  };
  if (Fd < 0) {
    errno = Error;
    return false;
  }
  if (fsync(Fd) != 0) return fail(errno);
  if (Temp.empty()) {
    // The unnamed file gets a name beside the target for the moment before the rename.
    const std::string self = "/proc/self/fd/" + std::to_string(Fd);
    for (int attempt = 0; Temp.empty(); ++attempt) {
      std::string name = Path + kTempMark + RandomSuffix();
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        Temp = std::move(name);
      else if (errno != EEXIST || attempt >= 100)
        return fail(errno);
    }
  }
  ReachStage(SaveStage::Named);
  if (std::rename(Temp.c_str(), Path.c_str()) != 0) return fail(errno);
  Temp.clear();  // it is the target now
  // The data reached the disk with the fsync, so an error of this close changes nothing.
  ::close(std::exchange(Fd, -1));
  SyncFolder(Path);
  if (WrittenHook) WrittenHook(Path.c_str());
  return true;
}

void SetFileWrittenHook(FileWrittenHook hook) {
  WrittenHook = hook;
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
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  ::close(fd);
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

int TextToInt(const char* begin, const char* end) {
  return ScanInt(begin, end, nullptr);
}

float TextToFloat(const char* text) {
  if (!text) return 0.0f;
  return static_cast<float>(std::strtod(text, nullptr));
}

}  // namespace adv
