// Data objects: loading and saving a 100,000-row "db" table in each of its three formats and
// a 1,000,000-element "vector", each against reading the same file line by line with
// std::getline (the reference). Bar: <= 3x the getline read.
//
// The engine and the reference run in turns, five rounds, and each side's best round counts.
// Times are the process's CPU time: the machine is shared, and wall time there measures the
// neighbours as much as the code (and a save's wait for the disk flush).
//
// Freed memory stays in the process between rounds (mallopt below). Otherwise glibc gives a
// freed table back to the kernel and every round pays again for fresh pages, which on a
// virtual machine costs more than the reading itself; the first round, with a cold heap, is
// shown beside the best.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "bench_support.h"
#include "bindings/db.h"
#include "bindings/vector.h"
#include "core/files.h"

using namespace adv;

namespace {

constexpr int kRows = 100000;
constexpr int kElements = 1000000;
constexpr int kRounds = 10;
constexpr double kBar = 3.0;

double NowMs() {
  return bench::CpuMs();
}

// A function that returns a time reports its own (to leave set-up and tear-down out of it).
using Timed = std::function<double()>;

Timed Plain(const std::function<void()>& fn) {
  return [fn] {
    const double t0 = NowMs();
    fn();
    return NowMs() - t0;
  };
}

Timed GetlineRead(const std::string& path) {
  return Plain([path] {
    static volatile size_t sink = 0;
    std::ifstream in(path);
    std::string line;
    size_t bytes = 0;
    while (std::getline(in, line)) bytes += line.size();
    sink = sink + bytes;
  });
}

void Header() {
  std::printf("Data objects (best of %d interleaved rounds, CPU time)\n", kRounds);
  std::printf("%-32s %10s %12s %10s %7s\n", "operation", "time", "first round", "getline", "ratio");
}

// Runs the engine and the reference in turns and prints the best of each and their ratio.
void Compare(const char* what, const Timed& engine, const Timed& reference) {
  double best = 1e300, first = 0, ref = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    const double ms = engine();
    if (round == 0) first = ms;
    best = std::min(best, ms);
    ref = std::min(ref, reference());
  }
  std::printf("%-32s %7.2f ms %9.2f ms %7.2f ms %6.2fx%s\n", what, best, first, ref, best / ref,
              best / ref <= kBar ? "" : "  OVER BAR");
}

// A table of adventure-like rows: a name, a room, a number, a flag and a sentence.
void FillTable(DbObject& db) {
  char text[64];
  for (int r = 0; r < kRows; ++r) {
    std::snprintf(text, sizeof text, "item%d", r);
    db.Add(-1, text);
    std::snprintf(text, sizeof text, "room%d", r % 97);
    db.Add(r, text);
    std::snprintf(text, sizeof text, "%d", r * 7);
    db.Add(r, text);
    db.Add(r, r % 2 ? "yes" : "no");
    db.Add(r, "look_at_the_old_door");
  }
}

std::string BehaviourText() {
  std::string out;
  char line[160];
  for (int r = 0; r < kRows; ++r) {
    if (r % 10 == 0) {
      std::snprintf(line, sizeof line, "group%d {\n", r);
      out += line;
    }
    std::snprintf(line, sizeof line, "  say ( \"item %d here\", %d ) # note\n", r, r % 97);
    out += line;
    if (r % 10 == 9) out += "}\n";
  }
  return out;
}

// A load into a fresh table; freeing the one before is not part of the figure.
Timed TableLoad(void (DbObject::*load)(const char*), const std::string& path) {
  auto kept = std::make_shared<std::unique_ptr<DbObject>>();
  return [=] {
    kept->reset();
    auto fresh = std::make_unique<DbObject>("d");
    const double t0 = NowMs();
    ((*fresh).*load)(path.c_str());
    const double ms = NowMs() - t0;
    *kept = std::move(fresh);
    return ms;
  };
}

// Likewise into a fresh vector of the given element type.
Timed VectorLoad(int elemType, const std::string& path) {
  auto kept = std::make_shared<std::unique_ptr<VectorObject>>();
  return [=] {
    kept->reset();
    auto fresh = std::make_unique<VectorObject>("l");
    fresh->ElemType = elemType;
    const double t0 = NowMs();
    fresh->Load(path.c_str());
    const double ms = NowMs() - t0;
    *kept = std::move(fresh);
    return ms;
  };
}

}  // namespace

int main() {
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest glibc accepts

  char dirTemplate[] = "/tmp/bench_data_XXXXXX";
  const char* dir = mkdtemp(dirTemplate);
  if (!dir) return 1;
  const std::string base(dir);
  const std::string csv = base + "/table.csv", script = base + "/table.txt",
                    beh = base + "/table.beh";
  const std::string ints = base + "/ints.vec", texts = base + "/texts.vec";

  Header();
  {
    DbObject table("t");
    FillTable(table);
    table.Separator = ';';
    table.Save(csv.c_str());
    table.SaveScript(script.c_str());
    WriteTextFile(BehaviourText().c_str(), beh.c_str());
  }

  Compare("db load (separated) 100k rows", TableLoad(&DbObject::Load, csv), GetlineRead(csv));
  {
    DbObject db("d");
    db.Load(csv.c_str());
    Compare("db save (separated) 100k rows", Plain([&] { db.Save(csv.c_str()); }),
            GetlineRead(csv));
  }
  Compare("db loadscript 100k rows", TableLoad(&DbObject::LoadScript, script), GetlineRead(script));
  {
    DbObject db("d");
    db.LoadScript(script.c_str());
    Compare("db savescript 100k rows", Plain([&] { db.SaveScript(script.c_str()); }),
            GetlineRead(script));
  }
  Compare("db loadbeh 100k lines", TableLoad(&DbObject::LoadBeh, beh), GetlineRead(beh));
  {
    VectorObject v("v");
    for (int i = 0; i < kElements; ++i) v.Ints.PushBack(i * 3 - 7);
    v.Ints.WriteFile(ints.c_str());
    Compare("vector load 1M ints", VectorLoad(VectorObject::kElemInt, ints), GetlineRead(ints));
    Compare("vector save 1M ints", Plain([&] { v.Ints.WriteFile(ints.c_str()); }),
            GetlineRead(ints));
  }
  {
    VectorObject v("v");
    v.ElemType = VectorObject::kElemString;
    char text[32];
    for (int i = 0; i < kElements; ++i) {
      std::snprintf(text, sizeof text, "word %d", i);
      v.Strings.PushBack(String(text));
    }
    v.Strings.WriteFile(texts.c_str());
    Compare("vector load 1M texts", VectorLoad(VectorObject::kElemString, texts),
            GetlineRead(texts));
    Compare("vector save 1M texts", Plain([&] { v.Strings.WriteFile(texts.c_str()); }),
            GetlineRead(texts));
  }

  for (const std::string& f : {csv, script, beh, ints, texts}) std::remove(f.c_str());
  rmdir(dir);
  return 0;
}
