// Reading recorded sessions: what a good file gives, and one clear message for every kind of
// bad one.
#include "host/session_file.h"

#include <gtest/gtest.h>

#include <string>

using namespace adv;

namespace {

const std::string kHeader =
    "advengine-session 1\nengine advengine 0.1\ngame demo\nscripts 0123456789abcdef\n"
    "seed 42\nscreen 800 600 32 0\nstart 100\n";

// ReadSession takes a pointer and a length rather than a C string, so the embedded NUL case below
// reaches the parser intact.
bool Read(const std::string& text, Session& s, std::string& error) {
  return ReadSession(text.data(), text.size(), s, error);
}

TEST(SessionFile, ReadsHeaderRecordsAndChecks) {
  Session s;
  std::string error;
  // This gives five records, because the c line goes into Checks keyed by its frame number 3
  // rather than into Records. On a frame line, m sets the pointer and each later letter starts one
  // event, so the third line holds three events (p, r, o) and the fourth holds three (k, K, q).
  ASSERT_TRUE(
      Read(kHeader + "b 120\nf 153 m 10 20\nf 186 p 1 10 20 r 3 10 20 o 4\n"
                     "f 219 k 285 256 0 K 97 0 0 q\nc 3 0123456789abcdef fedcba9876543210\ne 250\n",
           s, error))
      << error;
  EXPECT_EQ(s.Header.Game, "demo");
  EXPECT_EQ(s.Header.Engine, "advengine 0.1");
  EXPECT_EQ(s.Header.Seed, 42u);
  EXPECT_EQ(s.Header.Width, 800);
  EXPECT_EQ(s.Header.StartClock, 100u);
  ASSERT_EQ(s.Records.size(), 5u);
  EXPECT_EQ(s.Records[0].Type, SessionRecord::kBegin);
  EXPECT_TRUE(s.Records[1].HasMouse);
  EXPECT_EQ(s.Records[1].MouseY, 20);
  ASSERT_EQ(s.Records[2].Events.size(), 3u);
  EXPECT_EQ(s.Records[2].Events[0].type, SDL_MOUSEBUTTONDOWN);
  EXPECT_EQ(s.Records[2].Events[1].button.button, 3);
  ASSERT_EQ(s.Records[3].Events.size(), 3u);
  EXPECT_EQ(s.Records[3].Events[0].key.keysym.sym, 285);
  EXPECT_EQ(s.Records[3].Events[0].key.keysym.mod, 256);
  EXPECT_EQ(s.Records[3].Events[2].type, SDL_QUIT);
  EXPECT_EQ(s.Records[4].Type, SessionRecord::kEnd);
  ASSERT_EQ(s.Checks.count(3), 1u);
  EXPECT_EQ(s.Checks[3].State, "fedcba9876543210");
  // Written back, every record reads the same.
  for (const SessionRecord& r : s.Records) {
    Session again;
    // Each record alone after the header must read back to the same FrameLine text, so writing and
    // reading agree on every field.
    ASSERT_TRUE(Read(kHeader + FrameLine(r) + "\n", again, error)) << FrameLine(r);
    EXPECT_EQ(FrameLine(again.Records[0]), FrameLine(r));
  }
}

TEST(SessionFile, ALastLineCutShortIsDropped) {
  Session s;
  std::string error;
  // The last line has no newline and stops in the middle of an event. It is dropped without an
  // error, leaving the two complete records.
  ASSERT_TRUE(Read(kHeader + "b 120\nf 153 m 10 20\nf 186 p 1 1", s, error)) << error;
  EXPECT_EQ(s.Records.size(), 2u);
}

TEST(SessionFile, BadFilesGiveOneMessage) {
  struct Case {
    const char* Name;
    std::string Text;
    const char* Message;
  };
  const Case cases[] = {
      {"empty", "", "not a recorded session"},
      {"foreign", "GIF89a\x01\x00\n", "not a recorded session"},
      {"no end of line at all", "advengine-session 1", "not a recorded session"},
      {"newer format", "advengine-session 7\n", "recorded in format 7, newer than this engine's 1"},
      {"bad version", "advengine-session x\n", "line 1: damaged format version"},
      {"header cut short", "advengine-session 1\nengine e\ngame g\n", "the header is cut short"},
      {"header out of order", "advengine-session 1\ngame g\n", "line 2: damaged header"},
      {"bad hash", kHeader.substr(0, kHeader.find("scripts")) + "scripts xyz\n",
       "line 4: damaged header"},
      {"screen too wide", kHeader.substr(0, kHeader.find("screen")) + "screen 99999 1 32 0\n",
       "line 6: damaged header"},
      {"unknown record", kHeader + "z 1\n", "line 8: damaged record"},
      {"unknown event", kHeader + "f 1 x\n", "line 8: damaged record"},
      {"event cut short", kHeader + "b 1\nf 1 p 1 2\n", "line 9: damaged record"},
      {"key out of range", kHeader + "f 1 k 999999 0 0\n", "line 8: damaged record"},
      {"clock overflow", kHeader + "f 4294967296\n", "line 8: damaged record"},
      {"negative clock", kHeader + "f -1\n", "line 8: damaged record"},
      {"two pointers", kHeader + "f 1 m 1 1 m 2 2\n", "line 8: damaged record"},
      {"events on a begin", kHeader + "b 1 q\n", "line 8: damaged record"},
      {"other event that is a key", kHeader + "f 1 o 2\n", "line 8: damaged record"},
      {"check of frame 0", kHeader + "c 0 0123456789abcdef 0123456789abcdef\n",
       "line 8: damaged record"},
      {"blank line", kHeader + "\n", "line 8: damaged record"},
      {"nul byte", kHeader + std::string("f 1\0 q\n", 7), "line 8: damaged record"},
  };
  for (const Case& c : cases) {
    Session s;
    std::string error;
    EXPECT_FALSE(Read(c.Text, s, error)) << c.Name;
    EXPECT_EQ(error, c.Message) << c.Name;
  }
}

TEST(SessionFile, AMissingFileIsNamed) {
  Session s;
  std::string error;
  // The message starts with the path and ends with the system's text for the failed open.
  EXPECT_FALSE(ReadSessionFile("/nonexistent/session.txt", s, error));
  EXPECT_EQ(error, "/nonexistent/session.txt: cannot open: No such file or directory");
}

}  // namespace
