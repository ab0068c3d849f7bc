// TypedVector<T> and its text file.
#include "core/typed_vector.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/fatal_stop.h"
#include "support/temp_dir.h"

using namespace adv;

namespace {

// Copies the elements out through At so gtest can compare and print them as a std::vector.
template <typename T>
std::vector<T> Items(const TypedVector<T>& v) {
  std::vector<T> out;
  for (int i = 0; i < v.Count(); ++i) out.push_back(v.At(i));
  return out;
}

std::vector<std::string> Texts(const TypedVector<String>& v) {
  std::vector<std::string> out;
  // An unassigned String has a null CStr; it shows as "<null>" so it can be told from the empty
  // text, and because a std::string cannot be built from a null pointer.
  for (int i = 0; i < v.Count(); ++i) out.push_back(v.At(i).CStr() ? v.At(i).CStr() : "<null>");
  return out;
}

// Builds the vector by PushBack in order, so element i of the result is items[i].
template <typename T>
TypedVector<T> Make(const std::vector<T>& items) {
  TypedVector<T> v;
  for (const T& x : items) v.PushBack(x);
  return v;
}

TypedVector<String> MakeTexts(const std::vector<const char*>& items) {
  TypedVector<String> v;
  for (const char* x : items) v.PushBack(String(x));
  return v;
}

TEST(TypedVector, BasicOperations) {
  TypedVector<int> v;
  EXPECT_EQ(v.Count(), 0);
  v.PushBack(2);
  v.PushBack(3);
  v.PushFront(1);
  EXPECT_EQ(Items(v), (std::vector<int>{1, 2, 3}));
  v.Set(1, 20);
  EXPECT_EQ(v.Back(), 3);
  EXPECT_EQ(v.IndexOf(20, 0), 1);
  // IndexOf starts at the given position: 20 sits at index 1, so a search from 2 finds nothing.
  EXPECT_EQ(v.IndexOf(20, 2), -1);
  EXPECT_EQ(v.IndexOf(1, -5), 0);  // a negative start searches from 0
  EXPECT_TRUE(v.Contains(3));
  EXPECT_FALSE(v.Contains(4));
  v.Remove(20);
  // Removing a value that is not there leaves the vector as it was.
  v.Remove(99);
  EXPECT_EQ(Items(v), (std::vector<int>{1, 3}));
  v.RemoveAt(0);
  EXPECT_EQ(Items(v), (std::vector<int>{3}));
  // Fill replaces the contents with the given number of copies; the negative count below leaves
  // the vector empty instead of failing.
  v.Fill(3, 7);
  EXPECT_EQ(Items(v), (std::vector<int>{7, 7, 7}));
  v.Fill(-2, 7);
  EXPECT_EQ(v.Count(), 0);
  v.PushBack(1);
  v.PushBack(2);
  v.Swap(0, 1);
  EXPECT_EQ(Items(v), (std::vector<int>{2, 1}));
  v.Clear();
  EXPECT_EQ(v.Count(), 0);
}

TEST(TypedVector, TextElementsAreCopiesAndStayPut) {
  TypedVector<String> v;
  String a("alpha");
  v.PushBack(a);
  v.PushBack("beta");
  a.Assign("changed");
  EXPECT_EQ(Texts(v), (std::vector<std::string>{"alpha", "beta"}));
  // An element's characters stay put while the vector grows.
  const char* first = v.At(0).CStr();
  // The thousand pushes make the vector grow; the check below holds only if an element's
  // characters are not moved when it does.
  for (int i = 0; i < 1000; ++i) v.PushBack("x");
  EXPECT_EQ(v.At(0).CStr(), first);
  EXPECT_STREQ(first, "alpha");
  // Each of these two calls passes an element of the vector itself, which must survive any growth
  // the call causes; afterwards the order is beta, alpha, beta, the x's, alpha.
  v.PushBack(v.At(0));  // pushing one of its own elements
  v.PushFront(v.At(1));
  EXPECT_STREQ(v.Back().CStr(), "alpha");
  EXPECT_STREQ(v.At(0).CStr(), "beta");
  // Dropping the front and then everything past index 1 leaves alpha, beta.
  v.RemoveAt(0);
  while (v.Count() > 2) v.RemoveAt(2);
  // Text equality follows String::Equals: unassigned differs from the empty text.
  TypedVector<String> w;
  w.PushBack(String(""));
  w.PushBack(String());
  // The unassigned String matches only the unassigned element at 1, and the empty text only the
  // element at 0.
  EXPECT_EQ(w.IndexOf(String(), 0), 1);
  EXPECT_EQ(w.IndexOf(String(""), 0), 0);
  // Fill with one of the vector's own elements.
  v.Fill(2, v.At(1));
  EXPECT_EQ(Texts(v), (std::vector<std::string>{"beta", "beta"}));
  // Setting an element to itself must leave it intact; Remove then drops one of the two "beta"
  // elements, so one remains.
  v.Set(0, v.At(0));
  v.Remove(v.At(0));
  EXPECT_EQ(Texts(v), (std::vector<std::string>{"beta"}));
}

TEST(TypedVector, AssignAppendAllAndSelf) {
  TypedVector<float> a = Make<float>({1.5f, 2.5f});
  TypedVector<float> b;
  b.PushBack(9.0f);
  // Assign replaces the 9.0 rather than adding to it.
  b.Assign(a);
  EXPECT_EQ(Items(b), (std::vector<float>{1.5f, 2.5f}));
  b.AppendAll(a);
  EXPECT_EQ(Items(b), (std::vector<float>{1.5f, 2.5f, 1.5f, 2.5f}));
  // Assigning a vector to itself keeps it; appending it to itself doubles it.
  a.Assign(a);
  EXPECT_EQ(Items(a), (std::vector<float>{1.5f, 2.5f}));
  a.AppendAll(a);
  EXPECT_EQ(Items(a), (std::vector<float>{1.5f, 2.5f, 1.5f, 2.5f}));
  // Appending a text vector to itself must copy each String, giving four elements.
  TypedVector<String> t = MakeTexts({"x", "y"});
  t.AppendAll(t);
  EXPECT_EQ(Texts(t), (std::vector<std::string>{"x", "y", "x", "y"}));
  // The copy holds its own texts, so changing it leaves t as it was.
  TypedVector<String> copy(t);
  copy.Set(0, "z");
  EXPECT_STREQ(t.At(0).CStr(), "x");
}

TEST(TypedVector, SortAndReverse) {
  struct IntCase {
    std::vector<int> items;
    int order;
    std::vector<int> sorted;
  };
  const std::vector<IntCase> ints = {
      {{3, 1, 2}, 1, {1, 2, 3}},         {{3, 1, 2}, 0, {3, 2, 1}},
      {{3, 1, 2}, 7, {3, 2, 1}},         {{}, 1, {}},
      {{5, -5, 0, 5}, 1, {-5, 0, 5, 5}},
  };
  for (const IntCase& c : ints) {
    TypedVector<int> v = Make(c.items);
    // Order 1 sorts ascending; the cases show that 0, and any other value such as 7, sort
    // descending.
    v.Sort(c.order);
    EXPECT_EQ(Items(v), c.sorted);
  }
  struct TextCase {
    std::vector<const char*> items;
    int order;
    std::vector<std::string> sorted;
  };
  // In the text order a text comes before any proper prefix of it, and the empty text after "a",
  // as the cases below show.
  const std::vector<TextCase> texts = {
      {{"b", "abc", "ab", "a"},
       1,
       {"abc", "ab", "a", "b"}},  // a longer text sorts before its prefix
      {{"b", "abc", "ab", "a"}, 0, {"b", "a", "ab", "abc"}},
      {{"\xc3\xa9", "z", "a"}, 1, {"a", "z", "\xc3\xa9"}},  // bytes >= 0x80 sort last
      {{"", "a"}, 1, {"a", ""}},
  };
  for (const TextCase& c : texts) {
    TypedVector<String> v = MakeTexts(c.items);
    v.Sort(c.order);
    EXPECT_EQ(Texts(v), c.sorted);
  }
  TypedVector<int> r = Make<int>({1, 2, 3});
  r.Reverse();
  EXPECT_EQ(Items(r), (std::vector<int>{3, 2, 1}));
}

// The selection sort, written out plainly, as the reference for the fast path.
template <typename T, typename Less>
std::vector<T> SelectionSort(std::vector<T> v, int order, Less less) {
  // Each pass picks the first smallest remaining element by strict less and swaps it into place,
  // so the placement of equal or unordered values (NaN, -0 and 0) is fixed and can be matched
  // exactly.
  for (size_t i = 0; i < v.size(); ++i) {
    size_t m = i;
    for (size_t j = i + 1; j < v.size(); ++j)
      if (less(v[j], v[m])) m = j;
    std::swap(v[i], v[m]);
  }
  // Descending is the ascending result reversed, not a sort with the opposite comparison, so ties
  // come out in mirrored order.
  if (order != 1) std::reverse(v.begin(), v.end());
  return v;
}

TEST(TypedVector, SortMatchesTheSelectionSortExactly) {
  // A fixed seed makes every run draw the same 200 rounds, so a failure repeats.
  std::srand(7);
  for (int round = 0; round < 200; ++round) {
    // n runs from 0 to 39, so empty and one-element vectors occur too.
    int n = std::rand() % 40;
    // Rounds alternate between descending (0) and ascending (1).
    int order = round % 2;
    std::vector<float> floats;
    std::vector<std::string> words;
    for (int i = 0; i < n; ++i) {
      int pick = std::rand() % 12;
      // Equal but distinguishable values: -0 and 0, NaN.
      float x = pick == 0   ? -0.0f
                : pick == 1 ? 0.0f
                : pick == 2 ? NAN
                            : static_cast<float>(std::rand() % 5);
      floats.push_back(x);
      // Each word is zero to two copies of 'a' or 'b', so duplicates and empty words are frequent.
      words.push_back(std::string(static_cast<size_t>(std::rand() % 3),
                                  static_cast<char>('a' + std::rand() % 2)));
    }
    TypedVector<float> fv = Make(floats);
    fv.Sort(order);
    std::vector<float> expect =
        SelectionSort(floats, order, [](float a, float b) { return a < b; });
    std::vector<float> got = Items(fv);
    ASSERT_EQ(got.size(), expect.size());
    for (size_t i = 0; i < got.size(); ++i) {
      // NaN never equals itself, so NaN positions are compared with isnan, and values only for the
      // other elements.
      EXPECT_EQ(std::isnan(got[i]), std::isnan(expect[i])) << round << " " << i;
      if (!std::isnan(got[i])) {
        EXPECT_EQ(got[i], expect[i]);
        // -0 equals 0 under ==, so the sign bit is what shows the two zeros landed where the
        // reference puts them.
        EXPECT_EQ(std::signbit(got[i]), std::signbit(expect[i])) << round << " " << i;
      }
    }
    // Texts, with some unassigned among them (they compare like the empty text).
    TypedVector<String> tv;
    std::vector<std::string> shown;
    for (size_t i = 0; i < words.size(); ++i) {
      // Empty words at even positions become unassigned Strings, so both kinds of empty value
      // appear together.
      bool unassigned = words[i].empty() && i % 2 == 0;
      tv.PushBack(unassigned ? String() : String(words[i].c_str()));
      shown.push_back(unassigned ? "<null>" : words[i]);
    }
    tv.Sort(order);
    std::vector<std::string> expectText =
        SelectionSort(shown, order, [](const std::string& a, const std::string& b) {
          // The reference compares through String::Compare, with null standing for an unassigned
          // text, so it uses the same order as the vector.
          String x(a == "<null>" ? nullptr : a.c_str());
          return x.Compare(b == "<null>" ? nullptr : b.c_str()) < 0;
        });
    EXPECT_EQ(Texts(tv), expectText) << round;
  }
}

TEST(TypedVector, ShuffleKeepsTheElements) {
  // With the seed fixed the shuffle repeats; the test checks only that sorting the result gives
  // back 0 to 99.
  std::srand(1);
  TypedVector<int> v;
  for (int i = 0; i < 100; ++i) v.PushBack(i);
  v.Shuffle();
  std::vector<int> items = Items(v);
  std::sort(items.begin(), items.end());
  for (int i = 0; i < 100; ++i) EXPECT_EQ(items[static_cast<size_t>(i)], i);
  // An empty vector must come through Shuffle unchanged.
  TypedVector<int> empty;
  empty.Shuffle();
  EXPECT_EQ(empty.Count(), 0);
}

TEST(TypedVector, PrintWritesTheElements) {
  TypedVector<String> v = MakeTexts({"a", "b c"});
  v.PushBack(String());
  testing::internal::CaptureStdout();
  v.Print();
  // Print writes through stdout's buffer; flushing before the capture ends makes sure all of its
  // output is collected.
  std::fflush(stdout);
  // The output is the "ddvector : " prefix and each element followed by ", ", with nothing for the
  // unassigned one and no line feed.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ddvector : a, b c, , ");
}

TEST(TypedVector, WrongPositionIsFatal) {
  struct Case {
    int index;
    const char* message;
    std::function<void(TypedVector<int>&)> op;
  };
  // Every message names ddvector::get with the bad position, whichever method received it; for
  // Swap it is the second, out-of-range index.
  const std::vector<Case> cases = {
      {-1, "\nddvector::get wrong pos -1", [](TypedVector<int>& v) { v.At(-1); }},
      {3, "\nddvector::get wrong pos 3", [](TypedVector<int>& v) { v.At(3); }},
      {5, "\nddvector::get wrong pos 5", [](TypedVector<int>& v) { v.Set(5, 1); }},
      {-2, "\nddvector::get wrong pos -2", [](TypedVector<int>& v) { v.RemoveAt(-2); }},
      {9, "\nddvector::get wrong pos 9", [](TypedVector<int>& v) { v.Swap(0, 9); }},
  };
  for (const Case& c : cases) {
    // Each operation runs on a fresh three-element vector inside StopOf, whose Status must be 1
    // and whose Out must be the exact message.
    const FatalStop stop = StopOf([&] {
      TypedVector<int> v = Make<int>({1, 2, 3});
      c.op(v);
    });
    EXPECT_EQ(stop.Status, 1) << c.index;
    EXPECT_EQ(stop.Out, c.message);
  }
  // Back on an empty vector asks for position Count() - 1, which is -1.
  const FatalStop stop = StopOf([] {
    TypedVector<String> v;
    v.Back();
  });
  EXPECT_EQ(stop.Status, 1);
  EXPECT_EQ(stop.Out, "\nddvector::get wrong pos -1");
}

TEST(TypedVector, AtOutOfRangeStopsWithStatusOne) {
  TypedVector<int> v = Make<int>({1, 2, 3});
  // An empty float vector, so Back reports -1 here just as it does for texts.
  TypedVector<float> f;
  const struct {
    std::function<void()> Op;
    const char* Out;
  } cases[] = {
      {[&] { v.At(-1); }, "\nddvector::get wrong pos -1"},
      {[&] { v.At(3); }, "\nddvector::get wrong pos 3"},
      {[&] { f.Back(); }, "\nddvector::get wrong pos -1"},
  };
  for (const auto& c : cases) {
    const FatalStop stop = StopOf(c.Op);
    EXPECT_EQ(stop.Status, 1) << c.Out;
    EXPECT_EQ(stop.Out, c.Out);
  }
}

TEST(TypedVectorFile, WritesOneValuePerLine) {
  TempDir dir;
  struct Case {
    std::function<bool(const char*)> write;
    std::string text;
  };
  // The file holds the count on its first line and one element per line after it.
  const std::vector<Case> cases = {
      {[](const char* p) {
         return Make<int>({1, -2, 30}).WriteFile(p);
       },
       "3\n1\n-2\n30\n"},
      {[](const char* p) {
         // Floats are written with six decimals as %f gives them; 3.0e10f is stored as the nearest
         // float, which prints as 30000001024.
         return Make<float>({1.5f, -0.25f, 3.0e10f}).WriteFile(p);
       },
       "3\n1.500000\n-0.250000\n30000001024.000000\n"},
      {[](const char* p) {
         return MakeTexts({"a", "b c", ""}).WriteFile(p);
       },
       "3\na\nb c\n\n"},
      {[](const char* p) { return TypedVector<int>().WriteFile(p); }, "0\n"},
      // An unassigned text writes an empty line.
      {[](const char* p) {
         TypedVector<String> v;
         v.PushBack(String());
         return v.WriteFile(p);
       },
       "1\n\n"},
  };
  for (const Case& c : cases) {
    std::string path = dir.File("v.txt");
    // Every case writes the same path, so each write must replace what the previous case left.
    ASSERT_TRUE(c.write(path.c_str()));
    EXPECT_EQ(ReadFile(path), c.text);
  }
}

TEST(TypedVectorFile, FloatsPrintAsPrintfDoes) {
  std::srand(3);
  for (int i = 0; i < 2000; ++i) {
    // Two rand() results are mixed into one bit pattern and copied into a float, so besides
    // ordinary values x may be NaN, an infinity or very large.
    unsigned bits = (static_cast<unsigned>(std::rand()) << 16) ^ static_cast<unsigned>(std::rand());
    float x;
    std::memcpy(&x, &bits, sizeof x);
    // Every third value is instead a short decimal from 0 to 99.999.
    if (i % 3 == 0) x = static_cast<float>(std::rand() % 100000) / 1000.0f;
    std::string got;
    typed_vector_detail::AppendElement(got, x);
    char expect[128];
    // The reference is printf's %f on the value widened to double, which is what variadic printing
    // of a float does.
    std::snprintf(expect, sizeof expect, "%f", static_cast<double>(x));
    EXPECT_EQ(got, expect) << bits;
  }
}

TEST(TypedVectorFile, RoundTrips) {
  TempDir dir;
  std::string path = dir.File("v.txt");
  TypedVector<String> texts = MakeTexts({"a", "b", "c"});
  ASSERT_TRUE(texts.WriteFile(path.c_str()));
  TypedVector<String> back;
  EXPECT_EQ(back.ReadFile(path.c_str()), 3);
  EXPECT_EQ(Texts(back), (std::vector<std::string>{"a", "b", "c"}));
  // One element holding "a b" comes back as two words.
  ASSERT_TRUE(MakeTexts({"a b"}).WriteFile(path.c_str()));
  EXPECT_EQ(back.ReadFile(path.c_str()), 1);  // the count says one; the first word only
  // With a count of two, the words "a" and "b" fill both places and "c" is never read, since texts
  // are read as whitespace-separated words.
  ASSERT_TRUE(MakeTexts({"a b", "c"}).WriteFile(path.c_str()));
  EXPECT_EQ(back.ReadFile(path.c_str()), 2);
  EXPECT_EQ(Texts(back), (std::vector<std::string>{"a", "b"}));

  // These floats print exactly at six decimals, so writing and reading gives the same values back.
  TypedVector<float> floats = Make<float>({0.5f, -1.25f, 1000000.0f, 0.0f});
  ASSERT_TRUE(floats.WriteFile(path.c_str()));
  TypedVector<float> fback;
  EXPECT_EQ(fback.ReadFile(path.c_str()), 4);
  EXPECT_EQ(Items(fback), Items(floats));

  TypedVector<int> ints;
  // The values run from -3959500 to 3951581; INT_MIN and INT_MAX add the ends of the range, for
  // 1002 elements in all.
  for (int i = -500; i < 500; ++i) ints.PushBack(i * 7919);
  ints.PushBack(INT_MIN);
  ints.PushBack(INT_MAX);
  ASSERT_TRUE(ints.WriteFile(path.c_str()));
  TypedVector<int> iback;
  EXPECT_EQ(iback.ReadFile(path.c_str()), 1002);
  EXPECT_EQ(Items(iback), Items(ints));

  // A missing file: empty vector, 0, no message.
  testing::internal::CaptureStdout();
  EXPECT_EQ(iback.ReadFile(dir.File("missing").c_str()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // The failed read also empties iback, which held 1002 elements.
  EXPECT_EQ(iback.Count(), 0);
}

TEST(TypedVectorFile, MalformedFilesLoadToDefinedResults) {
  struct Case {
    std::string text;
    std::vector<int> ints;
    std::vector<std::string> words;
  };
  // A line far longer than a 1023-character buffer.
  std::string longLine(5000, '7');
  // Each text is read both as ints and as Strings; the count line is parsed as atoi would, and no
  // more elements are made than there are lines to read.
  const std::vector<Case> cases = {
      {"", {}, {}},
      {"abc\n1\n2\n", {}, {}},  // no count: atoi gives 0
      {"-3\n1\n2\n", {}, {}},
      // Fewer element lines than the count give the elements there are.
      {"5\n1\n2\n", {1, 2}, {"1", "2"}},
      {"2147483647\n4\n", {4}, {"4"}},       // a huge count allocates nothing up front
      {"99999999999999\n4\n", {4}, {"4"}},   // the count clamps
      {"2\n1\n2\n3\n", {1, 2}, {"1", "2"}},  // extra lines are ignored
      {"3\n\n 12abc\n-\n", {0, 12, 0}, {"12abc", "-"}},
      {"2\r\n5\r\n6\r\n", {5, 6}, {"5", "6"}},  // carriage returns
      {"2\n99999999999\n-99999999999\n", {INT_MAX, INT_MIN}, {"99999999999", "-99999999999"}},
      {"1\n" + longLine + "\n", {INT_MAX}, {longLine}},  // no 1023-character line limit
      {"2\n\xff\xfe\n\xc3\xa9 x\n", {0, 0}, {"\xff\xfe", "\xc3\xa9"}},
      {std::string("2\n4\0"
                   "5\n6\n",
                   8),
       {4, 6},
       {"4", "6"}},  // a zero byte ends the number
      {"3", {}, {}},
      {"1\n8", {8}, {"8"}},  // no final line feed
  };
  for (const Case& c : cases) {
    TypedVector<int> iv;
    // ReadText takes the bytes with their length, so the zero byte in the case built with an
    // explicit length of 8 is passed through rather than cutting the text.
    EXPECT_EQ(iv.ReadText(c.text.data(), c.text.size()), static_cast<int>(c.ints.size())) << c.text;
    EXPECT_EQ(Items(iv), c.ints) << c.text;
    TypedVector<String> sv;
    // The String reader counts words, not lines: in "3\n\n 12abc\n-\n" the blank line yields
    // nothing, so two words come back though the count is three, while the int reader gives 0 for
    // it.
    EXPECT_EQ(sv.ReadText(c.text.data(), c.text.size()), static_cast<int>(c.words.size()))
        << c.text;
    EXPECT_EQ(Texts(sv), c.words) << c.text;
  }
}

TEST(TypedVectorFile, FloatLinesReadAsAtof) {
  struct Case {
    const char* line;
    float value;
  };
  const std::vector<Case> cases = {
      {"1.5", 1.5f}, {"  -2.25xyz", -2.25f}, {"+3", 3.0f},     {"", 0.0f},
      {"abc", 0.0f}, {"1e3", 1000.0f},       {"0x10", 16.0f},  {".5", 0.5f},
      {"-", 0.0f},   {"1e400", INFINITY},    {"1e-400", 0.0f},
  };
  for (const Case& c : cases) {
    // Each case is a file with a count of one and the line under test.
    std::string text = std::string("1\n") + c.line + "\n";
    TypedVector<float> v;
    ASSERT_EQ(v.ReadText(text.data(), text.size()), 1) << c.line;
    EXPECT_EQ(v.At(0), c.value) << c.line;
    // The value must also equal atof's result narrowed to float, as with 1e400 overflowing to
    // infinity and 1e-400 to 0.
    EXPECT_EQ(v.At(0), static_cast<float>(std::atof(c.line))) << c.line;
  }
  // NaN is checked apart, since it compares unequal even to itself.
  std::string nan = "1\nnan\n";
  TypedVector<float> v;
  v.ReadText(nan.data(), nan.size());
  EXPECT_TRUE(std::isnan(v.At(0)));
}

TEST(TypedVectorFile, FailedWriteReportsAndKeepsTheOldFile) {
  TempDir dir;
  std::string path = dir.File("v.txt");
  // An existing file at path, which the failing writes below must leave as written.
  WriteFile(path, "1\nold\n");
  TypedVector<int> v = Make<int>({1});
  testing::internal::CaptureStderr();
  // The parent folder does not exist, so opening fails; WriteFile returns false and reports the
  // path with the system's error text on stderr.
  EXPECT_FALSE(v.WriteFile(dir.File("missing/v.txt").c_str()));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "Error opening file " + dir.File("missing/v.txt") + ": No such file or directory\n");
  std::string folder = dir.File("folder");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  testing::internal::CaptureStderr();
  // A directory cannot be opened for writing; only the message prefix is checked, leaving the
  // error text itself open.
  EXPECT_FALSE(v.WriteFile(folder.c_str()));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Error opening file " + folder + ": "),
            std::string::npos);
  EXPECT_EQ(ReadFile(path), "1\nold\n");
}

TEST(TypedVectorFile, MillionElementsGrowInAmortisedTime) {
  // Not timed: a quadratic growth would show as a test that never ends.
  TypedVector<int> v;
  for (int i = 0; i < 1000000; ++i) v.PushBack(i);
  EXPECT_EQ(v.Count(), 1000000);
  EXPECT_EQ(v.Back(), 999999);
}

}  // namespace
