// The text file functions and the safe save.
#include "core/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/warning_capture.h"

using namespace adv;

namespace {

int CountEntries(const std::string& folder) {
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    (void)e;
    ++entries;
  }
  return entries;
}

TEST(FileIo, WholeFilesRoundTrip) {
  TempDir dir;
  std::string path = dir.File("bytes.bin");
  std::string data("a\0b\xff\r\n", 6);
  ASSERT_TRUE(WriteWholeFile(path.c_str(), data.data(), data.size()));
  size_t length = 99;
  std::unique_ptr<char[]> back = ReadWholeFile(path.c_str(), &length);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(back.get(), length), data);
  EXPECT_EQ(back[length], '\0');
  // Missing file or folder: null and length 0.
  length = 99;
  EXPECT_EQ(ReadWholeFile(dir.File("missing").c_str(), &length), nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(ReadWholeFile(dir.Dir().c_str(), &length), nullptr);
  EXPECT_EQ(ReadWholeFile(nullptr, nullptr), nullptr);
  // Empty file: an empty, terminated buffer.
  ASSERT_TRUE(WriteWholeFile(path.c_str(), "", 0));
  back = ReadWholeFile(path.c_str(), &length);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_STREQ(back.get(), "");

  std::unique_ptr<char[]> buffer(new char[4]{'o', 'l', 'd', 0});
  ASSERT_TRUE(WriteTextFile("text", path.c_str()));
  EXPECT_TRUE(ReadTextFile(buffer, path.c_str()));
  EXPECT_STREQ(buffer.get(), "text");
  EXPECT_FALSE(ReadTextFile(buffer, dir.File("missing").c_str()));
  EXPECT_EQ(buffer, nullptr);
  ASSERT_TRUE(WriteTextFile(nullptr, path.c_str()));  // null writes an empty file
  EXPECT_EQ(ReadFile(path), "");
}

TEST(FileIo, SavesReplaceAtomicallyAndReportFailure) {
  TempDir dir;
  std::string path = dir.File("keep.txt");
  WriteFile(path, "old");
  chmod(path.c_str(), 0640);
  std::string folder = dir.File("folder");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  EXPECT_FALSE(WriteWholeFile(folder.c_str(), "x", 1));
  EXPECT_FALSE(WriteTextFile("x", dir.File("no/such/file").c_str()));
  EXPECT_FALSE(WriteIntFile(1, folder.c_str()));
  EXPECT_FALSE(WriteFloatFile(1.0f, folder.c_str()));
  EXPECT_FALSE(WriteWholeFile(nullptr, "x", 1));
  EXPECT_EQ(ReadFile(path), "old");
  ASSERT_TRUE(WriteTextFile("new", path.c_str()));
  EXPECT_EQ(ReadFile(path), "new");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);    // the replaced file keeps its mode
  EXPECT_EQ(CountEntries(dir.Dir()), 2);  // no temporary file left behind
}

// A file written in pieces appears whole at Commit; a writer given up on leaves the old file.
TEST(FileIo, PieceWriterCommitsOrLeavesTheOldFile) {
  TempDir dir;
  const std::string path = dir.File("table.txt");
  WriteFile(path, "old");
  {
    SafeFileWriter file(path.c_str());
    ASSERT_TRUE(file.Ok());
    EXPECT_TRUE(file.Write("ab", 2));
    EXPECT_TRUE(file.Write("", 0));
    EXPECT_EQ(ReadFile(path), "old");  // nothing shows before Commit
  }
  EXPECT_EQ(ReadFile(path), "old");
  SafeFileWriter file(path.c_str());
  EXPECT_TRUE(file.Write("ab", 2) && file.Write("cd", 2));
  EXPECT_TRUE(file.Commit());
  EXPECT_EQ(ReadFile(path), "abcd");
  SafeFileWriter nowhere(dir.File("no/such/file").c_str());
  EXPECT_FALSE(nowhere.Ok());
  EXPECT_FALSE(nowhere.Write("x", 1));
  EXPECT_FALSE(nowhere.Commit());
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(CountEntries(dir.Dir()), 1);  // no temporary file left behind
}

// The child process of a save that is killed: it reports through the pipe when its save
// reaches the stage, and waits there for the kill.
int StopPipe = -1;
SaveStage StopAt = SaveStage::Written;
void StopAtStage(SaveStage stage) {
  if (stage != StopAt) return;
  const char ready = 1;
  if (write(StopPipe, &ready, 1) != 1) _exit(3);
  for (;;) pause();
}

// Saves "new content" over `path` in a child process that is killed with SIGKILL at `stage`
// (the first time it is reached: a Written stage comes after the first of two pieces).
void KillSaveAt(const std::string& path, SaveStage stage, bool unnamed) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::fflush(stdout);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    StopPipe = fds[1];
    StopAt = stage;
    AllowUnnamedTempFiles(unnamed);
    SetSaveStageHook(&StopAtStage);
    SafeFileWriter file(path.c_str());
    file.Write("new ", 4);
    file.Write("content", 7);
    file.Commit();
    _exit(2);  // the save never reached the stage
  }
  close(fds[1]);
  char ready = 0;
  const bool reached = read(fds[0], &ready, 1) == 1;
  close(fds[0]);
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(reached);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

bool FolderTakesUnnamedFiles(const std::string& folder) {
  const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// A save killed at any point keeps the old file whole; a temporary file it leaves (only when
// it had a name) goes with the next save of the same file.
TEST(SafeSave, KilledSavesKeepTheOldFileAndLeaveNoTemporaryFile) {
  TempDir probe;
  const bool unnamedWorks = FolderTakesUnnamedFiles(probe.Dir());
  struct Case {
    const char* Name;
    bool Unnamed;
    SaveStage Stage;
    int LeftUntilNextSave;
  };
  const Case cases[] = {
      {"unnamed temporary file, killed while writing", true, SaveStage::Written,
       unnamedWorks ? 0 : 1},
      {"unnamed temporary file, killed once named", true, SaveStage::Named, 1},
      {"named temporary file, killed while writing", false, SaveStage::Written, 1},
      {"named temporary file, killed once named", false, SaveStage::Named, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    const std::string path = dir.File("save.txt");
    WriteFile(path, "old");
    KillSaveAt(path, c.Stage, c.Unnamed);
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(CountEntries(dir.Dir()), 1 + c.LeftUntilNextSave);
    AllowUnnamedTempFiles(c.Unnamed);
    EXPECT_TRUE(WriteTextFile("next", path.c_str()));
    AllowUnnamedTempFiles(true);
    EXPECT_EQ(ReadFile(path), "next");
    EXPECT_EQ(CountEntries(dir.Dir()), 1);
  }
}

// Only what a dead save left is removed: the temporary file of a writer that is still at work
// stays, and so do files of other targets.
TEST(SafeSave, ALivingWriterKeepsItsTemporaryFile) {
  TempDir dir;
  const std::string path = dir.File("save.txt");
  WriteFile(dir.File("other.txt.tmpAbC123"), "x");
  WriteFile(dir.File("save.txt.tmp12345"), "x");
  AllowUnnamedTempFiles(false);
  SafeFileWriter first(path.c_str());
  ASSERT_TRUE(first.Write("first", 5));
  EXPECT_TRUE(WriteTextFile("second", path.c_str()));
  EXPECT_EQ(ReadFile(path), "second");
  EXPECT_TRUE(first.Commit());
  AllowUnnamedTempFiles(true);
  EXPECT_EQ(ReadFile(path), "first");
  EXPECT_EQ(CountEntries(dir.Dir()), 3);
}

TEST(FileIo, NumberFiles) {
  TempDir dir;
  std::string path = dir.File("n.txt");
  int n = -1;
  EXPECT_FALSE(ReadIntFile(n, path.c_str()));
  EXPECT_EQ(n, 0);
  ASSERT_TRUE(WriteIntFile(-42, path.c_str()));
  EXPECT_EQ(ReadFile(path), "-42");
  EXPECT_TRUE(ReadIntFile(n, path.c_str()));
  EXPECT_EQ(n, -42);
  float x = -1.0f;
  ASSERT_TRUE(WriteFloatFile(2.5f, path.c_str()));
  EXPECT_EQ(ReadFile(path), "2.500000");
  EXPECT_TRUE(ReadFloatFile(x, path.c_str()));
  EXPECT_EQ(x, 2.5f);
  EXPECT_FALSE(ReadFloatFile(x, dir.File("missing").c_str()));
  EXPECT_EQ(x, 0.0f);

  struct Case {
    std::string text;
    int n;
  };
  const std::vector<Case> cases = {
      {"  17\n", 17}, {"abc", 0},  {"", 0}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
      {"+5x", 5},     {"\xff", 0},
  };
  for (const Case& c : cases) {
    WriteFile(path, c.text);
    ReadIntFile(n, path.c_str());
    EXPECT_EQ(n, c.n) << c.text;
  }

  std::string created = dir.File("created.txt");
  n = 0;
  ASSERT_TRUE(ReadOrCreateInt(n, created.c_str(), 5));
  EXPECT_EQ(n, 5);
  EXPECT_EQ(ReadFile(created), "5");
  WriteFile(created, "8");
  ASSERT_TRUE(ReadOrCreateInt(n, created.c_str(), 5));
  EXPECT_EQ(n, 8);
  std::string createdF = dir.File("createdf.txt");
  ASSERT_TRUE(ReadOrCreateFloat(x, createdF.c_str(), 0.5f));
  EXPECT_EQ(x, 0.5f);
  EXPECT_EQ(ReadFile(createdF), "0.500000");
  EXPECT_FALSE(ReadOrCreateInt(n, dir.File("no/such/n").c_str(), 3));
  EXPECT_EQ(n, 3);
}

TEST(FileIo, TextFilesExistAndCreate) {
  TempDir dir;
  std::string path = dir.File("t.txt");
  EXPECT_FALSE(FileExists(path.c_str()));
  EXPECT_FALSE(FileExists(nullptr));
  String s;
  ASSERT_TRUE(ReadOrCreateText(s, path.c_str(), "default text"));
  EXPECT_STREQ(s.CStr(), "default text");
  EXPECT_TRUE(FileExists(path.c_str()));
  EXPECT_EQ(ReadFile(path), "default text");
  WriteFile(path, "changed\n");
  ASSERT_TRUE(ReadOrCreateText(s, path.c_str(), "default text"));
  EXPECT_STREQ(s.CStr(), "changed\n");
}

TEST(FileIo, StripComments) {
  struct Case {
    std::string text;
    std::string stripped;
  };
  const std::vector<Case> cases = {
      {"a<<x>>b", "ab"},
      {"<<x>>", ""},
      {"a<<x", "a"},
      {"a<<x>", "a"},
      {"a>>b", "a>>b"},
      {"<<>>>", ">"},
      {"<<<a>>>", ">"},
      {"x<<1>>y<<2>>z", "xyz"},
      {"<a><<c>></a>", "<a></a>"},
      {"", ""},
      {"<", "<"},
      {"<<", ""},
      {std::string("a\0<<b>>c", 8), std::string("a\0c", 3)},
  };
  for (const Case& c : cases) {
    std::unique_ptr<char[]> buffer(new char[c.text.size() + 1]);
    std::memcpy(buffer.get(), c.text.data(), c.text.size());
    buffer[c.text.size()] = '\0';
    size_t length = c.text.size();
    StripComments(buffer, length);
    EXPECT_EQ(std::string(buffer.get(), length), c.stripped) << c.text;
    EXPECT_EQ(buffer[length], '\0');
  }
  std::unique_ptr<char[]> none;
  size_t length = 5;
  StripComments(none, length);
  EXPECT_EQ(length, 0u);
}

TEST(FileIo, Scanning) {
  struct FindCase {
    const char* text;
    const char* s;
    int pos;
    int found;
    int skipped;  // SkipPast
  };
  const std::vector<FindCase> finds = {
      {"key = value", "=", 0, 4, 6},
      {"key = value", "x", 0, 11, 11},
      {"abcabc", "bc", 2, 4, 6},
      {"ab\xff"
       "cd",
       "cd", 0, 2, 2},         // 0xFF is an end
      {"abc", "c", 10, 3, 3},  // a position beyond the end is the end
      {"abc", "", 1, 1, 1},
      {"abc", "c", -1, -1, -1},
      {"", "a", 0, 0, 0},
  };
  for (const FindCase& c : finds) {
    EXPECT_EQ(FindFrom(c.text, c.s, c.pos), c.found) << c.text << " " << c.s;
    EXPECT_EQ(SkipPast(c.text, c.s, c.pos), c.skipped) << c.text << " " << c.s;
  }
  EXPECT_EQ(FindFrom(nullptr, "a", 0), -1);
  EXPECT_EQ(FindFrom("a", nullptr, 0), -1);

  EXPECT_TRUE(IsBlankChar(' '));
  EXPECT_TRUE(IsBlankChar('\t'));
  EXPECT_TRUE(IsBlankChar('\n'));
  EXPECT_FALSE(IsBlankChar('\r'));
  EXPECT_EQ(SkipBlanks("  \t\nx", 0), 4);
  EXPECT_EQ(SkipBlanks("   ", 1), 3);
  EXPECT_EQ(SkipBlanks("a  ", 50), 3);
  EXPECT_EQ(SkipBlanks(nullptr, 0), -1);

  struct IntCase {
    const char* text;
    int n;
    int next;
  };
  const std::vector<IntCase> ints = {
      {"-12 apples", -12, 4},
      {"apples", 0, 0},
      {"42", 42, 2},
      {"7\t\n 8", 7, 4},
      {"--5 x", 0, 4},
      {"99999999999 z", INT_MAX, 12},
      {"", 0, 0},
  };
  for (const IntCase& c : ints) {
    int n = -1;
    EXPECT_EQ(ParseInt(c.text, n), c.next) << c.text;
    EXPECT_EQ(n, c.n) << c.text;
  }
  int n = -1;
  EXPECT_EQ(ParseInt(nullptr, n), 0);
  EXPECT_EQ(n, 0);

  String word;
  EXPECT_EQ(CopyWord("walk.pyz  10 20", word), 10);
  EXPECT_STREQ(word.CStr(), "walk.pyz");
  EXPECT_EQ(CopyWord("", word), 0);
  EXPECT_STREQ(word.CStr(), "");
  std::string longWord(10000, 'w');  // no fixed buffer
  EXPECT_EQ(CopyWord(longWord.c_str(), word), 10000);
  EXPECT_EQ(word.Length(), 10000);
  EXPECT_EQ(CopyWord(nullptr, word), -1);
  EXPECT_EQ(word.CStr(), nullptr);
}

TEST(FileIo, SplitPath) {
  struct Case {
    const char* path;
    const char* directory;  // null: unset
    const char* name;
  };
  const std::vector<Case> cases = {
      {"anims/walk.pyz", "anims/", "walk.pyz"},
      {"walk.pyz", nullptr, "walk.pyz"},
      {"a/b/c", "a/b/", "c"},
      {"dir/", "dir/", ""},
      {"/", "/", ""},
      {"", nullptr, ""},
  };
  for (const Case& c : cases) {
    String directory("previous");
    String name;
    SplitPath(directory, name, c.path);
    if (c.directory)
      EXPECT_STREQ(directory.CStr(), c.directory) << c.path;
    else
      EXPECT_EQ(directory.CStr(), nullptr) << c.path;
    EXPECT_STREQ(name.CStr(), c.name) << c.path;
  }
  String self("x/y.txt");
  String dir;
  SplitPath(dir, self, self.CStr());  // the path may be one of the outputs
  EXPECT_STREQ(dir.CStr(), "x/");
  EXPECT_STREQ(self.CStr(), "y.txt");
}

TEST(FileIo, NumberConversion) {
  EXPECT_EQ(TextToInt(" -7x"), -7);
  EXPECT_EQ(TextToInt(nullptr), 0);
  EXPECT_EQ(TextToInt("4294967296"), INT_MAX);
  EXPECT_EQ(TextToFloat("2.5"), 2.5f);
  EXPECT_EQ(TextToFloat(nullptr), 0.0f);
}

}  // namespace

// Nothing without an end is read: a device, a pipe with no writer (which would block an open
// for reading) and a folder are refused at once; so is a file past the limit of its kind,
// however it got there (stated size, or growing while read). Each gives one warning.
TEST(FileIo, ReadersRefuseEndlessAndOversizedFiles) {
  TempDir dir;
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = dir.File("big.pyz");
  {
    // Sparse: one byte past the limit costs no disk.
    const int fd = open(big.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(FileSizeLimit(FileKind::Text)) + 1), 0);
    close(fd);
  }
  WriteFile(dir.File("small.ruq"), "1234");
  struct Case {
    std::string Path;
    FileKind Kind;
    LoadResult Expected;
    const char* Warning;  // part of the one warning line; null: no warning
  };
  const Case cases[] = {
      {"/dev/zero", FileKind::Text, LoadResult::NotAFile, "/dev/zero: not a regular file"},
      {fifo, FileKind::Picture, LoadResult::NotAFile, "pipe: not a regular file; a picture"},
      {dir.Dir(), FileKind::Text, LoadResult::NotAFile, "not a regular file"},
      {big, FileKind::Text, LoadResult::TooLarge, "larger than 64 MiB, the limit for a text file"},
      {dir.File("missing"), FileKind::Text, LoadResult::Missing, nullptr},
      {dir.File("small.ruq"), FileKind::FramePack, LoadResult::Loaded, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    CaptureWarnings();
    size_t length = 99;
    LoadResult result = LoadResult::Damaged;
    std::unique_ptr<char[]> data = ReadWholeFile(c.Path.c_str(), &length, c.Kind, &result);
    const std::string warnings = CapturedWarnings();
    EXPECT_EQ(result, c.Expected);
    EXPECT_EQ(data != nullptr, c.Expected == LoadResult::Loaded);
    EXPECT_EQ(length, c.Expected == LoadResult::Loaded ? 4u : 0u);
    if (c.Warning) {
      EXPECT_NE(warnings.find(c.Warning), std::string::npos) << warnings;
      EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1) << warnings;
    } else {
      EXPECT_EQ(warnings, "");
    }
  }
  // The loaders built on it: a number file and a text with a fallback do not block on a pipe.
  int n = 7;
  EXPECT_FALSE(ReadIntFile(n, fifo.c_str()));
  EXPECT_EQ(n, 0);
  String text;
  EXPECT_TRUE(ReadOrCreateText(text, "/dev/zero", "fallback"));
  EXPECT_STREQ(text.CStr(), "");
}

// A file whose size is not known in advance (those of /proc say 0) is read as it grows.
TEST(FileIo, AFileOfUnknownSizeIsReadWhole) {
  size_t length = 0;
  LoadResult result = LoadResult::Damaged;
  std::unique_ptr<char[]> status =
      ReadWholeFile("/proc/self/status", &length, FileKind::Text, &result);
  ASSERT_EQ(result, LoadResult::Loaded);  // a small one is read whole, though its size says 0
  EXPECT_GT(length, 0u);
  EXPECT_NE(std::string(status.get()).find("Name:"), std::string::npos);
}

// A writer sweeps what dead writers left anywhere in its folder, not only beside its target.
TEST(SafeSave, AWriterSweepsItsFolder) {
  TempDir dir;
  const std::string left = dir.File("other.txt.advtmpAbC123");
  WriteFile(left, "half");
  WriteFile(dir.File("keep.tmpAbC123"), "not ours");
  EXPECT_TRUE(WriteTextFile("x", dir.File("save.txt").c_str()));
  EXPECT_FALSE(std::filesystem::exists(left));
  EXPECT_EQ(CountEntries(dir.Dir()), 2);
  WriteFile(left, "half");
  SweepTemporaryFiles(dir.Dir().c_str());
  EXPECT_FALSE(std::filesystem::exists(left));
}
