// A fresh folder under the system's temporary directory, removed with its contents when the
// object goes, and whole-file reading and writing for tests.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out << data;
}

class TempDir {
 public:
  TempDir() : Owner(getpid()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "advtest-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    Path = made ? made : std::filesystem::temp_directory_path().string();
    Made = made != nullptr;
  }
  // Only the process that made the folder removes it: a forked child that exits must not take
  // the folder from under its parent.
  ~TempDir() {
    if (!Made || getpid() != Owner) return;
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Dir() const { return Path; }
  std::string File(const std::string& name) const { return Path + "/" + name; }
  // Writes `name` (a path inside the folder), making the folders it lies in.
  void Write(const std::string& name, const std::string& text) const {
    const std::filesystem::path path = std::filesystem::path(Path) / name;
    std::filesystem::create_directories(path.parent_path());
    WriteFile(path.string(), text);
  }
  std::string Read(const std::string& name) const { return ReadFile(File(name)); }
  // `text` with every "@" replaced by the folder: scripts and expected outputs name files in it
  // as "@/name".
  std::string In(const std::string& text) const {
    std::string out;
    for (char c : text) out += c == '@' ? Path : std::string(1, c);
    return out;
  }

 private:
  std::string Path;
  pid_t Owner;
  bool Made = false;
};
