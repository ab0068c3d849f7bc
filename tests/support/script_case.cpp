/*
 * Runs each case of a table through RunScript in order, with the shared prelude put before its
 * source and, when a data folder is set, every "@" in source and expected output replaced by that
 * folder.
 */
#include "support/script_case.h"

#include <gtest/gtest.h>

namespace {

std::string Expand(const ScriptCaseSetup& shared, const std::string& text) {
  return shared.Data ? shared.Data->In(text) : text;
}

}  // namespace

void RunScriptCases(const ScriptCase* cases, size_t n, const ScriptCaseSetup& shared) {
  for (size_t i = 0; i < n; ++i) {
    const ScriptCase& c = cases[i];
    SCOPED_TRACE(c.Name);
    // A raw string's leading line feed is dropped; an empty source keeps start 0.
    const size_t start = !c.Source.empty() && c.Source.front() == '\n' ? 1 : 0;
    const std::string source = Expand(shared, shared.Prelude + c.Source.substr(start));
    ScriptRun r = RunScript(source, shared.Setup);
    EXPECT_EQ(r.Out, Expand(shared, c.Out));
    EXPECT_EQ(r.Status, c.Status);
    if (!c.Warning.empty()) {
      EXPECT_NE(r.Err.find(c.Warning + "\n"), std::string::npos) << r.Err;
    }
  }
}

void RunScriptCases(std::initializer_list<ScriptCase> cases, const ScriptCaseSetup& shared) {
  RunScriptCases(cases.begin(), cases.size(), shared);
}
