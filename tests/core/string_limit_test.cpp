// Growing a String past its length limit is a fatal error with a message, never a wrapped int
// length; every way of growing checks it.
#include <gtest/gtest.h>

#include <string>

#include "core/string.h"
#include "support/fatal_stop.h"

using namespace adv;

TEST(StringLimit, GrowingPastTheLimitEndsTheProgram) {
  const std::string big(100, 'a');
  struct Way {
    const char* Name;
    void (*Grow)(const std::string&);
  };
  const Way ways[] = {
      {"Append",
       [](const std::string& t) {
         String s("x");
         s.Append(t.c_str());
       }},
      {"AppendBytes",
       [](const std::string& t) {
         String s("x");
         s.AppendBytes(t.data(), 100);
       }},
      {"Assign",
       [](const std::string& t) {
         String s;
         s.Assign(t.c_str());
       }},
      {"Replace",
       [](const std::string& t) {
         String s("xx");
         s.Replace("x", t.c_str());
       }},
      {"self-append",
       [](const std::string&) {
         String s("abcdefgh");
         for (int i = 0; i < 10; ++i) s.Append(s);
       }},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.Name);
    String::SetLengthLimit(64);
    EXPECT_EQ(StopOf([&] { w.Grow(big); }).Status, 1);
  }
  // At the limit itself nothing happens.
  String::SetLengthLimit(64);
  String s;
  s.Assign(std::string(64, 'b').c_str());
  EXPECT_EQ(s.Length(), 64);
  String::SetLengthLimit(0);
  s.Append(big.c_str());
  EXPECT_EQ(s.Length(), 164);
}
