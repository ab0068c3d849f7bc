// String.
#include "core/string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace adv;

namespace {

// Null-safe text of a String for comparisons.
std::string Text(const String& s) {
  return s.CStr() ? std::string(s.CStr(), s.Length()) : "<unassigned>";
}

TEST(String, UnassignedAndAssignedEmptyDiffer) {
  String s;
  EXPECT_EQ(s.CStr(), nullptr);
  EXPECT_EQ(s.Length(), 0);
  EXPECT_EQ(s.Capacity(), 0);
  EXPECT_TRUE(s.Equals(static_cast<const char*>(nullptr)));
  EXPECT_FALSE(s.Equals(""));
  s.Assign("");
  ASSERT_NE(s.CStr(), nullptr);
  EXPECT_EQ(s.Length(), 0);
  EXPECT_EQ(s.Capacity(), 32);
  EXPECT_TRUE(s.Equals(""));
  EXPECT_FALSE(s.Equals(static_cast<const char*>(nullptr)));
  s.Assign(static_cast<const char*>(nullptr));
  EXPECT_EQ(s.CStr(), nullptr);
  EXPECT_EQ(s.Capacity(), 0);
}

TEST(String, CapacityGrowsInSteps) {
  String s;
  s.Assign("");
  struct Case {
    int length;
    int capacity;
  };
  // After n appended characters the capacity is the smallest multiple of 32 above n.
  const std::vector<Case> cases = {{1, 32}, {31, 32}, {32, 64}, {63, 64}, {64, 96}, {100, 128}};
  int n = 0;
  for (const Case& c : cases) {
    while (n < c.length) {
      s.Append('x');
      ++n;
    }
    EXPECT_EQ(s.Length(), c.length);
    EXPECT_EQ(s.Capacity(), c.capacity) << "after " << c.length;
  }
  String t("0123456789012345678901234567890123456789");  // 40 characters
  EXPECT_EQ(t.Capacity(), 64);
  t.Grow();
  EXPECT_EQ(t.Capacity(), 96);
  EXPECT_STREQ(t.CStr(), "0123456789012345678901234567890123456789");
  t.Shrink();
  EXPECT_EQ(t.Capacity(), 41);
  EXPECT_STREQ(t.CStr(), "0123456789012345678901234567890123456789");
}

TEST(String, CopiesAreDeep) {
  String a("abc");
  String b(a);
  b.Append("d");
  EXPECT_STREQ(a.CStr(), "abc");
  EXPECT_STREQ(b.CStr(), "abcd");
  String empty("");
  String c(empty);
  EXPECT_NE(c.CStr(), nullptr);
  String unassigned;
  String d(unassigned);
  EXPECT_EQ(d.CStr(), nullptr);
  a = a;  // self-assignment keeps the text
  EXPECT_STREQ(a.CStr(), "abc");
}

TEST(String, AppendVariants) {
  String s("n=");
  s.AppendInt(-42);
  s.Append(' ');
  s.AppendFloat(1.5f);
  s.Append(static_cast<const char*>(nullptr));
  String unassigned;
  s.Append(unassigned);
  EXPECT_STREQ(s.CStr(), "n=-42 1.500000");
  String big;
  big.AppendFloat(3.0e38f);  // "%f" of a large float is long; no fixed buffer cuts it
  EXPECT_EQ(big.Length(), static_cast<int>(std::strlen(big.CStr())));
  EXPECT_GT(big.Length(), 39);
}

TEST(String, SelfAppendAndSelfAssignStayInBounds) {
  String s("0123456789012345678901234567890");  // 31 characters, capacity 32
  s.Append(s.CStr());                           // grows while reading itself
  EXPECT_EQ(Text(s), "01234567890123456789012345678900123456789012345678901234567890");
  s.Append(s);
  EXPECT_EQ(s.Length(), 124);
  String t("0123456789012345678901234567890");
  t.WriteAt(1, t.CStr());  // overlapping write that also grows
  EXPECT_EQ(Text(t), "00123456789012345678901234567890");
  String u("hello world");
  u.Assign(u.CStr() + 6);
  EXPECT_STREQ(u.CStr(), "world");
  u.AppendBytes(u.CStr(), 3);
  EXPECT_STREQ(u.CStr(), "worldwor");
}

TEST(String, WriteAtOutOfRange) {
  String s("abc");
  s.WriteAt(10, "x");  // past the end: taken as the end, no gap of undefined bytes
  EXPECT_STREQ(s.CStr(), "abcx");
  s.WriteAt(-1, "y");
  EXPECT_STREQ(s.CStr(), "abcx");
  s.WriteAt(1, "Z");  // what stood after pos is lost
  EXPECT_STREQ(s.CStr(), "aZ");
}

TEST(String, Replace) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"aab", "ab", "b", "ab"},   {"aa", "a", "aa", "aaaa"}, {"abc", "x", "y", "abc"},
      {"abcabc", "bc", "", "aa"}, {"abc", "", "y", "abc"},   {"", "a", "b", ""},
  };
  for (const Case& c : cases) {
    String s(c.text);
    s.Replace(c.from, c.to);
    EXPECT_STREQ(s.CStr(), c.expected) << c.text << " " << c.from << "->" << c.to;
  }
  String s("abc");
  s.Replace(nullptr, "x");
  s.Replace("a", nullptr);
  EXPECT_STREQ(s.CStr(), "abc");
  String u;
  u.Replace("a", "b");
  EXPECT_EQ(u.CStr(), nullptr);
  s.ReplaceChar('b', 'B');
  EXPECT_STREQ(s.CStr(), "aBc");
}

TEST(String, ResultsAreAssignedIntoTheOwnBuffer) {
  // Replace, SetBetween and Trim assign their result: the capacity is the string's own.
  String s("abcab");
  s.Shrink();
  ASSERT_EQ(s.Capacity(), 6);
  s.Replace("a", "x");
  EXPECT_STREQ(s.CStr(), "xbcxb");
  EXPECT_EQ(s.Capacity(), 6);
  s.Replace("x", "yy");  // 7 characters no longer fit: one 32-byte step
  EXPECT_STREQ(s.CStr(), "yybcyyb");
  EXPECT_EQ(s.Capacity(), 38);
  String path("anims/hero/walk.pyz");
  path.Shrink();
  path.SetBetween("/", ".pyz");
  EXPECT_STREQ(path.CStr(), "walk");
  EXPECT_EQ(path.Capacity(), 20);
  String t("  x  ");
  t.Shrink();
  t.Trim();
  EXPECT_EQ(t.Capacity(), 6);
}

TEST(String, Trim) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {" \tname \n", "name"}, {"name\r\n", "name\r"}, {"   ", ""}, {"", ""},
      {"a b", "a b"},         {"\n\tx", "x"},
  };
  for (const Case& c : cases) {
    String s(c.text);
    s.Trim();
    ASSERT_NE(s.CStr(), nullptr) << c.text;
    EXPECT_STREQ(s.CStr(), c.expected);
  }
  String u;
  u.Trim();
  EXPECT_EQ(u.CStr(), nullptr);
}

TEST(String, SetBetween) {
  struct Case {
    const char* left;
    const char* right;
    const char* src;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"/", ".pyz", "anims/hero/walk.pyz", "walk"},
      {"/", ".png", "anims/hero/walk.pyz", "walk.pyz"},  // right does not occur: to the end
      {nullptr, ".pyz", "walk.pyz", "walk"},
      {"#", ".pyz", "walk.pyz", "walk"},  // left does not occur: from the beginning
      {"/", "/", "a/b/c", "a"},           // left must end before the first right
      {"[", "]", "x[y]z[w]", "y"},
      {"", "", "abc", "abc"},  // empty marks count as absent
  };
  for (const Case& c : cases) {
    String s;
    s.SetBetween(c.left, c.right, c.src);
    EXPECT_STREQ(s.CStr(), c.expected) << c.src;
  }
  // Own text, null right: up to the string's own end.
  String own("dir/file.txt");
  own.SetBetween("/", nullptr);
  EXPECT_STREQ(own.CStr(), "file.txt");
  // Null source: nothing happens.
  String keep("keep");
  keep.SetBetween("a", "b", nullptr);
  EXPECT_STREQ(keep.CStr(), "keep");
  // There is no length limit: the whole part is taken.
  std::string longPart(300, 'x');
  std::string src = "<" + longPart + ">";
  String big;
  big.SetBetween("<", ">", src.c_str());
  EXPECT_EQ(big.Length(), 300);
  // A foreign source with a null right ends at the source's own end, never at this
  // string's (longer) length.
  String longer("a much longer text than the source");
  longer.SetBetween(nullptr, nullptr, "ab");
  EXPECT_STREQ(longer.CStr(), "ab");
}

TEST(String, OverwriteAndCutEnd) {
  String s("walk_0");
  s.CutEnd("0");
  EXPECT_STREQ(s.CStr(), "walk_");
  s.CutEnd(String("abcdefgh"));  // more than the length: empties it
  EXPECT_STREQ(s.CStr(), "");
  String t("abcdef");
  t.Overwrite(4, "XYZ");  // stops at Length, never grows
  EXPECT_STREQ(t.CStr(), "abcdXY");
  t.Overwrite(-1, "Q");
  t.Overwrite(2, nullptr);
  EXPECT_STREQ(t.CStr(), "abcdXY");
  t.OverwriteEnd("12");
  EXPECT_STREQ(t.CStr(), "abcd12");
  t.OverwriteEnd("too long for it");  // negative position: nothing
  EXPECT_STREQ(t.CStr(), "abcd12");
  String u;
  u.CutEnd("abc");
  u.CutEnd(String("x"));
  EXPECT_EQ(u.CStr(), nullptr);
}

TEST(String, Compare) {
  struct Case {
    const char* a;  // null: unassigned
    const char* b;
    int sign;
  };
  const std::vector<Case> cases = {
      {"abc", "abc", 0},
      {"ab", "abc", 1},
      {"abc", "ab", -1},
      {"abd", "abc", 1},
      {"abc", "abd", -1},
      {"abc", nullptr, -1},
      {"", "", 0},
      {"\xc3", "a", 1},  // bytes >= 0x80 are large
      {nullptr, "", 0},
      {nullptr, "a", 1},  // unassigned compares like the empty text
      {nullptr, nullptr, -1},
  };
  for (const Case& c : cases) {
    String s(c.a);
    int r = s.Compare(c.b);
    int sign = (r > 0) - (r < 0);
    EXPECT_EQ(sign, c.sign) << (c.a ? c.a : "null") << " vs " << (c.b ? c.b : "null");
  }
  EXPECT_EQ(String("abd").Compare("abc"), 1);  // the byte difference
}

TEST(String, Queries) {
  String s("image.bmp");
  EXPECT_STREQ(s.Right(3), "bmp");
  EXPECT_STREQ(s.Right(20), "image.bmp");
  EXPECT_STREQ(s.Right(0), "");
  EXPECT_STREQ(s.Right(-5), "");
  EXPECT_STREQ(String().Right(3), "");

  struct FindCase {
    const char* needle;
    int from;
    int expected;
  };
  const std::vector<FindCase> finds = {
      {"bmp", 0, 6}, {"i", 1, -1},  {"i", 0, 0},  {"m", 2, 7},
      {"x", 0, -1},  {"e", -1, -1}, {"e", 9, -1}, {"e", 100, -1},
  };
  for (const FindCase& c : finds)
    EXPECT_EQ(s.Find(c.needle, c.from), c.expected) << c.needle << " " << c.from;
  EXPECT_EQ(s.Find(nullptr, 0), -1);
  EXPECT_EQ(String().Find("a", 0), -1);
  EXPECT_EQ(s.FindChar('.', 0), 5);
  EXPECT_EQ(s.FindChar('.', 6), -1);
  EXPECT_EQ(s.FindChar('i', -3), -1);
  EXPECT_TRUE(s.ContainsChar('g'));
  EXPECT_TRUE(s.Contains("age"));
  EXPECT_FALSE(s.Contains(nullptr));
  EXPECT_FALSE(String().Contains("a"));

  EXPECT_TRUE(s.MatchAt("age", 3, 2));
  EXPECT_FALSE(s.MatchAt("age", 0, 2));
  EXPECT_FALSE(s.MatchAt("age", 3, 9));
  EXPECT_FALSE(s.MatchAt("age", 3, -1));
  EXPECT_FALSE(s.MatchAt("bmpxyz", 6, 6));  // runs past the end: no match, no overread

  EXPECT_TRUE(String(" \t\n").IsBlank());
  EXPECT_TRUE(String("").IsBlank());
  EXPECT_TRUE(String().IsBlank());
  EXPECT_FALSE(String(" \r").IsBlank());

  EXPECT_TRUE(String("a").Differs("b"));
  EXPECT_FALSE(String("a").Differs(String("a")));
}

TEST(String, SubAndSubFromEnd) {
  String s("abcdef");
  struct Case {
    int a;
    int n;
    const char* sub;         // Sub(a, n), null: none
    const char* subFromEnd;  // SubFromEnd(a, n)
  };
  const std::vector<Case> cases = {
      {0, 3, "abc", "def"},       {4, 10, "ef", "ab"},       {6, 1, nullptr, nullptr},
      {2, 0, nullptr, nullptr},   {-1, 2, nullptr, nullptr}, {5, 1, "f", "a"},
      {1, 100, "bcdef", "abcde"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<char[]> sub(s.Sub(c.a, c.n));
    std::unique_ptr<char[]> back(s.SubFromEnd(c.a, c.n));
    if (c.sub) {
      ASSERT_NE(sub, nullptr) << c.a << "," << c.n;
      EXPECT_STREQ(sub.get(), c.sub);
    } else {
      EXPECT_EQ(sub, nullptr) << c.a << "," << c.n;
    }
    if (c.subFromEnd) {
      ASSERT_NE(back, nullptr) << c.a << "," << c.n;
      EXPECT_STREQ(back.get(), c.subFromEnd);
    } else {
      EXPECT_EQ(back, nullptr) << c.a << "," << c.n;
    }
  }
  EXPECT_EQ(String().Sub(0, 1), nullptr);
}

TEST(String, HighBytesAreJustBytes) {
  String s("\xff\xfe caf\xc3\xa9 ");
  s.Trim();
  EXPECT_STREQ(s.CStr(), "\xff\xfe caf\xc3\xa9");
  EXPECT_EQ(s.FindChar('\xc3', 0), 6);
  s.Replace("\xc3\xa9", "e");
  EXPECT_STREQ(s.CStr(), "\xff\xfe cafe");
}

}  // namespace
