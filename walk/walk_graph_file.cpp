// The graph file: a key/value document whose unnamed root holds, in this order,
//   <graph> slot count
//   <vertex> with one child "v" per occupied slot: "index x y z pathid", z printed with "%f"
//   <edge>   with one child "e" per edge of every vertex in slot order: "index to"
// Every connection exists in both directions and is therefore written twice; reading makes
// each one once, with the weight computed from the positions and depths read.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/document.h"
#include "core/log.h"
#include "walk/walk_graph.h"
#include "walk/walk_math.h"

namespace adv {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads the numbers of one value the way "%d" and "%f" do (leading white space skipped), but
// refuses what does not fit: an int out of range, a depth that is not a finite float.
class NumberScanner {
 public:
  explicit NumberScanner(const char* text) : P(text ? text : "") {}

  bool Int(int& out) {
    while (IsSpace(*P)) ++P;
    bool negative = *P == '-';
    if (*P == '-' || *P == '+') ++P;
    if (*P < '0' || *P > '9') return false;
    int64_t v = 0;
    bool fits = true;
    for (; *P >= '0' && *P <= '9'; ++P) {
      if (v <= (int64_t{1} << 32))
        v = v * 10 + (*P - '0');
      else
        fits = false;
    }
    if (negative) v = -v;
    if (!fits || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
      return false;
    }
    out = static_cast<int>(v);
    return true;
  }

  // What follows the numbers read so far: nothing (blanks only), text glued to the last number
  // (its whole number ends in ".5" or a word), or more fields.
  enum class Tail { None, Glued, MoreFields };
  Tail Rest() const {
    if (*P == '\0') return Tail::None;
    if (!IsSpace(*P)) return Tail::Glued;
    const char* q = P;
    while (IsSpace(*q)) ++q;
    return *q == '\0' ? Tail::None : Tail::MoreFields;
  }

  bool Float(float& out) {
    char* end = nullptr;
    float v = std::strtof(P, &end);
    if (end == P) return false;
    P = end;
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
  }

 private:
  const char* P;
};

// Collects the faults of one file and writes them as one message line at the end.
class Faults {
 public:
  explicit Faults(const char* name) : Name(name ? name : "") {}

  void Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (Count++ > 0) return;
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    First.resize(static_cast<size_t>(n > 0 ? n : 0) + 1);
    std::vsnprintf(First.data(), First.size(), format, again);
    First.resize(First.size() - 1);
    va_end(again);
    va_end(args);
  }

  LoadResult Finish() const {
    if (Count == 0) return LoadResult::Loaded;
    if (Count == 1) {
      Warn("walk graph %s: %s", Name.c_str(), First.c_str());
    } else {
      Warn("walk graph %s: %s (%d faults in all)", Name.c_str(), First.c_str(), Count);
    }
    return LoadResult::Repaired;
  }

 private:
  std::string Name;
  std::string First;
  int Count = 0;
};

struct VertexLine {
  int Index = 0, X = 0, Y = 0, PathId = 0;
  float Z = 0.0f;
};

// The five fields of a "v" value; false when they are not all there. `tail` tells what
// follows them.
bool ScanVertex(const char* text, VertexLine& v, NumberScanner::Tail* tail = nullptr) {
  NumberScanner s(text);
  if (!(s.Int(v.Index) && s.Int(v.X) && s.Int(v.Y) && s.Float(v.Z) && s.Int(v.PathId)))
    return false;
  if (tail) *tail = s.Rest();
  return true;
}

// Numbers read the way "%d" reads them keep what stored files rely on: whatever stands after
// the last one is ignored, but told, since the file does not say what its writer meant.
void ReportTail(Faults& faults, NumberScanner::Tail tail, const std::string& what,
                const char* fields, int last) {
  switch (tail) {
    case NumberScanner::Tail::None:
      break;
    case NumberScanner::Tail::Glued:
      faults.Add("%s: its last number is not a whole number; %d is kept", what.c_str(), last);
      break;
    case NumberScanner::Tail::MoreFields:
      faults.Add("%s holds more than %s; the rest is ignored", what.c_str(), fields);
      break;
  }
}

std::string EntryName(const char* key, int k) {
  return "\"" + std::string(key) + "\" entry " + std::to_string(k);
}

const char* ValueOf(const Document* e) {
  const char* v = e->OwnValue().CStr();
  return v ? v : "";
}

}  // namespace

struct WalkGraph::FileAccess {
  static LoadResult Read(WalkGraph& g, Document& doc, const char* name, float zSize);
  static void Build(const WalkGraph& g, Document& doc);
};

LoadResult WalkGraph::FileAccess::Read(WalkGraph& g, Document& doc, const char* name, float zSize) {
  Faults faults(name);
  if (!doc.Find("graph")) {
    faults.Add("no \"graph\" entry");
    return faults.Finish();
  }
  int count = 0;
  NumberScanner countScanner(doc.Value());
  if (!countScanner.Int(count)) {
    faults.Add("the \"graph\" slot count is not a number");
    return faults.Finish();
  }
  ReportTail(faults, countScanner.Rest(), "the \"graph\" slot count", "one number", count);
  if (count < 0) faults.Add("negative slot count %d", count);
  if (count <= 0) return faults.Finish();

  const bool hasVertices = doc.Find("vertex");
  const Document* vertices = hasVertices ? doc.CurrentElement() : nullptr;
  if (count > kMaxSlots) {
    // Keep the slots the "v" entries fill.
    int top = 0;
    for (int k = 0; vertices && k < vertices->OwnChildCount(); ++k) {
      VertexLine v;
      if (ScanVertex(ValueOf(vertices->ChildAt(k)), v) && v.Index >= 0 && v.Index < kMaxSlots) {
        top = std::max(top, v.Index + 1);
      }
    }
    faults.Add("slot count %d over the limit of %d; %d slots kept", count, kMaxSlots, top);
    count = top;
  }
  g.ResizeSlots(count);
  if (!vertices) {
    faults.Add("no \"vertex\" entry");
    return faults.Finish();
  }
  std::vector<bool> given(static_cast<size_t>(count), false);
  for (int k = 0; k < vertices->OwnChildCount(); ++k) {
    VertexLine v;
    NumberScanner::Tail tail = NumberScanner::Tail::None;
    if (!ScanVertex(ValueOf(vertices->ChildAt(k)), v, &tail)) {
      faults.Add("\"v\" entry %d is not five numbers (index x y z pathid)", k);
      continue;
    }
    ReportTail(faults, tail, EntryName("v", k), "five numbers (index x y z pathid)", v.PathId);
    if (v.Index < 0 || v.Index >= count) {
      faults.Add("\"v\" entry %d names slot %d, outside the %d slots", k, v.Index, count);
      continue;
    }
    if (given[static_cast<size_t>(v.Index)]) {
      faults.Add("\"v\" entry %d gives slot %d again; the later one is kept", k, v.Index);
    }
    given[static_cast<size_t>(v.Index)] = true;
    g.Place(v.Index, v.X, v.Y, v.Z, v.PathId);
  }

  if (!doc.Find("edge")) {
    faults.Add("no \"edge\" entry");
    return faults.Finish();
  }
  const Document* edges = doc.CurrentElement();
  // Every edge of the graph is made here in pairs, so "a and b are joined" is exactly the
  // question HasEdge(a, b) answers, in constant time even for a vertex with many edges.
  std::unordered_set<uint64_t> joined;
  joined.reserve(static_cast<size_t>(edges->OwnChildCount()) / 2 + 1);
  for (int k = 0; k < edges->OwnChildCount(); ++k) {
    NumberScanner s(ValueOf(edges->ChildAt(k)));
    int a = 0;
    int b = 0;
    if (!s.Int(a) || !s.Int(b)) {
      faults.Add("\"e\" entry %d is not two numbers", k);
      continue;
    }
    ReportTail(faults, s.Rest(), EntryName("e", k), "two numbers (from to)", b);
    if (a == b) {
      faults.Add("\"e\" entry %d joins slot %d to itself", k, a);
      continue;
    }
    Vertex* va = g.At(a);
    Vertex* vb = g.At(b);
    if (!va || !vb) {
      faults.Add("\"e\" entry %d joins slot %d, which holds no vertex", k, va ? b : a);
      continue;
    }
    uint64_t lo = static_cast<uint32_t>(std::min(a, b));
    uint64_t hi = static_cast<uint32_t>(std::max(a, b));
    if (!joined.insert(lo << 32 | hi).second) continue;  // the other direction, already made
    float w = ConnectionWeight(va->X, va->Y, va->Z, vb->X, vb->Y, vb->Z, zSize);
    va->EdgeList.push_back(Edge{w, a, b});
    vb->EdgeList.push_back(Edge{w, b, a});
  }
  return faults.Finish();
}

void WalkGraph::FileAccess::Build(const WalkGraph& g, Document& doc) {
  doc.AddChild("graph", std::to_string(g.Count()).c_str());
  doc.AddChild("vertex", " ");
  doc.AddChild("edge", " ");
  char line[160];
  doc.Find("vertex");
  for (int i = 0; i < g.Count(); ++i) {
    const Vertex* v = g.At(i);
    if (!v) continue;
    std::snprintf(line, sizeof line, "%d %d %d %f %d", i, v->X, v->Y, static_cast<double>(v->Z),
                  v->PathId);
    doc.AddChild("v", line);
  }
  doc.Find("edge");
  for (int i = 0; i < g.Count(); ++i) {
    const Vertex* v = g.At(i);
    if (!v) continue;
    for (const Edge& e : v->Edges()) {
      std::snprintf(line, sizeof line, "%d %d", i, e.To);
      doc.AddChild("e", line);
    }
  }
  doc.GoRoot();
}

LoadResult WalkGraph::LoadGraph(const char* path, float zSize) {
  Clear();
  Document doc;
  if (!path || !doc.Load(path)) return LoadResult::Missing;
  LoadResult status = FileAccess::Read(*this, doc, path, zSize);
  FreeHint = 0;
  Changed();
  return status;
}

LoadResult WalkGraph::LoadGraphFromMemory(const char* data, size_t size, const char* name,
                                          float zSize) {
  Clear();
  Document doc;
  doc.LoadFromMemory(data ? data : "", data ? size : 0);
  LoadResult status = FileAccess::Read(*this, doc, name, zSize);
  FreeHint = 0;
  Changed();
  return status;
}

std::string WalkGraph::GraphText() const {
  Document doc;
  FileAccess::Build(*this, doc);
  return doc.SaveToString();
}

bool WalkGraph::SaveGraph(const char* path) const {
  Document doc;
  FileAccess::Build(*this, doc);
  if (path && doc.Save(path)) return true;
  Warn("walk graph %s: cannot write the file", path ? path : "");
  return false;
}

}  // namespace adv
