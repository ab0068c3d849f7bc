// Helpers of the walk tests: a scratch folder and the engine messages written by a call.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/warning_capture.h"

namespace walktest {

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "advwalk-XXXXXX").string();
    Path = mkdtemp(pattern.data());
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
  std::string File(const std::string& name) const { return Path + "/" + name; }
  const std::string& Dir() const { return Path; }

 private:
  std::string Path;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out << data;
}

// The warnings `fn` writes (standard error); it writes nothing on standard output, which
// belongs to the script.
template <class Fn>
std::string MessagesOf(Fn fn) {
  ::testing::internal::CaptureStdout();
  CaptureWarnings();
  fn();
  fflush(stdout);
  std::string warnings = CapturedWarnings();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  return warnings;
}

}  // namespace walktest
