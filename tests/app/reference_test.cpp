// docs/script-reference.md is generated from the method tables; this keeps the committed file
// in step with them. `make docs` rewrites it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/registry.h"
#include "object/method_table.h"
#include "script/interpreter.h"

using namespace adv;

TEST(ScriptReference, CommittedReferenceMatchesTheTables) {
  RegisterScriptTypes();
  String ref;
  {
    Interpreter interp;
    interp.LoadSource("", 0);  // builds every table
    WriteScriptReference(ref);
  }
  const std::string path = std::string(ADV_SOURCE_DIR) + "/docs/script-reference.md";
  if (std::getenv("ADV_UPDATE_DOCS")) {
    std::ofstream(path, std::ios::binary) << ref.CStr();
    return;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream committed;
  committed << in.rdbuf();
  EXPECT_EQ(committed.str(), std::string(ref.CStr()))
      << "docs/script-reference.md is out of date: run `make docs`";
}
