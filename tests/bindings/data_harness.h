// Runs small scripts that use the "vector" and "db" objects and returns what they wrote.
#pragma once

#include <string>

struct DataRun {
  std::string Out;       // everything written to standard output
  bool Stopped = false;  // the script ended with a fatal script error
};

// `source` may name files in a fresh folder as "@/name"; the folder is the same for the whole
// test program and DataDir() returns it.
DataRun RunDataScript(const std::string& source);
// Runs the script with nothing captured and no fatal hook: for death tests.
void RunDataScriptRaw(const std::string& source);
const std::string& DataDir();
std::string ReadDataFile(const std::string& name);
void WriteDataFile(const std::string& name, const std::string& content);
