// Graph files: the exact text written, round trips, and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "support/temp_dir.h"
#include "walk/walk_graph.h"
#include "walk/walk_test_support.h"

namespace adv {
namespace {

using walktest::MessagesOf;

// Sums the edge lists of occupied slots only; `At` returns null for an empty slot, so those are
// skipped rather than dereferenced.
int EdgeCount(const WalkGraph& g) {
  int n = 0;
  for (int i = 0; i < g.Count(); ++i) {
    if (g.At(i)) n += static_cast<int>(g.At(i)->Edges().size());
  }
  return n;
}

// Counts occupied slots, which can be fewer than `Count()`: the sample graph has 5 slots but 4
// vertices.
int VertexCount(const WalkGraph& g) {
  int n = 0;
  for (int i = 0; i < g.Count(); ++i) n += g.At(i) != nullptr;
  return n;
}

// Slots 0..4 with slot 2 empty, joined 0-1, 1-3, 3-4.
void MakeSample(WalkGraph& g) {
  // The vertex in slot 2 exists only so that `Remove(2)` leaves a hole; the slot count stays 5 and
  // the save must skip it.
  g.Add(0, 0, 0.0f, 0);
  g.Add(30, 40, 0.5f, 2);
  g.Add(1, 1);
  g.Add(100, 0, 0.0f, 1);
  g.Add(-5, 7, -0.25f, 3);
  g.Remove(2);
  // Each `Connect` yields an edge in both directions, so three calls give the 6 edges that the
  // file writes as six "e" lines.
  g.Connect(0, 1, 100.0f);
  g.Connect(1, 3, 100.0f);
  g.Connect(3, 4, 100.0f);
}

// The empty slot 2 has no "v" line, and each float is written with six decimals.
const char* const kSampleText =
    "<>\n"
    "\t<graph> 5\n"
    "\t</graph>\n"
    "\t<vertex> \n"
    "\t\t<v> 0 0 0 0.000000 0\n"
    "\t\t</v>\n"
    "\t\t<v> 1 30 40 0.500000 2\n"
    "\t\t</v>\n"
    "\t\t<v> 3 100 0 0.000000 1\n"
    "\t\t</v>\n"
    "\t\t<v> 4 -5 7 -0.250000 3\n"
    "\t\t</v>\n"
    "\t</vertex>\n"
    "\t<edge> \n"
    "\t\t<e> 0 1\n"
    "\t\t</e>\n"
    "\t\t<e> 1 0\n"
    "\t\t</e>\n"
    "\t\t<e> 1 3\n"
    "\t\t</e>\n"
    "\t\t<e> 3 1\n"
    "\t\t</e>\n"
    "\t\t<e> 3 4\n"
    "\t\t</e>\n"
    "\t\t<e> 4 3\n"
    "\t\t</e>\n"
    "\t</edge>\n"
    "</>\n";

TEST(WalkGraphFile, SavesItsTextFormatAndLoadsItBack) {
  TempDir dir;
  const std::string path = dir.File("room.ptf");
  WalkGraph g;
  MakeSample(g);
  ASSERT_TRUE(g.SaveGraph(path.c_str()));
  EXPECT_EQ(ReadFile(path), kSampleText);

  WalkGraph back;
  // This vertex must vanish: after the load the slot count is 5 and slot 2 is empty, not the
  // leftover.
  back.Add(9, 9);  // loading replaces what was there
  std::string messages;
  messages =
      MessagesOf([&] { EXPECT_EQ(back.LoadGraph(path.c_str(), 100.0f), LoadResult::Loaded); });
  EXPECT_EQ(messages, "");
  ASSERT_EQ(back.Count(), 5);
  EXPECT_EQ(back.At(2), nullptr);
  EXPECT_EQ(back.At(4)->Index(), 4);
  EXPECT_EQ(back.At(4)->Z, -0.25f);
  EXPECT_EQ(back.At(4)->PathId, 3);
  EXPECT_TRUE(back.At(4)->Enabled);
  // Each connection, written twice, is made once: one edge per direction, weights computed.
  EXPECT_EQ(EdgeCount(back), 6);
  // Slot 2 is left out because `At(2)` is null in both graphs.
  for (int i : {0, 1, 3, 4}) {
    ASSERT_EQ(back.At(i)->Edges().size(), g.At(i)->Edges().size());
    for (size_t k = 0; k < g.At(i)->Edges().size(); ++k) {
      EXPECT_EQ(back.At(i)->Edges()[k].To, g.At(i)->Edges()[k].To);
      EXPECT_EQ(back.At(i)->Edges()[k].Weight, g.At(i)->Edges()[k].Weight);
    }
  }
  // With 100 as the last load argument, the edge from (0,0,0) to (30,40,0.5) is expected to weigh
  // 70.7107, which equals sqrt(30² + 40² + (0.5·100)²) = sqrt(5000).
  EXPECT_NEAR(back.At(0)->Edges()[0].Weight, 70.7107f, 1e-3f);
  EXPECT_EQ(back.GraphText(), kSampleText);
  // The empty slot is the next one filled.
  EXPECT_EQ(back.Add(0, 0)->Index(), 2);

  // A second save replaces the file.
  back.Remove(0);
  ASSERT_TRUE(back.SaveGraph(path.c_str()));
  EXPECT_EQ(ReadFile(path), back.GraphText());
}

TEST(WalkGraphFile, EmptyGraphRoundTrip) {
  WalkGraph g;
  const std::string text = g.GraphText();
  // Even with no slots, all three sections are written, empty.
  EXPECT_EQ(text,
            "<>\n\t<graph> 0\n\t</graph>\n\t<vertex> \n\t</vertex>\n\t<edge> \n\t</edge>\n</>\n");
  WalkGraph back;
  back.Add(1, 1);
  std::string messages = MessagesOf([&] {
    EXPECT_EQ(back.LoadGraphFromMemory(text.data(), text.size(), "empty", 0.0f),
              LoadResult::Loaded);
  });
  EXPECT_EQ(messages, "");
  // The vertex added before the load is gone, so an empty file still clears the graph.
  EXPECT_EQ(back.Count(), 0);
}

// Every edge as (from, to, weight), sorted.
std::vector<std::tuple<int, int, float>> EdgeSet(const WalkGraph& g) {
  // The result is sorted, so two graphs compare equal when they hold the same edges in any order.
  std::vector<std::tuple<int, int, float>> out;
  for (int i = 0; i < g.Count(); ++i) {
    if (!g.At(i)) continue;
    for (const Edge& e : g.At(i)->Edges()) out.emplace_back(e.From, e.To, e.Weight);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(WalkGraphFile, BuiltGridSurvivesTheFile) {
  WalkGraph g;
  // The callback gives x/50 inside the circle of radius 45 about (100,50) and -1 elsewhere. For
  // example, (100,50) gives 2 and (0,0) gives -1, so the grid is a disc whose path ids follow x.
  ASSERT_TRUE(g.BuildGrid(200, 100, 10, 10, [](int x, int y) {
    return (x - 100) * (x - 100) + (y - 50) * (y - 50) < 45 * 45 ? x / 50 : -1;
  }));
  ASSERT_GT(VertexCount(g), 50);
  const std::string text = g.GraphText();
  WalkGraph back;
  ASSERT_EQ(back.LoadGraphFromMemory(text.data(), text.size(), "grid", 0.0f), LoadResult::Loaded);
  // The same vertices and edges; edges come back in the order of the file's lines, and from
  // then on a save and load changes nothing.
  const std::string again = back.GraphText();
  // Only the text before the edge section must match, because the loaded graph may list its edges
  // in a different order.
  const size_t edges = text.find("\t<edge>");
  EXPECT_TRUE(again.compare(0, edges, text, 0, edges) == 0);
  EXPECT_TRUE(EdgeSet(back) == EdgeSet(g));
  WalkGraph third;
  // A second load of the reloaded text must reproduce it exactly, so the format reaches a fixed
  // point after one round trip.
  third.LoadGraphFromMemory(again.data(), again.size(), "grid", 0.0f);
  EXPECT_TRUE(third.GraphText() == again);
}

TEST(WalkGraphFile, UnreadableFileLeavesAnEmptyGraphSilently) {
  WalkGraph g;
  g.Add(1, 1);
  std::string messages = MessagesOf([&] {
    // A missing file and a null path both report `Missing` without any message, and both still
    // empty the graph.
    EXPECT_EQ(g.LoadGraph("/nonexistent/folder/room.ptf", 0.0f), LoadResult::Missing);
    EXPECT_EQ(g.LoadGraph(nullptr, 0.0f), LoadResult::Missing);
  });
  EXPECT_EQ(messages, "");
  EXPECT_EQ(g.Count(), 0);
}

TEST(WalkGraphFile, FailedSaveReportsAndLeavesNothingBehind) {
  TempDir dir;
  WalkGraph g;
  MakeSample(g);
  std::string messages =
      MessagesOf([&] { EXPECT_FALSE(g.SaveGraph(dir.File("missing/room.ptf").c_str())); });
  // The message is one line of the form "walk graph <path>: cannot write the file".
  EXPECT_EQ(messages, "walk graph " + dir.File("missing/room.ptf") + ": cannot write the file\n");
  // A folder standing where the file should go cannot be replaced: it stays as it was.
  const std::string blocked = dir.File("blocked");
  // A folder with content sits at the target path, so a save that tried to replace it would have
  // to remove it.
  std::filesystem::create_directory(blocked);
  WriteFile(blocked + "/inside", "keep");
  messages = MessagesOf([&] { EXPECT_FALSE(g.SaveGraph(blocked.c_str())); });
  EXPECT_NE(messages.find("cannot write"), std::string::npos);
  EXPECT_EQ(ReadFile(blocked + "/inside"), "keep");
  int entries = 0;
  // `dir` held only "blocked" before the saves, so a count of 1 means neither failed save created
  // anything.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Dir())) ++entries;
  EXPECT_EQ(entries, 1);  // no temporary file left
}

// A graph document with the given "graph" value and "v" / "e" values; null leaves the entry out.
std::string Doc(const char* count, const std::vector<std::string>* v,
                const std::vector<std::string>* e) {
  // Tags are joined with no line breaks or tabs, unlike the saved text, so the loader must not
  // depend on that layout. An empty vector gives a section with no entries.
  std::string out = "<>";
  if (count) out += "<graph>" + std::string(count) + "</graph>";
  if (v) {
    out += "<vertex> ";
    for (const std::string& s : *v) out += "<v>" + s + "</v>";
    out += "</vertex>";
  }
  if (e) {
    out += "<edge> ";
    for (const std::string& s : *e) out += "<e>" + s + "</e>";
    out += "</edge>";
  }
  return out + "</>";
}

TEST(WalkGraphFile, DamagedFilesGiveOneMessageLineAndKeepWhatMakesSense) {
  // The three vertices sit at x = 0, 10 and 20, and `chainE` joins 0-1 and 1-2 as four one-way
  // lines, giving the 4 edges many cases expect.
  const std::vector<std::string> threeV = {"0 0 0 0.0 0", "1 10 0 0.0 0", "2 20 0 0.0 0"};
  const std::vector<std::string> chainE = {"0 1", "1 0", "1 2", "2 1"};
  const std::vector<std::string> none;
  // Extra lines go after the three good ones, so the first extra line is "v" entry 3; entries are
  // counted from 0.
  auto withV = [&](std::vector<std::string> extra) {
    std::vector<std::string> v = threeV;
    v.insert(v.end(), extra.begin(), extra.end());
    return v;
  };
  auto withE = [&](std::vector<std::string> extra) {
    std::vector<std::string> e = chainE;
    e.insert(e.end(), extra.begin(), extra.end());
    return e;
  };
  const std::vector<std::string> fourFields = withV({"1 1 1 0.5"});
  const std::vector<std::string> nanZ = withV({"1 5 5 nan 0"});
  const std::vector<std::string> infZ = withV({"1 5 5 inf 0"});
  const std::vector<std::string> hugeZ = withV({"1 5 5 1e39 0"});
  const std::vector<std::string> hugeX = withV({"1 99999999999 5 0.0 0"});
  // Slots 3 and -1 are both outside 3 slots; the message names the first and counts 2 faults.
  const std::vector<std::string> outside = withV({"3 5 5 0.0 0", "-1 5 5 0.0 0"});
  const std::vector<std::string> twice = {"0 0 0 0.0 0", "1 10 0 0.0 0", "2 20 0 0.0 0",
                                          "1 15 0 0.0 4"};
  // The four extra lines are entries 4 to 7: a non-number, a self-join, a missing slot and a
  // negative slot. None adds an edge, so the total stays 4.
  const std::vector<std::string> badE = withE({"0 x", "1 1", "0 7", "-1 0"});
  // Slot 1 is left empty, so "0 1" is rejected while "0 2" still yields 2 edges.
  const std::vector<std::string> emptySlotV = {"0 0 0 0.0 0", "2 20 0 0.0 0"};
  const std::vector<std::string> toEmptyE = {"0 1", "0 2"};
  // Newlines and tabs inside an entry, and a depth written as "+0.0e0", must load with no message.
  const std::vector<std::string> loose = {"\n 0\t0 0 0 0 \t", "1 10 0 0.0 0", "2 20 0 +0.0e0 0"};
  // Lines "%d" would read without complaint but whose writer meant something else: the numbers
  // are kept as "%d" reads them, and the line is reported.
  const std::vector<std::string> sixNumbers = {"0 0 0 0.0 0", "1 10 0 0.0 0 7", "2 20 0 0.0 0"};
  const std::vector<std::string> trailingWords = withV({"1 10 0 0.0 0 trailing words"});
  const std::vector<std::string> halfPathId = {"0 0 0 0.0 0", "1 10 0 0.0 0.5", "2 20 0 0.0 0"};
  const std::vector<std::string> threeNumberEdge = withE({"0 2 5"});

  struct Case {
    const char* what;
    std::string text;
    LoadResult status;
    // `count` is `Count()`, the slot total; `vertices` and `edges` use the helpers above.
    int count, vertices, edges;
    const char* message;  // part of the one message line; null: no message
  };
  // The two truncated cases cut the 3-vertex document at fixed offsets. Byte 64 falls just after
  // the second "</v>", leaving 2 vertices and no edge section. Byte 60 falls after "1 10 0 0.0 0"
  // but before its closing tag, so that entry is reported and only vertex 0 remains.
  const Case cases[] = {
      {"empty file", "", LoadResult::Repaired, 0, 0, 0, "no \"graph\" entry"},
      {"not a document", "graph 3", LoadResult::Repaired, 0, 0, 0, "no \"graph\" entry"},
      {"count not a number", Doc("three", &threeV, &chainE), LoadResult::Repaired, 0, 0, 0,
       "not a number"},
      {"negative count", Doc("-3", &threeV, &chainE), LoadResult::Repaired, 0, 0, 0,
       "negative slot count -3"},
      {"count 0 is an empty graph", Doc("0", &threeV, &chainE), LoadResult::Loaded, 0, 0, 0,
       nullptr},
      {"huge count keeps the slots the vertices fill", Doc("2000000000", &threeV, &chainE),
       LoadResult::Repaired, 3, 3, 4, "over the limit"},
      {"count past the int range", Doc("99999999999", &threeV, &chainE), LoadResult::Repaired, 0, 0,
       0, "not a number"},
      {"no vertex entry", Doc("3", nullptr, &chainE), LoadResult::Repaired, 3, 0, 0,
       "no \"vertex\" entry"},
      {"no edge entry", Doc("3", &threeV, nullptr), LoadResult::Repaired, 3, 3, 0,
       "no \"edge\" entry"},
      {"vertex line with four fields", Doc("3", &fourFields, &chainE), LoadResult::Repaired, 3, 3,
       4, "not five numbers"},
      {"NaN depth", Doc("3", &nanZ, &chainE), LoadResult::Repaired, 3, 3, 4, "not five numbers"},
      {"infinite depth", Doc("3", &infZ, &chainE), LoadResult::Repaired, 3, 3, 4,
       "not five numbers"},
      {"depth past the float range", Doc("3", &hugeZ, &chainE), LoadResult::Repaired, 3, 3, 4,
       "not five numbers"},
      {"x past the int range", Doc("3", &hugeX, &chainE), LoadResult::Repaired, 3, 3, 4,
       "not five numbers"},
      {"vertex outside the table", Doc("3", &outside, &chainE), LoadResult::Repaired, 3, 3, 4,
       "names slot 3, outside the 3 slots (2 faults in all)"},
      {"vertex given twice", Doc("3", &twice, &chainE), LoadResult::Repaired, 3, 3, 4,
       "gives slot 1 again"},
      {"bad edge lines add nothing", Doc("3", &threeV, &badE), LoadResult::Repaired, 3, 3, 4,
       "\"e\" entry 4 is not two numbers (4 faults in all)"},
      {"edge to an empty slot", Doc("3", &emptySlotV, &toEmptyE), LoadResult::Repaired, 3, 2, 2,
       "joins slot 1, which holds no vertex"},
      {"blanks are read as a scanner would", Doc("3", &loose, &chainE), LoadResult::Loaded, 3, 3, 4,
       nullptr},
      {"a vertex line of six numbers", Doc("3", &sixNumbers, &chainE), LoadResult::Repaired, 3, 3,
       4, "\"v\" entry 1 holds more than five numbers (index x y z pathid)"},
      {"trailing words after a vertex", Doc("3", &trailingWords, &chainE), LoadResult::Repaired, 3,
       3, 4, "\"v\" entry 3 holds more than five numbers"},
      {"a path id of 0.5", Doc("3", &halfPathId, &chainE), LoadResult::Repaired, 3, 3, 4,
       "\"v\" entry 1: its last number is not a whole number; 0 is kept"},
      {"an edge line of three numbers", Doc("3", &threeV, &threeNumberEdge), LoadResult::Repaired,
       3, 3, 6, "\"e\" entry 4 holds more than two numbers"},
      {"a slot count of 3.5", Doc("3.5", &threeV, &chainE), LoadResult::Repaired, 3, 3, 4,
       "the \"graph\" slot count: its last number is not a whole number; 3 is kept"},
      {"no edges at all", Doc("3", &threeV, &none), LoadResult::Loaded, 3, 3, 0, nullptr},
      {"truncated in the middle", Doc("3", &threeV, &chainE).substr(0, 64), LoadResult::Repaired, 3,
       2, 0, "no \"edge\" entry"},
      {"truncated inside a vertex line", Doc("3", &threeV, &chainE).substr(0, 60),
       LoadResult::Repaired, 3, 1, 0,
       "\"v\" entry 1 is not five numbers (index x y z pathid) (2 faults in all)"},
  };
  for (const Case& c : cases) {
    WalkGraph g;
    // The vertex added in advance shows whether each load, even a failed one, replaced the graph's
    // old content.
    g.Add(5, 5);
    LoadResult status{};
    std::string messages = MessagesOf(
        [&] { status = g.LoadGraphFromMemory(c.text.data(), c.text.size(), "room.ptf", 0.0f); });
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(g.Count(), c.count) << c.what;
    EXPECT_EQ(VertexCount(g), c.vertices) << c.what;
    EXPECT_EQ(EdgeCount(g), c.edges) << c.what;
    if (!c.message) {
      EXPECT_EQ(messages, "") << c.what;
      continue;
    }
    // `rfind` at position 0 checks that the messages start with the source name given to the load.
    EXPECT_EQ(messages.rfind("walk graph room.ptf: ", 0), 0u) << c.what << ": " << messages;
    // Exactly one newline means several faults in one document are folded into a single reported
    // line.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 1) << c.what;
    EXPECT_NE(messages.find(c.message), std::string::npos) << c.what << ": " << messages;
  }
}

TEST(WalkGraphFile, ALaterVertexLineReplacesTheSlot) {
  const std::vector<std::string> v = {"0 0 0 0.0 0", "1 10 0 0.0 0", "1 15 0 0.0 4"};
  const std::vector<std::string> e = {"0 1"};
  // The count is 2, and the third "v" line gives slot 1 again, moving it to x = 15.
  const std::string text = Doc("2", &v, &e);
  WalkGraph g;
  // The messages are collected only so they are not printed; this test checks the graph alone.
  MessagesOf([&] { g.LoadGraphFromMemory(text.data(), text.size(), "twice", 0.0f); });
  EXPECT_EQ(g.At(1)->X, 15);
  EXPECT_EQ(g.At(1)->PathId, 4);
  // With 0 as the last load argument, the weight is 15, the distance from (0,0) to the replacing
  // vertex at (15,0), not to the first one at (10,0).
  EXPECT_EQ(g.At(0)->Edges()[0].Weight, 15.0f);
}

}  // namespace
}  // namespace adv
