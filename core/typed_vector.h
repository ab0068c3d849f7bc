// TypedVector<T>: the engine's growable array for String, float and int, with its
// one-element-per-line text file.
//
// The elements live by value in a std::vector, which grows in amortised steps: an exact-size
// array reallocated one entry longer on every insertion would make a million insertions
// quadratic, and its layout is not observable. Count, order, copying in and ownership behave
// as for any array of copies. A String& from At() is valid until the next insertion or
// removal.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/random.h"
#include "core/string.h"

namespace adv {

namespace typed_vector_detail {

// Writes a line end, "ddvector::get wrong pos " and the index to standard output; exit 1.
[[noreturn]] void BadPos(int index);

// Element formatting for the text file: the text ("" for an unassigned one), "%f", "%d".
void AppendElement(std::string& out, const String& x);
void AppendElement(std::string& out, float x);
void AppendElement(std::string& out, int x);

// Writes the text (nothing for null) to standard output through the engine's message function.
void PrintText(const char* text);

}  // namespace typed_vector_detail

template <typename T>
class TypedVector {
  static_assert(std::is_same_v<T, String> || std::is_same_v<T, float> || std::is_same_v<T, int>,
                "TypedVector exists for String, float and int");
  static constexpr bool kText = std::is_same_v<T, String>;

 public:
  TypedVector() = default;
  TypedVector(const TypedVector& other) = default;
  TypedVector& operator=(const TypedVector& other) {
    Assign(other);
    return *this;
  }
  TypedVector(TypedVector&&) noexcept = default;
  TypedVector& operator=(TypedVector&&) noexcept = default;
  virtual ~TypedVector() = default;

  void PushBack(const T& x) { Items.push_back(x); }
  void PushBack(T&& x) { Items.push_back(std::move(x)); }
  // Room for `n` elements in all, so that a reader that knows how many come grows once.
  void Reserve(int n) {
    if (n > 0) Items.reserve(static_cast<size_t>(n));
  }
  void PushFront(const T& x) { Items.insert(Items.begin(), x); }

  T& At(int i) {
    Check(i);
    return Items[static_cast<size_t>(i)];
  }
  const T& At(int i) const {
    Check(i);
    return Items[static_cast<size_t>(i)];
  }
  void Set(int i, const T& x) {
    Check(i);
    Items[static_cast<size_t>(i)] = x;
  }
  T& Back() { return At(Count() - 1); }
  const T& Back() const { return At(Count() - 1); }

  // `x` may be an element of this vector: it is copied before the vector is changed.
  void Fill(int n, const T& x) {
    T copy(x);
    Clear();
    if (n > 0) Items.assign(static_cast<size_t>(n), copy);
  }

  // A negative `from` searches from 0.
  int IndexOf(const T& x, int from = 0) const {
    for (int i = std::max(from, 0); i < Count(); ++i)
      if (Same(Items[static_cast<size_t>(i)], x)) return i;
    return -1;
  }
  bool Contains(const T& x) const { return IndexOf(x, 0) != -1; }
  void Remove(const T& x) {
    int i = IndexOf(x, 0);
    if (i >= 0) Items.erase(Items.begin() + i);
  }
  void RemoveAt(int i) {
    Check(i);
    Items.erase(Items.begin() + i);
  }
  void Clear() {
    Items.clear();
    Items.shrink_to_fit();
  }
  int Count() const { return static_cast<int>(Items.size()); }

  void Swap(int i, int j) {
    Check(i);
    Check(j);
    std::swap(Items[static_cast<size_t>(i)], Items[static_cast<size_t>(j)]);
  }
  void Shuffle() {
    int n = Count();
    for (int i = 0; i < n; ++i)
      std::swap(Items[static_cast<size_t>(i)], Items[static_cast<size_t>(RandomInt() % n)]);
  }

  // Selection sort, ascending (the first of equal smallest elements wins); reversed afterwards
  // when `order` is not 1. When no two elements compare equal while being distinguishable
  // (an unassigned text, a float -0 or NaN), every correct sort gives the selection sort's
  // result, so a fast sort is used.
  void Sort(int order) {
    if (CanSortFast()) {
      std::sort(Items.begin(), Items.end(), Less);
    } else {
      size_t n = Items.size();
      for (size_t i = 0; i < n; ++i) {
        size_t m = i;
        for (size_t j = i + 1; j < n; ++j)
          if (Less(Items[j], Items[m])) m = j;
        if (m != i) std::swap(Items[i], Items[m]);
      }
    }
    if (order != 1) Reverse();
  }
  void Reverse() { std::reverse(Items.begin(), Items.end()); }

  // Assigning a vector to itself keeps it (clearing first would empty it).
  void Assign(const TypedVector& other) {
    if (&other != this) Items = other.Items;
  }
  // Appending a vector to itself doubles it.
  void AppendAll(const TypedVector& other) {
    const size_t n = other.Items.size();
    Items.reserve(Items.size() + n);
    for (size_t i = 0; i < n; ++i) Items.push_back(other.Items[i]);
  }

  // Text vectors only: "ddvector : " and every element followed by ", ", no line end.
  void Print() const requires std::is_same_v<T, String> {
    // (if constexpr: clang 14 instantiates constrained members on explicit instantiation)
    if constexpr (kText) {
      typed_vector_detail::PrintText("ddvector : ");
      for (const T& s : Items) {
        typed_vector_detail::PrintText(s.CStr());
        typed_vector_detail::PrintText(", ");
      }
    }
  }

  // The text file: the count, then one element per line. False, with the report
  // "Error opening file <path>: <reason>" on standard error, when the file cannot be written;
  // the old file is kept.
  bool WriteFile(const char* path) const;
  // Appends the text of the file to `text`.
  void FormatText(std::string& text) const;

  // Clear(); reads the count from the first line, then at most that many elements: a text as
  // one word delimited by white space, a number as one line (atof / atoi). A file with fewer
  // elements than its count gives the elements it has. Returns Count(). A missing file gives
  // an empty vector and 0.
  int ReadFile(const char* path);
  // The same over a file's bytes in memory.
  int ReadText(const char* data, size_t length);

 private:
  static bool Same(const T& a, const T& b) {
    if constexpr (kText)
      return a.Equals(b);
    else
      return a == b;
  }
  static bool Less(const T& a, const T& b) {
    if constexpr (kText)
      return a.Compare(b.CStr()) < 0;
    else
      return a < b;
  }
  bool CanSortFast() const {
    for (const T& x : Items) {
      if constexpr (kText) {
        if (!x.IsAssigned()) return false;
      } else if constexpr (std::is_same_v<T, float>) {
        if (std::isnan(x) || (x == 0.0f && std::signbit(x))) return false;
      }
    }
    return true;
  }
  void Check(int i) const {
    if (i < 0 || i >= Count()) typed_vector_detail::BadPos(i);
  }

  std::vector<T> Items;
};

extern template class TypedVector<String>;
extern template class TypedVector<float>;
extern template class TypedVector<int>;

}  // namespace adv
