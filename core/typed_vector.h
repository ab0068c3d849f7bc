// TypedVector<T>: the engine's growable array for String, float and int, with its
// one-element-per-line text file.
//
// The Part lays the vector out as an exact-size array of owning pointers that is reallocated one
// entry longer on every insertion. That layout is not observable and makes a million insertions
// quadratic, so the elements live by value in a std::vector with amortised growth instead.
// Count, order, copying in and ownership behave as the Part says. A text element's characters
// never move when the vector grows (only the small String header does), so a CStr() pointer
// of an element stays valid until that element is changed or removed; a String& from At()
// is valid until the next insertion or removal, as with any std::vector.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/bigmem.h"
#include "core/files.h"
#include "core/string.h"

namespace adv {

namespace typed_vector_detail {

// Writes a line end, "ddvector::get wrong pos " and the index to standard output; exit 1.
[[noreturn]] void BadPos(int index);

// Element formatting for the text file: the text ("" for an unassigned one), "%f", "%d".
void AppendElement(std::string& out, const String& x);
void AppendElement(std::string& out, float x);
void AppendElement(std::string& out, int x);

// The reader of a vector text file over bytes in memory (no terminator needed).
class TextReader {
 public:
  TextReader(const char* data, size_t length) : Data(data), Length(length) {}
  // The next line without its line feed; false at the end of the data.
  bool NextLine(const char*& begin, size_t& n);
  // The next word delimited by C-locale white space (formatted input "%s"); false when none.
  bool NextWord(const char*& begin, size_t& n);
  size_t Remaining() const { return Length - Pos; }

 private:
  const char* Data;
  size_t Length;
  size_t Pos = 0;
};

// atoi / atof of one line (bounded; results defined for any bytes).
int LineToInt(const char* begin, size_t n);
float LineToFloat(const char* begin, size_t n);
// A text element from a word: the word up to a first zero byte, always assigned.
String WordToString(const char* begin, size_t n);

bool WriteVectorText(const char* path, const std::string& text);
// Writes the text (nothing for null) to standard output through the engine's message function.
void PrintText(const char* text);

}  // namespace typed_vector_detail

template <typename T>
class TypedVector {
  static_assert(std::is_same_v<T, String> || std::is_same_v<T, float> || std::is_same_v<T, int>,
                "TypedVector exists for String, float and int");
  static constexpr bool kText = std::is_same_v<T, String>;
  using Slot = T;

 public:
  TypedVector() = default;
  TypedVector(const TypedVector& other) { AppendAll(other); }
  TypedVector& operator=(const TypedVector& other) {
    Assign(other);
    return *this;
  }
  TypedVector(TypedVector&&) noexcept = default;
  TypedVector& operator=(TypedVector&&) noexcept = default;
  virtual ~TypedVector() = default;

  void PushBack(const T& x) { Items.push_back(Make(x)); }
  // Appends a default element (an unassigned text, or 0) and returns it: a reader fills it in
  // place instead of building a text and copying it in, which would allocate twice.
  T& PushBackDefault() { return Ref(Items.emplace_back()); }
  // Room for `n` elements in all, so that appending up to there does not move the elements.
  void Reserve(int n) {
    if (n > 0) Items.reserve(static_cast<size_t>(n));
  }
  void PushFront(const T& x) { Items.insert(Items.begin(), Make(x)); }

  T& At(int i) {
    Check(i);
    return Ref(Items[static_cast<size_t>(i)]);
  }
  const T& At(int i) const {
    Check(i);
    return Ref(Items[static_cast<size_t>(i)]);
  }
  void Set(int i, const T& x) {
    Check(i);
    Ref(Items[static_cast<size_t>(i)]) = x;
  }
  T& Back() { return At(Count() - 1); }
  const T& Back() const { return At(Count() - 1); }

  // `x` may be an element of this vector: it is copied before the vector is changed.
  void Fill(int n, const T& x) {
    T copy(x);
    Clear();
    if (n <= 0) return;
    Items.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) Items.push_back(Make(copy));
  }

  // A negative `from` searches from 0.
  int IndexOf(const T& x, int from = 0) const {
    for (int i = std::max(from, 0); i < Count(); ++i)
      if (Same(Ref(Items[static_cast<size_t>(i)]), x)) return i;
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
      std::swap(Items[static_cast<size_t>(i)], Items[static_cast<size_t>(std::rand() % n)]);
  }

  // Selection sort, ascending (the first of equal smallest elements wins); reversed afterwards
  // when `order` is not 1. When no two elements compare equal while being distinguishable
  // (an unassigned text, a float -0 or NaN), every correct sort gives the selection sort's
  // result, so a fast sort is used.
  void Sort(int order) {
    if (CanSortFast()) {
      std::sort(Items.begin(), Items.end(),
                [](const Slot& a, const Slot& b) { return Less(Ref(a), Ref(b)); });
    } else {
      size_t n = Items.size();
      for (size_t i = 0; i < n; ++i) {
        size_t m = i;
        for (size_t j = i + 1; j < n; ++j)
          if (Less(Ref(Items[j]), Ref(Items[m]))) m = j;
        if (m != i) std::swap(Items[i], Items[m]);
      }
    }
    if (order != 1) Reverse();
  }
  void Reverse() { std::reverse(Items.begin(), Items.end()); }

  // Assigning a vector to itself keeps it (the Part's Clear-then-append would empty it).
  void Assign(const TypedVector& other) {
    if (&other == this) return;
    Clear();
    AppendAll(other);
  }
  // Appending a vector to itself doubles it.
  void AppendAll(const TypedVector& other) {
    size_t n = other.Items.size();
    Items.reserve(Items.size() + n);
    for (size_t i = 0; i < n; ++i) Items.push_back(Make(Ref(other.Items[i])));
  }

  // Text vectors only: "ddvector : " and every element followed by ", ", no line end.
  void Print() const requires std::is_same_v<T, String> {
    // (if constexpr: clang 14 instantiates constrained members on explicit instantiation)
    if constexpr (kText) {
      typed_vector_detail::PrintText("ddvector : ");
      for (const Slot& s : Items) {
        typed_vector_detail::PrintText(Ref(s).CStr());
        typed_vector_detail::PrintText(", ");
      }
    }
  }

  // The text file: the count, then one element per line. False (with the report "Error opening
  // file: <reason>" on standard error) when the file cannot be written; the old file is kept.
  bool WriteFile(const char* path) const {
    std::string text;
    FormatText(text);
    return typed_vector_detail::WriteVectorText(path, text);
  }
  void FormatText(std::string& text) const {
    text.reserve(text.size() + 16 + Items.size() * (kText ? 16 : 12));
    typed_vector_detail::AppendElement(text, Count());
    text.push_back('\n');
    for (const Slot& s : Items) {
      typed_vector_detail::AppendElement(text, Ref(s));
      text.push_back('\n');
    }
  }

  // Clear(); reads the count from the first line, then at most that many elements. A file with
  // fewer elements than its count gives the elements it has. Returns Count(). A missing file
  // gives an empty vector and 0.
  int ReadFile(const char* path) {
    Clear();
    size_t length = 0;
    BigBlock data = ReadWholeFileBlock(path, &length);
    if (!data) return 0;
    return ReadText(data.get(), length);
  }
  // The same over a file's bytes in memory.
  int ReadText(const char* data, size_t length) {
    Clear();
    typed_vector_detail::TextReader reader(data, length);
    const char* begin;
    size_t n;
    if (!reader.NextLine(begin, n)) return 0;
    int count = typed_vector_detail::LineToInt(begin, n);
    if (count <= 0) return 0;
    // Never trust the count for the allocation: every element needs at least one byte.
    Items.reserve(std::min(static_cast<size_t>(count), reader.Remaining() / 2 + 1));
    for (int i = 0; i < count; ++i) {
      if constexpr (kText) {
        if (!reader.NextWord(begin, n)) break;
        Items.push_back(typed_vector_detail::WordToString(begin, n));
      } else {
        if (!reader.NextLine(begin, n)) break;
        if constexpr (std::is_same_v<T, int>)
          Items.push_back(typed_vector_detail::LineToInt(begin, n));
        else
          Items.push_back(typed_vector_detail::LineToFloat(begin, n));
      }
    }
    return Count();
  }

 private:
  static T& Ref(Slot& s) { return s; }
  static const T& Ref(const Slot& s) { return s; }
  static Slot Make(const T& x) { return x; }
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
    if constexpr (std::is_same_v<T, int>) {
      return true;
    } else {
      for (const Slot& s : Items) {
        if constexpr (kText) {
          if (!s.IsAssigned()) return false;
        } else {
          if (std::isnan(s) || (s == 0.0f && std::signbit(s))) return false;
        }
      }
      return true;
    }
  }
  void Check(int i) const {
    if (i < 0 || i >= Count()) typed_vector_detail::BadPos(i);
  }

  BigVector<Slot> Items;
};

extern template class TypedVector<String>;
extern template class TypedVector<float>;
extern template class TypedVector<int>;

}  // namespace adv
