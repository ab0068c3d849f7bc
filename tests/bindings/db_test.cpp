// The script "db" object, driven by scripts and checked by exact output and file contents.
#include "bindings/db.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "bindings/data_harness.h"
#include "script/stack.h"
#include "support/fatal_stop.h"

using namespace adv;

namespace {

// Every case starts with a table d, a vector v and the variables n (int) and s (string).
const char* const kPrelude =
    "new db, d\n"
    "new vector, v\n"
    "new int, n\n"
    "new string, s\n";

// Out is the exact standard output expected after kPrelude and Script have run.
struct Case {
  const char* Name;
  std::string Script;
  std::string Out;
};

// For scripts that must run to the end without a ScriptError.
void ExpectRuns(const Case& c) {
  DataRun run = RunDataScript(std::string(kPrelude) + c.Script);
  EXPECT_FALSE(run.Stopped) << c.Name << "\n" << run.Out;
  EXPECT_EQ(run.Out, c.Out) << c.Name;
}

// For scripts that must stop with a ScriptError; Out is the text printed before the stop.
void ExpectStops(const Case& c) {
  DataRun run = RunDataScript(std::string(kPrelude) + c.Script);
  EXPECT_TRUE(run.Stopped) << c.Name;
  EXPECT_EQ(run.Out, c.Out) << c.Name;
}

// Arguments are pushed in order, row first and then column or value. "print" starts each line with
// a line feed and puts ", " after every cell. An add or addbegin to row -1 appends a new row. A
// set or swap outside the table is ignored, as are removeat and removerow. removen clips its count
// at the end of the row and ignores a negative start. In the removen case, removing 3 cells from
// position 1 of [b, 0, 0, 0, e] leaves [b, e].
TEST(DbObject, Methods) {
  const Case cases[] = {
      {"add to row -1 of an empty table makes row 0",
       "push -1\npush \"x\"\ncall d, add\npush 0\npush \"y\"\ncall d, add\npush 0\npush "
       "\"w\"\ncall d, addbegin\n"
       "push -1\npush \"z\"\ncall d, addbegin\ncall d, print\n",
       "\ndata base d:\nddvector : w, x, y,  : row: 0\nddvector : z,  : row: 1"},
      {"get, set, getrowsno, getcolsno",
       "push 2\npush 3\ncall d, setsize\npush 1\npush 2\npush \"q\"\ncall d, set\npush 9\npush "
       "0\npush \"lost\"\ncall d, set\n"
       "push 1\npush 2\ncall d, get\npop s\ncall s, print\ncall d, getrowsno\npop n\ncall n, "
       "print\n"
       "push 1\ncall d, getcolsno\npop n\ncall n, print\ncall d, print\n",
       "\nstring s: q\nint n: 2\nint n: 3\ndata base d:\nddvector : 0, 0, 0,  : row: 0\nddvector : "
       "0, 0, q,  : row: 1"},
      {"addrow and addbeginrow push the new row count",
       "call d, addrow\npop n\ncall n, print\npush 0\npush \"a\"\ncall d, add\ncall d, "
       "addbeginrow\npop n\ncall n, print\n"
       "call d, print\n",
       "\nint n: 1\nint n: 2\ndata base d:\nddvector :  : row: 0\nddvector : a,  : row: 1"},
      {"findbyrow skips rows without cells",
       "call d, addrow\npop n\npush -1\npush \"k\"\ncall d, add\npush 0\npush \"k\"\ncall d, "
       "addbegin\n"
       "push \"k\"\ncall d, findbyrow\npop n\ncall n, print\npush \"none\"\ncall d, findbyrow\npop "
       "n\ncall n, print\n",
       "\nint n: 0\nint n: -1"},
      {"findbyrow on an empty first row",
       "call d, addrow\npop n\npush -1\npush \"k\"\ncall d, add\npush \"k\"\ncall d, "
       "findbyrow\npop n\ncall n, print\n",
       "\nint n: 1"},
      {"swap, removerow and rowinrange",
       "push -1\npush \"a\"\ncall d, add\npush -1\npush \"b\"\ncall d, add\npush -1\npush "
       "\"c\"\ncall d, add\n"
       "push 0\npush 2\ncall d, swap\npush 0\npush 7\ncall d, swap\npush 1\ncall d, "
       "removerow\npush 5\ncall d, removerow\n"
       "push 1\ncall d, rowinrange\npop n\ncall n, print\npush 2\ncall d, rowinrange\npop n\ncall "
       "n, print\n"
       "push -1\ncall d, rowinrange\npop n\ncall n, print\ncall d, print\n",
       "\nint n: 1\nint n: 0\nint n: 0\ndata base d:\nddvector : c,  : row: 0\nddvector : a,  : "
       "row: 1"},
      {"removeat and removen stay inside the row",
       "push 1\npush 6\ncall d, setsize\npush 0\npush 5\npush \"e\"\ncall d, set\npush 0\npush "
       "1\npush \"b\"\ncall d, set\n"
       "push 0\npush 0\ncall d, removeat\npush 0\npush 9\ncall d, removeat\npush 3\npush 0\ncall "
       "d, removeat\n"
       "push 0\npush 1\npush 3\ncall d, removen\npush 0\npush 1\npush 0\ncall d, removen\npush "
       "0\npush -1\npush 2\ncall d, removen\n"
       "call d, print\npush 0\npush 1\npush 50\ncall d, removen\ncall d, print\n",
       "\ndata base d:\nddvector : b, e,  : row: 0\ndata base d:\nddvector : b,  : row: 0"},
      {"cells stay writable after readonly",
       "push 1\npush 1\ncall d, setsize\ncall d, readonly\npush 0\npush 0\npush \"a much longer "
       "text than before\"\ncall d, set\n"
       "push 0\npush \"more\"\ncall d, add\ncall d, print\n",
       "\ndata base d:\nddvector : a much longer text than before, more,  : row: 0"},
      {"free empties the table",
       "push 3\npush 1\ncall d, setsize\ncall d, free\ncall d, getrowsno\npop n\ncall n, print\n",
       "\nint n: 0"},
      {"setsize with zero columns", "push 2\npush 0\ncall d, setsize\ncall d, print\n",
       "\ndata base d:\nddvector :  : row: 0\nddvector :  : row: 1"},
      {"copyvec and getvec move texts between a row and a vector",
       "push -1\npush \"a\"\ncall d, add\npush 0\npush \"b c\"\ncall d, add\npush \"v\"\npush "
       "0\ncall d, copyvec\n"
       "push \"string\"\ncall v, type\ncall v, print\npush \"z\"\ncall v, add\ncall d, addrow\npop "
       "n\n"
       "push \"v\"\npush 1\ncall d, getvec\ncall d, print\n",
       "ddvector : a, b c, \ndata base d:\nddvector : a, b c,  : row: 0\nddvector : a, b c, z,  : "
       "row: 1"},
  };
  // Each case runs in a new interpreter, so no table or vector carries over from one case to the
  // next.
  for (const Case& c : cases) ExpectRuns(c);
}

TEST(DbObject, SeparatedFileRoundTrip) {
  ExpectRuns(
      {"save",
       "push \";\"\ncall d, setseparator\npush -1\npush \"a\"\ncall d, add\npush 0\npush "
       "\"\"\ncall d, add\n"
       "push 0\npush \"b\"\ncall d, add\npush 0\npush \"\"\ncall d, add\ncall d, addrow\npop n\n"
       "push -1\npush \"\xc3\xa9\"\ncall d, add\npush \"@/t.csv\"\ncall d, save\n",
       ""});
  // The empty cells and the empty second row appear as ";;" and as an empty line, following the
  // separated format.
  EXPECT_EQ(ReadDataFile("t.csv"), "\";\"\na;;b;;\n\n\xc3\xa9;");
  // The separator comes back from the file's first line.
  ExpectRuns({"load",
              "push \"@/t.csv\"\ncall d, load\ncall d, print\npush \"@/t2.csv\"\ncall d, save\n",
              "\ndata base d:\nddvector : a, , b, ,  : row: 0\nddvector :  : row: 1\nddvector : "
              "\xc3\xa9,  : row: 2"});
  // Loading and saving again must give a file identical to the first save.
  EXPECT_EQ(ReadDataFile("t2.csv"), ReadDataFile("t.csv"));
  ExpectRuns({"empty table", "push \"@/e.csv\"\ncall d, save\n", ""});
  // A table whose separator was never set is saved with a blank as its separator.
  EXPECT_EQ(ReadDataFile("e.csv"), "\" \"");
  // No temporary file is left beside a saved one.
  DIR* dir = opendir(DataDir().c_str());
  ASSERT_NE(dir, nullptr);
  while (dirent* e = readdir(dir))
    EXPECT_EQ(std::string(e->d_name).find(".tmp"), std::string::npos) << e->d_name;
  closedir(dir);
}

// Empty rows keep their places through "save" and "load", the last one included.
TEST(DbObject, EmptyRowsSurviveSaveAndLoad) {
  // Rows 0, 2 and 3 are empty, so both an empty first row and an empty last row are covered.
  const std::string listing =
      "\ndata base d:\nddvector :  : row: 0\nddvector : a,  : row: 1\nddvector :  : row: "
      "2\nddvector :  : row: 3";
  ExpectRuns({"save",
              "call d, addrow\npop n\npush -1\npush \"a\"\ncall d, add\ncall d, addrow\npop "
              "n\ncall d, addrow\npop n\n"
              "call d, print\npush \"@/empty.csv\"\ncall d, save\n",
              listing});
  // A new interpreter loads the file, so the listing comes only from the file's contents.
  ExpectRuns({"load", "push \"@/empty.csv\"\ncall d, load\ncall d, print\n", listing});
}

TEST(DbObject, HandEditedSeparatedFiles) {
  struct FileCase {
    const char* Name;
    std::string File;
    std::string Out;
  };
  // Each file is written by hand, not by "save", to cover line ends and header lines that the
  // writer never produces.
  const FileCase cases[] = {
      {"crlf", "\",\"\r\na,b\r\nc,\r\n",
       "\ndata base d:\nddvector : a, b,  : row: 0\nddvector : c,  : row: 1"},
      {"long header line", "\",\" <- the separator\nx,y",
       "\ndata base d:\nddvector : x, y,  : row: 0"},
      {"line longer than any buffer", "\",\"\n" + std::string(6000, 'w') + ",v",
       "\ndata base d:\nddvector : " + std::string(6000, 'w') + ", v,  : row: 0"},
      {"empty file", "", "\ndata base d:"},
      {"no separator in the first line", "x\na b",
       // The warning goes to standard error (FileOkTest checks it).
       "\ndata base d:\nddvector : a, b,  : row: 0"},
  };
  // The same file name is overwritten for each case, before that case's script runs.
  for (const FileCase& c : cases) {
    WriteDataFile("edited.csv", c.File);
    std::string want = c.Out;
    if (size_t at = want.find('@'); at != std::string::npos) want.replace(at, 1, DataDir());
    ExpectRuns({c.Name, "push \"@/edited.csv\"\ncall d, load\ncall d, print\n", want});
  }
}

// A loaded row keeps its cells in the table's shared storage until the first edit; edits,
// row moves, removal and "readonly" must see and keep the right cells.
TEST(DbObject, EditsOfLoadedRows) {
  // The loaded rows are [a, b, c], [d, e] and [f].
  WriteDataFile("rows.csv", "\";\"\na;b;c;\nd;e;\nf;\n");
  // set gives [a, B, c], and removeat on row 1 leaves [e]. swap 1 2 then gives the order [a, B,
  // c], [f], [e]. removerow 0 leaves [f], [e], and addbegin gives [z, f]. After readonly, add
  // gives [e, y].
  ExpectRuns({"set, removeat, swap, removerow, addbegin, readonly, add",
              "push \"@/rows.csv\"\ncall d, load\n"
              "push 0\npush 1\npush \"B\"\ncall d, set\npush 1\npush 0\ncall d, removeat\n"
              "push 1\npush 2\ncall d, swap\npush 0\ncall d, removerow\npush 0\npush \"z\"\ncall "
              "d, addbegin\n"
              "call d, readonly\npush 1\npush \"y\"\ncall d, add\ncall d, print\npush "
              "\"@/rows2.csv\"\ncall d, save\n",
              "\ndata base d:\nddvector : z, f,  : row: 0\nddvector : e, y,  : row: 1"});
  // The saved file matches the edited table, not the loaded one.
  EXPECT_EQ(ReadDataFile("rows2.csv"), "\";\"\nz;f;\ne;y;");
}

TEST(DbObject, ScriptFiles) {
  WriteDataFile("s.txt", "# rooms\n  a b\r\n\r\nhall  door\t3\n");
  // Loading the same file twice still gives two rows, so loadscript replaces the table instead of
  // adding to it.
  ExpectRuns({"loadscript replaces the table and sets the separator to a blank",
              "push \";\"\ncall d, setseparator\npush \"@/s.txt\"\ncall d, loadscript\n"
              "push \"@/s.txt\"\ncall d, loadscript\ncall d, print\n"
              "push \"@/s2.txt\"\ncall d, savescript\npush \"@/s3.csv\"\ncall d, save\n",
              "\ndata base d:\nddvector : , a, b,  : row: 0\nddvector : hall, door, 3,  : row: 1"});
  // The comment line and the blank line are gone, and the tab becomes a blank.
  EXPECT_EQ(ReadDataFile("s2.txt"), " a b \nhall door 3 ");
  // "save" after loadscript writes a blank as the separator, because loadscript set it.
  EXPECT_EQ(ReadDataFile("s3.csv"), "\" \"\n a b \nhall door 3 ");
}

TEST(DbObject, BehaviourFiles) {
  WriteDataFile("b.beh",
                "say ( \"a b\" , 3 )\n# note\n(x)\nwalk {\n  to door ; wait\n} ignored\r\n");
  // The note line is dropped, "(x)" gets an empty first cell, and the group makes one row of
  // "walk" and its inner cells. The word after the closing brace is dropped.
  ExpectRuns({"loadbeh", "push \"@/b.beh\"\ncall d, loadbeh\ncall d, print\n",
              "\ndata base d:\nddvector : say, (, \"a b, 3, ),  : row: 0\nddvector : , (, x, ),  : "
              "row: 1\n"
              "ddvector : walk, to, door, wait,  : row: 2"});
  // "readonly" moves the loaded cells (copied ones and empty ones too) into a block of their
  // own and leaves out those of removed rows.
  ExpectRuns({"readonly after loadbeh",
              "push \"@/b.beh\"\ncall d, loadbeh\npush 0\ncall d, removerow\ncall d, "
              "readonly\ncall d, print\n"
              "push \"@/b2.beh\"\ncall d, savescript\n",
              "\ndata base d:\nddvector : , (, x, ),  : row: 0\nddvector : walk, to, door, wait,  "
              ": row: 1"});
  // The row with the literal was removed, so every remaining row is one that the script format
  // keeps.
  EXPECT_EQ(ReadDataFile("b2.beh"), " ( x ) \nwalk to door wait ");
}

// A bad row or column for get, add or addbegin stops the script. The same row given to set is
// ignored, as the Methods cases show. A setsize with 2147483647 rows and no cells is still
// refused, so the row count is limited on its own.
TEST(DbObject, FatalErrors) {
  WriteDataFile("bad.beh", "a b }\n");
  WriteDataFile("open.beh", "{\n  x\n");
  // A sparse file of 1 GB: refused from its size, without reading it.
  WriteDataFile("huge.csv", "");
  // truncate makes the file 1 << 30 bytes long without writing any data, so the size check is
  // reached without the test writing a gigabyte.
  ASSERT_EQ(truncate((DataDir() + "/huge.csv").c_str(), off_t{1} << 30), 0);
  // In the copyvec and getvec messages, the second number is the table's current row count: 0, or
  // 1 after an addrow.
  const Case cases[] = {
      {"add behind the rows", "push 0\npush \"a\"\ncall d, add\n",
       "\nasmClassDB::d->Add: row behind range 0"},
      {"addbegin behind the rows", "push 3\npush \"a\"\ncall d, addbegin\n",
       "\nasmClassDB::d->AddBegin: row behind range 3"},
      {"get of a bad row lists the table",
       "push -1\npush \"a\"\ncall d, add\npush 4\npush 0\ncall d, get\n",
       "\ndb d error: wrong row: 4 rowsno: 1\ndata base d:\nddvector : a,  : row: 0"},
      {"get of a bad col lists the table",
       "push -1\npush \"a\"\ncall d, add\npush 0\npush -2\ncall d, get\n",
       "\ndb d error: wrong col: -2 row: 0 colsno: 1\ndata base d:\nddvector : a,  : row: 0"},
      {"getcolsno of a bad row", "push 3\ncall d, getcolsno\n",
       "\nasmClassDB::GetColsNo: row behind range 3"},
      {"setsize with negative rows", "push -2\npush 1\ncall d, setsize\n",
       "\nasmClassDB::d->SetSize: negative size -2 1"},
      {"setsize with too many cells", "push 100000\npush 100000\ncall d, setsize\n",
       "\nasmClassDB::d->SetSize: size too large 100000 100000"},
      {"setsize with too many rows", "push 2147483647\npush 0\ncall d, setsize\n",
       "\nasmClassDB::d->SetSize: size too large 2147483647 0"},
      {"copyvec behind the rows", "push \"v\"\npush 0\ncall d, copyvec\n",
       "\ndb copy vec index out of range 0 0"},
      {"copyvec of a negative row", "call d, addrow\npop n\npush \"v\"\npush -1\ncall d, copyvec\n",
       "\ndb copy vec index out of range -1 1"},
      {"getvec of a negative row", "push \"v\"\npush -1\ncall d, getvec\n",
       "\ndb get vec index out of range -1 0"},
      {"copyvec into something that is not a vector",
       "call d, addrow\npop n\npush \"s\"\npush 0\ncall d, copyvec\n",
       "\ndb copyvec: s is not a vector"},
      {"getvec from something that is not a vector", "push \"d\"\npush 0\ncall d, getvec\n",
       "\ndb getvec: d is not a vector"},
      {"load of a missing file", "push \"@/none.csv\"\ncall d, load\n",
       "\nfailed to open " + DataDir() + "/none.csv"},
      {"loadscript of a missing file", "push \"@/none\"\ncall d, loadscript\n",
       "\nfailed to open " + DataDir() + "/none"},
      {"loadbeh of a missing file", "push \"@/none\"\ncall d, loadbeh\n",
       "\nfailed to open " + DataDir() + "/none"},
      {"save into a missing folder", "push \"@/no/t.csv\"\ncall d, save\n",
       "\nfailed to open " + DataDir() + "/no/t.csv"},
      {"savescript into a missing folder", "push \"@/no/t\"\ncall d, savescript\n",
       "\nfailed to open " + DataDir() + "/no/t"},
      {"load of a table file of 1 GB", "push \"@/huge.csv\"\ncall d, load\n",
       "\ndb d: " + DataDir() + "/huge.csv is too large (1 GB or more)"},
      {"behaviour error", "push \"@/bad.beh\"\ncall d, loadbeh\n",
       "\nd: db.loadbeh error: \"}\" not opened before state: 2 (file " + DataDir() +
           "/bad.beh, line 1)"},
      {"behaviour group open at the end", "push \"@/open.beh\"\ncall d, loadbeh\n",
       "\nd: db.loadbeh error: \"{\" not closed on the end state: 0 (file " + DataDir() +
           "/open.beh, line 2)"},
  };
  for (const Case& c : cases) ExpectStops(c);
  // Removes the large file from the shared folder once all cases have run.
  unlink((DataDir() + "/huge.csv").c_str());
  // The rest of this output is not fixed, so only the presence of the missing-variable message is
  // checked.
  DataRun missing = RunDataScript(std::string(kPrelude) + "push \"w\"\npush 0\ncall d, getvec\n");
  EXPECT_TRUE(missing.Stopped);
  EXPECT_NE(missing.Out.find("no such var: w"), std::string::npos) << missing.Out;
}

TEST(DbObject, UnknownMethodNumberIsFatal) {
  DbObject d("d");
  testing::internal::CaptureStdout();
  // kDbMethodCount itself is not a method number, so the call must throw ScriptError and print its
  // message first.
  EXPECT_THROW(d.CallBuiltin(kDbMethodCount), ScriptError);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\ndb unknown built in method " + std::to_string(kDbMethodCount));
}

TEST(DbObject, SetOfABadColumn) {
  const std::string script =
      std::string(kPrelude) +
      "push 1\npush 1\ncall d, setsize\npush 0\npush 7\npush \"x\"\ncall d, set\n";
  // This error ends the process instead of throwing, so it runs through RunDataScriptRaw inside
  // StopOf. StopOf gives the exit status and the output.
  const FatalStop stop = StopOf([&] { RunDataScriptRaw(script); });
  EXPECT_EQ(stop.Status, 1);
  // Earlier output comes before the message, so only the presence of the message is checked.
  EXPECT_NE(stop.Out.find("\nddvector::get wrong pos 7"), std::string::npos) << stop.Out;
}

}  // namespace
