// The three table formats of the "db" object, read and written over plain memory.
#include "bindings/db_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/warning_capture.h"

using namespace adv;

namespace {

using Rows = DbRows;

// Separator is what DbReadSeparated should return: the byte quoted on the first line, or -1 when
// no separator could be read from it.
struct SepCase {
  const char* Name;
  std::string In;
  int Separator;
  Rows Want;
};

TEST(DbSeparatedFormat, Reads) {
  // Ten thousand bytes in one cell, so a line of that length must come back whole.
  const std::string longCell(10000, 'x');
  const SepCase cases[] = {
      {"plain", "\";\"\na;b;c\n\nx", ';', {{"a", "b", "c"}, {}, {"x"}}},
      {"final line feed adds no row", "\";\"\na;\n", ';', {{"a"}}},
      {"empty cells inside a row", "\";\"\na;;b;", ';', {{"a", "", "b"}}},
      {"empty last cell is kept", "\";\"\na;;", ';', {{"a", ""}}},
      {"crlf", "\";\"\r\na;b\r\nc;\r\n", ';', {{"a", "b"}, {"c"}}},
      {"carriage return cuts the cell", "\";\"\nab\rcd;ef", ';', {{"ab", "ef"}}},
      {"long header line stays out of the rows", "\";\" and a long remark\nr;", ';', {{"r"}}},
      {"line longer than any buffer", "\",\"\n" + longCell + ",y", ',', {{longCell, "y"}}},
      {"high bytes", "\"\xe9\"\na\xe9\xff\xe9", 0xe9, {{"a", "\xff"}}},
      {"zero byte ends the line", std::string("\";\"\na;b\0c;d\ne;", 14), ';', {{"a", "b"}, {"e"}}},
      {"header without separator", "\"\na;b c", -1, {{"a;b", "c"}}},
      {"empty file", "", -1, {}},
  };
  // The third argument is the separator used when the first line names none: "header without
  // separator" splits "a;b c" at the blank. The first line is left out of the rows in either case.
  for (const SepCase& c : cases) {
    Rows t;
    // In "high bytes" the expected 0xe9 is positive, so the separator byte is returned as an
    // unsigned value. A cell ends at each separator; text after the last separator forms a cell
    // only if it is not empty. That is why "a;" gives {"a"} but "a;;" gives {"a", ""}.
    EXPECT_EQ(DbReadSeparated(c.In, t, ' '), c.Separator) << c.Name;
    EXPECT_EQ(t, c.Want) << c.Name;
  }
}

// The writer puts the quoted separator on the first line, then a separator after every cell, and
// joins rows with line feeds.
TEST(DbSeparatedFormat, WritesAndReadsBack) {
  std::string out;
  // An empty table still gets its header line, so the file records the separator.
  DbWriteSeparated({}, ';', out);
  EXPECT_EQ(out, "\";\"");

  const Rows t{{"a", "", "b", ""}, {}, {"\xc3\xa9t\xc3\xa9"}, {"", "x"}};
  out.clear();
  // Rows of 0 means the writer expects every row to read back unchanged.
  EXPECT_EQ(DbWriteSeparated(t, ';', out).Rows, 0);
  // Each cell, the empty ones too, is followed by ';', so {"", "x"} becomes ";x;" and an empty row
  // becomes an empty line.
  EXPECT_EQ(out, "\";\"\na;;b;;\n\n\xc3\xa9t\xc3\xa9;\n;x;");
  Rows back;
  EXPECT_EQ(DbReadSeparated(out, back, ' '), ';');
  EXPECT_EQ(back, t);
}

// The last line feed of a file ends its last line, so an empty last row gets a line feed of
// its own; every other file is written unchanged.
TEST(DbSeparatedFormat, EmptyRowsSurviveWhereverTheyAre) {
  // Each File is the exact text the writer must produce for Table, and reading it must give Table
  // back.
  struct Case {
    Rows Table;
    std::string File;
  };
  // {{"a"}, {""}} ends in ";" rather than a blank line, because a single empty cell still writes
  // its separator; that keeps it apart from a row without cells.
  const Case cases[] = {
      {{{"a"}, {}}, "\";\"\na;\n\n"},  {{{}}, "\";\"\n\n"},
      {{{}, {}, {}}, "\";\"\n\n\n\n"}, {{{}, {"a"}, {}, {"b"}}, "\";\"\n\na;\n\nb;"},
      {{{"a"}, {""}}, "\";\"\na;\n;"},
  };
  for (const Case& c : cases) {
    std::string out;
    DbWriteSeparated(c.Table, ';', out);
    EXPECT_EQ(out, c.File);
    Rows back;
    DbReadSeparated(out, back, ' ');
    EXPECT_EQ(back, c.Table) << out;
  }
}

// Want is the full table the reader should build from In.
struct TextCase {
  const char* Name;
  std::string In;
  Rows Want;
};

// Cells are split at blanks and tabs, and a line starting with '#' is a comment. A line holding
// only blanks is skipped. Several cases are sized so that a cell, a zero byte or a hash falls at
// offset 64, the place the case names call a block start. For example, 63 'a' and a line feed put
// the '#' of "#x" at offset 64.
TEST(DbScriptFormat, Reads) {
  const TextCase cases[] = {
      {"leading blanks give an empty first cell", "  a b", {{"", "a", "b"}}},
      {"skipped lines", "# note\n\n \t \n\r\nx\ty  z \r\n", {{"x", "y", "z"}}},
      {"hash only counts at the start", "a#b\n #c", {{"a#b"}, {"", "#c"}}},
      {"crlf", "a b\r\nc\r\n", {{"a", "b"}, {"c"}}},
      {"commas are plain", "a,b c", {{"a,b", "c"}}},
      {"zero byte ends the line", std::string("a b\0c\nd", 7), {{"a", "b"}, {"d"}}},
      {"comment line across blocks", "#" + std::string(70, 'c') + "\nd e", {{"d", "e"}}},
      {"zero byte drops a run ending at a block start",
       std::string("a\0", 2) + std::string(62, 'b') + " c\nd",
       {{"a"}, {"d"}}},
      {"hash first on a line at a block start",
       std::string(63, 'a') + "\n#x\ny",
       {{std::string(63, 'a')}, {"y"}}},
      {"cell ending the input with a block", std::string(64, 'x'), {{std::string(64, 'x')}}},
      {"leading blanks across blocks", std::string(70, ' ') + "a", {{"", "a"}}},
  };
  // Any table content from before the read is not looked at, since each case starts with an empty
  // table.
  for (const TextCase& c : cases) {
    Rows t;
    DbReadScript(c.In, t);
    EXPECT_EQ(t, c.Want) << c.Name;
  }
}

TEST(DbScriptFormat, WritesAndReadsBack) {
  const Rows t{{"", "a"}, {"b", "c"}};
  std::string out;
  EXPECT_EQ(DbWriteScript(t, out).Rows, 0);
  // Every cell is followed by one blank, so the empty first cell becomes the leading blank that
  // the reader turns back into an empty first cell.
  EXPECT_EQ(out, " a \nb c ");
  Rows back;
  DbReadScript(out, back);
  EXPECT_EQ(back, t);
}

// Blank lines are skipped on reading, so the format cannot hold a row without a non-empty
// cell: such rows are written as blank lines, as stored files have them, and do not come back;
// the writer says which rows will not.
TEST(DbScriptFormat, RowsWithoutTextAreNotKeptAndTold) {
  std::string out;
  const DbLoss loss = DbWriteScript({{"a"}, {}, {"", ""}, {"b", ""}}, out);
  // {} writes an empty line and {"", ""} writes two blanks. Both are skipped on reading. {"b", ""}
  // loses its empty last cell, because runs of blanks collapse.
  EXPECT_EQ(out, "a \n\n  \nb  ");
  Rows back;
  DbReadScript(out, back);
  EXPECT_EQ(back, (Rows{{"a"}, {"b"}}));
  // Rows 1, 2 and 3 of the four are lost; FirstRow is the index of the first of them, and Why
  // gives the reason for that first row.
  EXPECT_EQ(loss.Rows, 3);
  EXPECT_EQ(loss.FirstRow, 1);
  EXPECT_STREQ(loss.Why, "a row without text is skipped on reading");
}

// Every row the writer calls lost reads back changed, and every other row reads back as it was.
TEST(DbTableFormats, WritersTellExactlyTheRowsThatWillNotReadBack) {
  // ScriptLoses and SeparatedLoses say whether each writer must count the middle row as lost.
  struct Case {
    const char* What;
    DbRow Row;  // one row, between two plain ones
    bool ScriptLoses, SeparatedLoses;
  };
  // The script format loses rows with an empty cell anywhere but first, or a blank or tab inside a
  // cell. It also loses a first cell that starts with '#'. The separated format loses only line
  // feeds, carriage returns, zero bytes and the separator itself inside a cell. Both lose line
  // feeds, carriage returns and zero bytes.
  const Case cases[] = {
      {"plain cells", {"a", "b"}, false, false},
      {"an empty first cell", {"", "a"}, false, false},
      {"no cells", {}, true, false},
      {"one empty cell", {""}, true, false},
      {"an empty cell inside", {"a", "", "b"}, true, false},
      {"an empty last cell", {"a", ""}, true, false},
      {"two empty first cells", {"", "", "a"}, true, false},
      {"a blank inside a cell", {"a b"}, true, false},
      {"a tab inside a cell", {"x", "a\tb"}, true, false},
      {"a line feed inside a cell", {"a\nb"}, true, true},
      {"a carriage return inside a cell", {"a\rb"}, true, true},
      {"a zero byte inside a cell", {std::string("a\0b", 3)}, true, true},
      {"a first cell that starts a comment", {"#a", "b"}, true, false},
      {"a later cell with a hash", {"a", "#b"}, false, false},
      {"the separator inside a cell", {"a;b"}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // The plain rows on each side make the lost row index 1, and they show that a bad row does not
    // spill into its neighbours.
    const Rows table{{"x"}, c.Row, {"y"}};
    std::string script, separated;
    const DbLoss scriptLoss = DbWriteScript(table, script);
    const DbLoss separatedLoss = DbWriteSeparated(table, ';', separated);
    Rows back;
    DbReadScript(script, back);
    EXPECT_EQ(scriptLoss.Rows, c.ScriptLoses ? 1 : 0);
    // The whole table is compared, so a change to either plain row counts as a loss as well.
    EXPECT_EQ(back != table, c.ScriptLoses);
    DbReadSeparated(separated, back, ' ');
    EXPECT_EQ(separatedLoss.Rows, c.SeparatedLoses ? 1 : 0);
    EXPECT_EQ(back != table, c.SeparatedLoses);
    // With no lost row FirstRow is -1.
    EXPECT_EQ(scriptLoss.FirstRow, c.ScriptLoses ? 1 : -1);
  }
}

// CaptureWarnings collects the warnings that CapturedWarnings later returns as one string.
TEST(DbTableFormats, ALossIsOneWarningNamingTheTableTheFileAndTheFirstRow) {
  CaptureWarnings();
  // A DbLoss with no lost rows must produce no warning at all; the expected text has only two
  // lines.
  ReportDbLoss(DbLoss{}, "t", "t.txt", "savescript");
  std::string out;
  ReportDbLoss(DbWriteScript({{"a"}, {}}, out), "t", "t.txt", "savescript");
  // Rows 1 ({}) and 2 (a blank inside "c d") are lost, so the plural form names two rows and gives
  // the reason for row 1.
  ReportDbLoss(DbWriteScript({{"a"}, {}, {"b", "c d"}}, out), "t", "u.txt", "savescript");
  EXPECT_EQ(CapturedWarnings(),
            "db t: savescript t.txt: row 1 will not read back as it is: a row without text is "
            "skipped on reading\n"
            "db t: savescript u.txt: 2 rows will not read back as they are; the first, row 1: a "
            "row without text is skipped on reading\n");
}

// Cells are split at blanks, commas, semicolons, tabs and carriage returns, and '(' and ')' are
// cells of their own. A '#' outside a literal starts a comment that runs to the end of the line. A
// literal keeps its opening quote and drops the closing one. Braces join the lines inside them
// into one row, and text after a closing brace on its line is dropped.
TEST(DbBehaviourFormat, Reads) {
  const TextCase cases[] = {
      {"call with a literal", "walk ( \"a b\" , 3 )", {{"walk", "(", "\"a b", "3", ")"}}},
      {"parenthesis first gets an empty cell", "(a)\n  ) b", {{"", "(", "a", ")"}, {"", ")", "b"}}},
      {"separators", "a,b;c\td\re", {{"a", "b", "c", "d", "e"}}},
      {"comments", "a b # c d\n# all\nx#y", {{"a", "b"}, {"x"}}},
      {"literal keeps separators and hashes", "a \"x#y, z\"", {{"a", "\"x#y, z"}}},
      {"quote right after plain text", "ab\"cd\"ef", {{"ab", "\"cd", "ef"}}},
      {"group after cells joins the row",
       "x y {\n a b\n c }\nz",
       {{"x", "y", "a", "b", "c"}, {"z"}}},
      {"group first begins a row", "{ a\n b } q r\ns", {{"a", "b"}, {"s"}}},
      {"empty group", "{\n}", {{}}},
      {"plain cell ends at braces", "a{b}", {{"a", "b"}}},
      {"crlf", "a b\r\n{\r\n c\r\n}\r\n", {{"a", "b"}, {"c"}}},
      {"high bytes are plain", "\xc3\xa9t\xc3\xa9 \xff", {{"\xc3\xa9t\xc3\xa9", "\xff"}}},
      {"quotes in a comment", "a # \"x\" y\nb \"c d\"", {{"a"}, {"b", "\"c d"}}},
      {"closing brace in a comment or a literal", "{ a # }\n \"}\" }", {{"a", "\"}"}}},
      {"zero byte ends the line", std::string("a\0b c\nd", 7), {{"a"}, {"d"}}},
      {"literal across blocks",
       std::string(60, 'a') + " \"bc def\" g",
       {{std::string(60, 'a'), "\"bc def", "g"}}},
      {"parenthesis last in a block",
       std::string(63, 'a') + "(b)",
       {{std::string(63, 'a'), "(", "b", ")"}}},
      {"parenthesis first on a line, last in a block", std::string(62, ' ') + "\n(", {{"", "("}}},
      {"cell filling whole blocks", std::string(128, 'x'), {{std::string(128, 'x')}}},
      {"group across blocks",
       "x {\n" + std::string(70, 'y') + "\n}",
       {{"x", std::string(70, 'y')}}},
      {"closing brace at a block start inside a comment",
       "{ x #" + std::string(59, 'c') + "}\n}",
       {{"x"}}},
  };
  // Message may be null when reading succeeds, so it is printed only when set.
  for (const TextCase& c : cases) {
    Rows t;
    DbBehError err = DbReadBehaviour(c.In, t);
    EXPECT_FALSE(err.Failed) << c.Name << ": " << (err.Message ? err.Message : "");
    EXPECT_EQ(t, c.Want) << c.Name;
  }
}

// State and Line are the values DbBehError must carry; Line counts from 1.
struct BehErrorCase {
  std::string In;
  const char* Message;
  int State;
  int Line;
};

TEST(DbBehaviourFormat, ReportsErrorsWithState) {
  const BehErrorCase cases[] = {
      {"{\n{", "\"{\" not closed before", 0, 2},
      {"{ a {", "\"{\" not closed before", 2, 1},
      {"{ ab{", "\"{\" not closed before", 2, 1},
      {"}", " \"}\" not opened before", 0, 1},
      {"a\n  }", " \"}\" not opened before", 0, 2},
      {"a }", "\"}\" not opened before", 2, 1},
      {"ab}", "\"}\" not opened before", 2, 1},
      {"a \"bc\nd\"", "unexpected end within literal", 3, 1},
      {std::string("\"a\0b\"", 5), "unexpected end within literal", 3, 1},
      {"x {\n a", "\"{\" not closed on the end", 0, 2},
      {"x {\n a\n", "\"{\" not closed on the end", 0, 2},
      {"# {\n}", " \"}\" not opened before", 0, 2},
      {std::string(70, 'a') + " \"b\nc\"", "unexpected end within literal", 3, 1},
  };
  for (const BehErrorCase& c : cases) {
    Rows t;
    DbBehError err = DbReadBehaviour(c.In, t);
    ASSERT_TRUE(err.Failed) << c.In;
    EXPECT_STREQ(err.Message, c.Message) << c.In;
    // State is cast to int, so the case table can give it as a plain number.
    EXPECT_EQ(static_cast<int>(err.State), c.State) << c.In;
    EXPECT_EQ(err.Line, c.Line) << c.In;
  }
}

}  // namespace
