// What an editor, or anything else on the other end, may get wrong: every fault is answered
// with a protocol error (or ignored, for notifications), and the server goes on serving.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/registry.h"
#include "devtools/lsp_server.h"

using namespace adv;

namespace {

// Builds one wire message: the header counts the body's bytes through std::string::size, so a body
// of "{}" is sent as "Content-Length: 2\r\n\r\n{}".
std::string Frame(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// What one run of the server left behind: its exit status, and every message it wrote, decoded
// back into Json in the order it was written.
struct Served {
  int Status;
  std::vector<Json> Messages;
};

// Runs the server over `input` as it would run over standard input and output.
Served Serve(const std::string& input) {
  RegisterScriptTypes();
  std::istringstream in(input);
  // LanguageServer::Serve writes to a FILE*, so the output goes to a temporary file that is
  // rewound and read back whole only after Serve has returned.
  FILE* out = std::tmpfile();
  Served served;
  served.Status = LanguageServer::Serve(in, out);
  std::rewind(out);
  std::string written;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) written.append(buffer, n);
  std::fclose(out);
  std::istringstream back(written);
  ProtocolReader reader(back);
  Json message;
  std::string error;
  while (reader.Next(message, error) == ProtocolRead::kMessage) served.Messages.push_back(message);
  return served;
}

// The id and method are pasted into the text as they are, and params must already be JSON text; it
// defaults to an empty object.
std::string Request(int id, const std::string& method, const std::string& params = "{}") {
  return Frame(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":")" + method +
               R"(","params":)" + params + "}");
}

// Each session opens with id 1 and closes with id 99, so the first and last answers can be told
// apart from whatever the fault in between produced.
const std::string kInitialize = Request(1, "initialize");
const std::string kEnd = Request(99, "shutdown") + Frame(R"({"jsonrpc":"2.0","method":"exit"})");

}  // namespace

TEST(LspBadInput, EveryFaultGetsItsErrorAndTheSessionGoesOn) {
  struct Case {
    std::string Input;
    int Code;  // the error answered; 0: no answer at all
    const char* Why;
  };
  const Case cases[] = {
      {Frame("{not json"), -32700, "a body that is not JSON"},
      {Frame("[1,2]"), -32600, "a body that is not an object"},
      {"Content-Type: x\r\n\r\n", -32700, "no Content-Length"},
      {"Content-Length: 12abc\r\n\r\n", -32700, "a damaged length"},
      {Frame(R"({"jsonrpc":"2.0","id":2})"), -32600, "a request without a method"},
      {Frame(R"({"jsonrpc":"2.0","id":{"x":1},"method":"shutdown"})"), -32600, "an id object"},
      {Request(2, "workspace/unknownThing"), -32601, "an unknown request"},
      {Request(2, "textDocument/hover", R"({"textDocument":{"uri":"file:///a"}})"), -32602,
       "no position"},
      {Request(2, "textDocument/hover", "[1]"), -32602, "parameters that are not an object"},
      {Request(2, "textDocument/completion",
               R"({"textDocument":{"uri":7},"position":{"line":0,"character":0}})"),
       -32602, "a uri that is not a text"},
      {Frame(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":5}})"), 0,
       "a notification with bad parameters"},
      {Frame(R"({"jsonrpc":"2.0","method":"$/somethingNew","params":{}})"), 0,
       "an unknown notification"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    // Sandwiching the fault between initialize and shutdown plus exit means a status of 0 proves
    // the session still closed in order after the fault.
    const Served s = Serve(kInitialize + c.Input + kEnd);
    EXPECT_EQ(s.Status, 0);
    // At least the answers to initialize and to shutdown must be there, whatever the fault did.
    ASSERT_GE(s.Messages.size(), 2u);
    EXPECT_EQ(s.Messages.front()["id"], 1);  // initialize
    EXPECT_EQ(s.Messages.back()["id"], 99);  // shutdown, answered after the fault
    EXPECT_TRUE(s.Messages.back().contains("result"));
    // A faulty notification must leave nothing between those two answers.
    if (c.Code == 0) {
      EXPECT_EQ(s.Messages.size(), 2u) << s.Messages[1].dump();
    } else {
      // A faulty message gets exactly one answer between the two, and it must carry a non-empty
      // message beside its code.
      ASSERT_EQ(s.Messages.size(), 3u);
      const Json error = s.Messages[1].value("error", Json::object());
      EXPECT_EQ(error.value("code", 0), c.Code) << s.Messages[1].dump();
      EXPECT_FALSE(error.value("message", "").empty());
    }
  }
}

TEST(LspBadInput, LifecycleFaults) {
  // A request before "initialize", and one after "shutdown"; "exit" without "shutdown" ends
  // with status 1, and a stream that ends without "exit" too.
  Served early = Serve(Request(5, "textDocument/documentSymbol") + kInitialize + kEnd);
  ASSERT_EQ(early.Messages.size(), 3u);
  // The request sent before initialize is refused with -32002, while the later initialize and
  // shutdown are still answered, which makes three messages and status 0.
  EXPECT_EQ(early.Messages[0].value("error", Json::object()).value("code", 0), -32002);
  EXPECT_EQ(early.Status, 0);

  Served late = Serve(kInitialize + Request(2, "shutdown") + Request(3, "textDocument/hover") +
                      Frame(R"({"jsonrpc":"2.0","method":"exit"})"));
  ASSERT_EQ(late.Messages.size(), 3u);
  // After shutdown, the hover request is answered with -32600; the third message is that answer.
  EXPECT_EQ(late.Messages[2].value("error", Json::object()).value("code", 0), -32600);

  // An exit without shutdown ends with status 1, and so does a stream that runs out after
  // initialize.
  EXPECT_EQ(Serve(kInitialize + Frame(R"({"jsonrpc":"2.0","method":"exit"})")).Status, 1);
  EXPECT_EQ(Serve(kInitialize).Status, 1);
  // A body cut short by the end of the stream.
  const Served cut = Serve(kInitialize + "Content-Length: 50\r\n\r\n{\"id\":");
  // The header promises 50 bytes but far fewer follow, so the last answer is a parse error.
  EXPECT_EQ(cut.Messages.back().value("error", Json::object()).value("code", 0), -32700);
}

TEST(LspBadInput, DocumentsTheEditorNeverOpenedOrThatAreNotScripts) {
  const std::string unknown =
      R"({"textDocument":{"uri":"file:///never"},"position":{"line":3,"character":9}})";
  // Bytes that are not valid UTF-8, an unclosed string, stray punctuation and block words with
  // nothing around them.
  const std::string binary = "\x01\xff\xfe;\"\n\tcall ,,,\n:\n$\n[x\nend\nmethod\n";
  Json open = {{"jsonrpc", "2.0"},
               {"method", "textDocument/didOpen"},
               {"params", {{"textDocument", {{"uri", "file:///b"}, {"text", binary}}}}}};
  const std::string far =
      R"({"textDocument":{"uri":"file:///b"},"position":{"line":400,"character":900}})";
  // The replace handler lets dump write the invalid bytes of the text instead of throwing on them.
  const Served s = Serve(
      kInitialize + Request(2, "textDocument/hover", unknown) +
      Request(3, "textDocument/definition", unknown) +
      Frame(open.dump(-1, ' ', false, Json::error_handler_t::replace)) +
      Request(4, "textDocument/completion", far) + Request(5, "textDocument/references", far) +
      Request(6, "textDocument/documentSymbol", R"({"textDocument":{"uri":"file:///b"}})") + kEnd);
  EXPECT_EQ(s.Status, 0);
  int answered = 0;
  for (const Json& m : s.Messages)
    if (m.contains("id")) {
      EXPECT_TRUE(m.contains("result")) << m.dump();
      ++answered;
    }
  // Seven answers: initialize, the five requests with ids 2 to 6, and shutdown, each one a result
  // and none an error.
  EXPECT_EQ(answered, 7);
}
