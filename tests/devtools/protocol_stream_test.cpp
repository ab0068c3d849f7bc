/*
 * Checks that ProtocolReader splits a stream of Content-Length framed JSON bodies into messages.
 * Each message gives kMessage, and input that runs out between messages gives kEnd. Anything that
 * cannot be framed or parsed as an object gives kMalformed with a non-empty error.
 */
#include "devtools/protocol_stream.h"

#include <gtest/gtest.h>

#include <sstream>

namespace adv {
namespace {

// The header gives the body size in bytes, followed by a blank line. For example, {"seq":1} is 9
// bytes, so its frame begins Content-Length: 9.
std::string Frame(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(ProtocolStream, ReadsMessagesInTurnAndEndsBetweenThem) {
  // The extra Content-Type line belongs to the second frame's header block, so the reader has to
  // step past other header lines to reach the length.
  std::istringstream in(Frame(R"({"seq":1})") + "Content-Type: x\r\n" + Frame(R"({"seq":2})"));
  ProtocolReader reader(in);
  Json message;
  std::string error;
  ASSERT_EQ(reader.Next(message, error), ProtocolRead::kMessage);
  EXPECT_EQ(message["seq"], 1);
  ASSERT_EQ(reader.Next(message, error), ProtocolRead::kMessage);
  EXPECT_EQ(message["seq"], 2);
  EXPECT_EQ(reader.Next(message, error), ProtocolRead::kEnd);
}

TEST(ProtocolStream, RefusesWhatItCannotFrame) {
  struct Case {
    const char* Name;
    std::string Input;
  };
  const Case cases[] = {
      {"no length", "Content-Type: x\r\n\r\n{}"},
      {"negative length", "Content-Length: -4\r\n\r\n{}"},
      {"length with junk", "Content-Length: 4x\r\n\r\n{}"},
      {"huge length", "Content-Length: 99999999999\r\n\r\n{}"},
      {"short body", "Content-Length: 10\r\n\r\n{}"},
      {"not json", Frame("{oops")},
      {"not an object", Frame("[1,2]")},
      {"header cut", "Content-Length: 2\r\n"},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.Input);
    ProtocolReader reader(in);
    Json message;
    std::string error;
    EXPECT_EQ(reader.Next(message, error), ProtocolRead::kMalformed) << c.Name;
    EXPECT_FALSE(error.empty()) << c.Name;
  }
}

TEST(ProtocolStream, AMalformedBodyDoesNotLoseTheNextMessage) {
  // The bad body's length is known, so the reader has to consume exactly those bytes and start the
  // next frame cleanly.
  std::istringstream in(Frame("{bad") + Frame(R"({"ok":true})"));
  ProtocolReader reader(in);
  Json message;
  std::string error;
  EXPECT_EQ(reader.Next(message, error), ProtocolRead::kMalformed);
  ASSERT_EQ(reader.Next(message, error), ProtocolRead::kMessage);
  EXPECT_TRUE(message["ok"].get<bool>());
}

}  // namespace
}  // namespace adv
