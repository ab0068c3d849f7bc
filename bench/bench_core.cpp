// Foundation readers and writers against plain C++ streams on the same files.
//
//   document: Document::Load / Document::Save of a key/value document of tens of thousands of
//             elements (several MB), against reading the same file with std::ifstream and
//             std::getline (and writing the same bytes with std::ofstream);
//   vectors:  TypedVector<int|float|String>::ReadFile / WriteFile of 1,000,000 elements,
//             against std::getline over the same file (and std::ofstream of the same bytes).
//
// Each figure is the best of several runs, in process CPU time, the engine and its reference
// taking turns. Ratio = ours / reference (lower is better).
//
// Freed memory stays in the process between rounds (mallopt in main), as in bench_data:
// otherwise glibc hands each freed vector back to the kernel and every round pays again for
// fresh pages, which on a virtual machine costs more than the reading itself.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "core/document.h"
#include "core/files.h"
#include "core/typed_vector.h"

using namespace adv;

namespace {

constexpr int kRuns = 5;

// Process CPU time (user + system) rather than wall time: the machine's two cores are shared
// with builds and fuzzers, and CPU time is what the code itself costs. Waiting for the disk
// (the fsync of a save) is therefore not counted.
using bench::CpuMs;

double BestMs(const std::function<void()>& body) {
  double best = 1e300;
  for (int i = 0; i < kRuns; ++i) {
    double start = CpuMs();
    body();
    double took = CpuMs() - start;
    if (took < best) best = took;
  }
  return best;
}

// The reference reader: every line of the file through std::getline.
size_t GetlineRead(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  size_t bytes = 0;
  while (std::getline(in, line)) bytes += line.size() + 1;
  return bytes;
}

// The reference writers: the same lines (document) or the same elements, formatted by the
// stream ("%f" is std::fixed with precision 6), through std::ofstream.
void StreamWriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& line : lines) out << line << '\n';
}

template <typename T>
void StreamWriteVector(const std::string& path, const TypedVector<T>& v) {
  std::ofstream out(path, std::ios::binary);
  out << std::fixed << std::setprecision(6);
  out << v.Count() << '\n';
  for (int i = 0; i < v.Count(); ++i) {
    if constexpr (std::is_same_v<T, String>)
      out << v.At(i).CStr() << '\n';
    else
      out << v.At(i) << '\n';
  }
}

// The engine and its reference in turns, kRuns times each; the best of each side. `untimed`
// runs before each of ours, outside the timing.
std::pair<double, double> InTurns(
    const std::function<void()>& ours, const std::function<void()>& reference,
    const std::function<void()>& untimed = [] {}) {
  double best = 1e300, ref = 1e300;
  for (int i = 0; i < kRuns; ++i) {
    untimed();
    double start = CpuMs();
    ours();
    best = std::min(best, CpuMs() - start);
    start = CpuMs();
    reference();
    ref = std::min(ref, CpuMs() - start);
  }
  return {best, ref};
}

volatile size_t Sink;

// Vector reads: ReadFile into a fresh vector, the previous one freed outside the timing, in
// turns with the getline read of the same file; the best of each side.
template <typename T>
std::pair<double, double> ReadAgainstGetline(const std::string& path) {
  double best = 1e300, reference = 1e300;
  std::unique_ptr<TypedVector<T>> kept;
  for (int i = 0; i < kRuns; ++i) {
    kept.reset();
    auto fresh = std::make_unique<TypedVector<T>>();
    double start = CpuMs();
    Sink = static_cast<size_t>(fresh->ReadFile(path.c_str()));
    best = std::min(best, CpuMs() - start);
    kept = std::move(fresh);
    start = CpuMs();
    Sink = GetlineRead(path);
    reference = std::min(reference, CpuMs() - start);
  }
  return {best, reference};
}

void Row(const char* what, double ours, double reference, const char* refName) {
  std::printf("%-34s %9.1f ms   %-22s %9.1f ms   ratio %.2f\n", what, ours, refName, reference,
              ours / reference);
}

}  // namespace

int main() {
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  std::string dir =
      (std::filesystem::temp_directory_path() / ("bench-foundation-" + std::to_string(getpid())))
          .string();
  std::filesystem::create_directories(dir);

  // A document: 40,000 elements under the root, each with a value and two children.
  const int kElements = 40000;
  Document doc("document", "");
  for (int i = 0; i < kElements; ++i) {
    std::string key = "element" + std::to_string(i % 97);
    std::string value = "value number " + std::to_string(i) + " with some words after it, x y z";
    doc.GoRoot();
    doc.AddChild(key.c_str(), value.c_str());
  }
  doc.Rewind();
  for (int i = 0; i < kElements; ++i) {
    // The cursor walks the root's children; each gets two leaves.
    doc.AddChild("x", "10 20 30");
    doc.AddChild("name", "a/path/to/some/file.png");
    doc.NextSibling();
  }
  std::string docPath = dir + "/document.txt";
  std::string docText = doc.SaveToString();
  std::printf(
      "Foundation benchmark: document of %d elements (%.1f MB), vectors of 1,000,000 elements; "
      "best of %d, CPU ms\n\n",
      kElements * 3 + 1, static_cast<double>(docText.size()) / 1e6, kRuns);

  std::vector<std::string> docLines;
  {
    std::istringstream in(docText);
    std::string line;
    while (std::getline(in, line)) docLines.push_back(line);
  }
  auto [saveMs, streamWriteDoc] = InTurns([&] { doc.Save(docPath.c_str()); },
                                          [&] { StreamWriteLines(docPath + ".ref", docLines); });
  // Each load goes into a fresh document; the one before is freed outside the timing.
  std::unique_ptr<Document> loaded;
  auto [loadMs, getlineDoc] = InTurns(
      [&] {
        loaded->Load(docPath.c_str());
        Sink = static_cast<size_t>(loaded->OwnChildCount());
      },
      [&] { Sink = GetlineRead(docPath); }, [&] { loaded = std::make_unique<Document>(); });
  Row("Document::Load", loadMs, getlineDoc, "ifstream+getline");
  Row("Document::Save (temp file + rename)", saveMs, streamWriteDoc, "ofstream <<");

  const int kCount = 1000000;
  {
    TypedVector<int> v;
    for (int i = 0; i < kCount; ++i) v.PushBack(i * 37 - 5000000);
    std::string path = dir + "/ints.txt";
    auto [write, refWrite] =
        InTurns([&] { v.WriteFile(path.c_str()); }, [&] { StreamWriteVector(path + ".ref", v); });
    auto [read, refRead] = ReadAgainstGetline<int>(path);
    Row("TypedVector<int>::ReadFile", read, refRead, "ifstream+getline");
    Row("TypedVector<int>::WriteFile", write, refWrite, "ofstream <<");
  }
  {
    TypedVector<float> v;
    for (int i = 0; i < kCount; ++i) v.PushBack(static_cast<float>(i) * 0.37f - 1000.0f);
    std::string path = dir + "/floats.txt";
    auto [write, refWrite] =
        InTurns([&] { v.WriteFile(path.c_str()); }, [&] { StreamWriteVector(path + ".ref", v); });
    auto [read, refRead] = ReadAgainstGetline<float>(path);
    Row("TypedVector<float>::ReadFile", read, refRead, "ifstream+getline");
    Row("TypedVector<float>::WriteFile", write, refWrite, "ofstream <<");
  }
  {
    TypedVector<String> v;
    for (int i = 0; i < kCount; ++i) {
      std::string word = "word" + std::to_string(i);
      v.PushBack(String(word.c_str()));
    }
    std::string path = dir + "/texts.txt";
    auto [write, refWrite] =
        InTurns([&] { v.WriteFile(path.c_str()); }, [&] { StreamWriteVector(path + ".ref", v); });
    auto [read, refRead] = ReadAgainstGetline<String>(path);
    Row("TypedVector<String>::ReadFile", read, refRead, "ifstream+getline");
    Row("TypedVector<String>::WriteFile", write, refWrite, "ofstream <<");
  }
  {
    // Growth: 1,000,000 PushBack calls (an exact-size array grown by one entry per insertion
    // would copy ~5e11 pointers).
    double push = BestMs([] {
      TypedVector<int> v;
      for (int i = 0; i < kCount; ++i) v.PushBack(i);
      Sink = static_cast<size_t>(v.Count());
    });
    std::printf("%-34s %9.1f ms\n", "TypedVector<int> 1,000,000 PushBack", push);
  }

  std::filesystem::remove_all(dir);
  return 0;
}
