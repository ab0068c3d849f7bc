// The index cuts lines the way the loader reads them, and counts columns the way editors do.
#include "devtools/lsp_index.h"

#include <gtest/gtest.h>

#include <string>

using namespace adv;

TEST(LspIndex, LinesAreCutAsTheLoaderReadsThem) {
  struct Case {
    const char* Line;
    LineKind Kind;
    const char* Name;
    const char* First;
    const char* Second;
  };
  const Case cases[] = {
      {"  mov a, b", LineKind::kInstruction, "mov", "a", "b"},
      {"mov a,b,c", LineKind::kInstruction, "mov", "a", "c"},  // a third replaces the second
      {"push \"a, b; c\" ; note", LineKind::kInstruction, "push", "\"a, b; c\"", ""},
      {"push \"a \\\" b\",x", LineKind::kInstruction, "push", "\"a \\\" b\"", "x"},
      {"call [$a], [verb]", LineKind::kInstruction, "call", "[$a]", "[verb]"},
      {"ret;", LineKind::kInstruction, "ret;", "", ""},  // the loader refuses this name
      {"again: mov x, 1", LineKind::kLabel, "again", "", ""},
      {"\t; note", LineKind::kComment, "", "", ""},
      {"  \t", LineKind::kBlank, "", "", ""},
      {"push \"open", LineKind::kInstruction, "push", "\"open", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    ScriptIndex index;
    index.Build(std::string(c.Line) + "\n");
    const ScriptLine& line = index.Lines[0];
    EXPECT_EQ(line.Kind, c.Kind);
    EXPECT_EQ(line.Name.Text, c.Name);
    EXPECT_EQ(line.Ops[0].Text, c.First);
    EXPECT_EQ(line.Ops[1].Text, c.Second);
    // Each piece's columns hold exactly its text.
    for (const LspToken* t : {&line.Name, &line.Ops[0], &line.Ops[1]}) {
      if (!t->Present()) continue;
      EXPECT_EQ(std::string(c.Line).substr(static_cast<size_t>(t->Start),
                                           static_cast<size_t>(t->End - t->Start)),
                t->Text);
    }
  }
}

TEST(LspIndex, LabelsBelongToTheirMethodAndBlocksEndWhereTheyEnd) {
  ScriptIndex index;
  index.Build(
      "class a\nmethod one\n  jmp x\nx:\nend method\nmethod two\n  jmp x\nx:\nend method\nend "
      "class\n");
  // Both jumps name "x"; each finds the label of its own method.
  std::vector<int> found;
  for (const NameUse& use : index.Uses)
    if (use.Kind == UseKind::kLabel)
      for (const Definition* d : index.Resolve(use)) found.push_back(d->At.Line);
  EXPECT_EQ(found, (std::vector<int>{3, 7}));
  const Definition* cls = index.FindType("a");
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->EndLine, 9);
}

TEST(LspIndex, ColumnsCountUtf16UnitsForEditorsAndBytesInside) {
  // "é" is 2 bytes and 1 unit, "€" 3 bytes and 1 unit, "😀" 4 bytes and 2 units.
  const std::string line = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";
  const struct {
    int Byte;
    int Unit;
  } cases[] = {{0, 0}, {1, 1}, {3, 2}, {6, 3}, {10, 5}, {11, 6}};
  for (const auto& c : cases) {
    EXPECT_EQ(Utf16Column(line, c.Byte), c.Unit) << c.Byte;
    EXPECT_EQ(ByteColumn(line, c.Unit), c.Byte) << c.Unit;
  }
  EXPECT_EQ(ByteColumn(line, 99), static_cast<int>(line.size()));  // past the end: the end
}
