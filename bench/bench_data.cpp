// Data objects: loading and saving a 100,000-row "db" table in each of its three formats and
// a 1,000,000-element "vector", each against reading the same file line by line with
// std::getline (the reference, measured in the same run). Bar: <= 2x the plain read.
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "bindings/db.h"
#include "bindings/vector.h"
#include "core/files.h"

using namespace adv;

namespace {

constexpr int kRows = 100000;
constexpr int kElements = 1000000;
constexpr int kRepeats = 5;

// Times are the process's CPU time: the machine is shared, and wall time there measures the
// neighbours as much as the code (and a save's wait for the disk flush).
double NowMs() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The best of kRepeats runs. A function that returns a time reports its own (to leave set-up
// and tear-down out of the figure).
double BestOfTimed(const std::function<double()>& fn) {
  double best = 1e300;
  for (int i = 0; i < kRepeats; ++i) best = std::min(best, fn());
  return best;
}
double BestMs(const std::function<void()>& fn) {
  return BestOfTimed([&] {
    const double t0 = NowMs();
    fn();
    return NowMs() - t0;
  });
}

double GetlineMs(const std::string& path) {
  volatile size_t sink = 0;
  return BestMs([&] {
    std::ifstream in(path);
    std::string line;
    size_t bytes = 0;
    while (std::getline(in, line)) bytes += line.size();
    sink = sink + bytes;
  });
}

void Report(const char* what, double ms, double refMs) {
  std::printf("%-34s %9.2f ms  %9.2f ms  %6.2fx %s\n", what, ms, refMs, ms / refMs,
              ms / refMs <= 2.0 ? "" : " OVER BAR");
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

}  // namespace

int main() {
  char dirTemplate[] = "/tmp/bench_data_XXXXXX";
  const char* dir = mkdtemp(dirTemplate);
  if (!dir) return 1;
  const std::string base(dir);
  const std::string csv = base + "/table.csv", script = base + "/table.txt",
                    beh = base + "/table.beh";
  const std::string ints = base + "/ints.vec", texts = base + "/texts.vec";

  std::printf("Data objects (best of %d)\n%-34s %12s %12s %7s\n", kRepeats, "operation", "time",
              "getline", "ratio");

  DbObject table("t");
  FillTable(table);
  table.Separator = ';';
  table.Save(csv.c_str());
  table.SaveScript(script.c_str());
  WriteTextFile(BehaviourText().c_str(), beh.c_str());

  // Loads go into an empty table; freeing the previous one is not part of the figure.
  auto loadMs = [](void (DbObject::*load)(const char*), const std::string& path) {
    std::unique_ptr<DbObject> db;
    return BestOfTimed([&] {
      db.reset();
      auto fresh = std::make_unique<DbObject>("d");
      const double t0 = NowMs();
      ((*fresh).*load)(path.c_str());
      const double ms = NowMs() - t0;
      db = std::move(fresh);
      return ms;
    });
  };
  {
    double ref = GetlineMs(csv);
    Report("db load (separated) 100k rows", loadMs(&DbObject::Load, csv), ref);
    DbObject db("d");
    db.Load(csv.c_str());
    Report("db save (separated) 100k rows", BestMs([&] { db.Save(csv.c_str()); }), ref);
  }
  {
    double ref = GetlineMs(script);
    Report("db loadscript 100k rows", loadMs(&DbObject::LoadScript, script), ref);
    DbObject db("d");
    db.LoadScript(script.c_str());
    Report("db savescript 100k rows", BestMs([&] { db.SaveScript(script.c_str()); }), ref);
  }
  {
    double ref = GetlineMs(beh);
    Report("db loadbeh 100k lines", loadMs(&DbObject::LoadBeh, beh), ref);
  }
  // Likewise into an empty vector.
  auto vectorLoadMs = [](int elemType, const std::string& path) {
    std::unique_ptr<VectorObject> v;
    return BestOfTimed([&] {
      v.reset();
      auto fresh = std::make_unique<VectorObject>("l");
      fresh->ElemType = elemType;
      const double t0 = NowMs();
      fresh->Load(path.c_str());
      const double ms = NowMs() - t0;
      v = std::move(fresh);
      return ms;
    });
  };
  {
    VectorObject v("v");
    for (int i = 0; i < kElements; ++i) v.Ints.PushBack(i * 3 - 7);
    v.Ints.WriteFile(ints.c_str());
    double ref = GetlineMs(ints);
    Report("vector load 1M ints", vectorLoadMs(VectorObject::kElemInt, ints), ref);
    Report("vector save 1M ints", BestMs([&] { v.Ints.WriteFile(ints.c_str()); }), ref);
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
    double ref = GetlineMs(texts);
    Report("vector load 1M texts", vectorLoadMs(VectorObject::kElemString, texts), ref);
    Report("vector save 1M texts", BestMs([&] { v.Strings.WriteFile(texts.c_str()); }), ref);
  }

  for (const std::string& f : {csv, script, beh, ints, texts}) std::remove(f.c_str());
  rmdir(dir);
  return 0;
}
