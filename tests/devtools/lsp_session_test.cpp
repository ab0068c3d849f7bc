// A language server session as an editor holds it, on the tutorial's script: diagnostics of
// the text sent (not of the file on disk), completion, hover, definition, references and the
// outline.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/registry.h"
#include "devtools/lsp_server.h"

using namespace adv;

namespace {

// Each request names this uri; the server sees only the text sent by didOpen and didChange, never
// the file at this path.
const char* const kUri = "file:///games/tutorial/scripts/tworooms";

// Read in binary so the text keeps its line endings; a missing file gives an empty string, which
// SetUp rejects.
std::string TutorialScript() {
  std::ifstream in(std::string(ADV_SOURCE_DIR) + "/games/tutorial/scripts/tworooms",
                   std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each helper clears Sent before handing a message to the server, so Sent holds only what that
// last message caused, diagnostics included.
class LspSession : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterScriptTypes();
    Server = std::make_unique<LanguageServer>([this](const Json& m) { Sent.push_back(m); });
    // Initialize comes first, since requests before it are refused.
    Request("initialize", {{"processId", nullptr}, {"capabilities", Json::object()}});
    Script = TutorialScript();
    ASSERT_FALSE(Script.empty());
    Open(Script);
  }

  // Ids increase across the whole test; among the messages sent back, only the one carrying the
  // new id counts as the answer, and notifications such as diagnostics are skipped.
  Json Request(const std::string& method, const Json& params) {
    Sent.clear();
    Server->Handle({{"jsonrpc", "2.0"}, {"id", ++Id}, {"method", method}, {"params", params}});
    for (const Json& m : Sent)
      if (m.contains("id") && m["id"] == Id) return m;
    ADD_FAILURE() << method << ": no answer";
    return Json();
  }

  void Open(const std::string& text) {
    Sent.clear();
    Server->Handle(
        {{"jsonrpc", "2.0"},
         {"method", "textDocument/didOpen"},
         {"params",
          {{"textDocument",
            {{"uri", kUri}, {"languageId", "advscript"}, {"version", 1}, {"text", text}}}}}});
  }

  // A change without a range replaces the whole text, here always as version 2.
  void Change(const std::string& text) {
    Sent.clear();
    Server->Handle({{"jsonrpc", "2.0"},
                    {"method", "textDocument/didChange"},
                    {"params",
                     {{"textDocument", {{"uri", kUri}, {"version", 2}}},
                      {"contentChanges", {{{"text", text}}}}}}});
  }

  // The diagnostics published by the last change.
  Json Diagnostics() const {
    for (const Json& m : Sent)
      if (m.value("method", "") == "textDocument/publishDiagnostics") return m["params"];
    return Json();
  }

  // The 0-based line of the first line of `text` holding `needle` (after line `from`).
  static int LineOf(const std::string& text, const std::string& needle, int from = 0) {
    std::istringstream in(text);
    std::string line;
    for (int n = 0; std::getline(in, line); ++n)
      if (n >= from && line.find(needle) != std::string::npos) return n;
    ADD_FAILURE() << "no line holds " << needle;
    return -1;
  }

  // The position of `word` on the first line holding `needle`.
  Json At(const std::string& needle, const std::string& word, int from = 0) const {
    const int line = LineOf(Script, needle, from);
    std::istringstream in(Script);
    std::string text;
    for (int n = 0; n <= line; ++n) std::getline(in, text);
    return {{"line", line}, {"character", static_cast<int>(text.find(word)) + 1}};
  }

  // extra is taken by value so a caller's other fields, such as a references context, travel along
  // with the document and position.
  Json Positional(const std::string& method, const Json& position, Json extra = Json::object()) {
    extra["textDocument"] = {{"uri", kUri}};
    extra["position"] = position;
    return Request(method, extra)["result"];
  }

  std::unique_ptr<LanguageServer> Server;
  std::vector<Json> Sent;
  std::string Script;
  int Id = 0;
};

std::vector<std::string> Labels(const Json& items) {
  std::vector<std::string> labels;
  for (const Json& item : items) labels.push_back(item["label"]);
  return labels;
}

bool Has(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Replaces only the first occurrence; a missing `from` is recorded as a failure and the text comes
// back unchanged, so the case goes on.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace

TEST_F(LspSession, InitializeAnnouncesWhatTheServerDoes) {
  // A second initialize in the same session is answered with the capabilities again.
  const Json caps = Request("initialize", Json::object())["result"]["capabilities"];
  for (const char* key : {"hoverProvider", "definitionProvider", "referencesProvider",
                          "documentSymbolProvider", "completionProvider", "textDocumentSync"})
    EXPECT_TRUE(caps.contains(key)) << key;
}

TEST_F(LspSession, DiagnosticsComeFromTheSentTextWithLineAndColumn) {
  Open(Script);
  // Reopening the unchanged script publishes an empty list: the tutorial holds no problems.
  Json clean = Diagnostics();
  ASSERT_TRUE(clean.is_object());
  EXPECT_EQ(clean["uri"], kUri);
  EXPECT_TRUE(clean["diagnostics"].empty()) << clean.dump(1);

  struct Case {
    const char* From;
    const char* To;
    const char* Message;  // part of the message
    int Severity;
    const char* Marked;  // the text the range covers
  };
  // Each edit brings in exactly one error. The range marks just the bad name for an unknown method
  // or class, but the whole instruction for a missing label or an open literal.
  const Case cases[] = {
      {"call key, hide\ninit_done:", "call key, hdie\ninit_done:", "method \"hdie\"", 1, "hdie"},
      {"je locked", "je lockd", "no such label lockd", 1, "je lockd"},
      {"new snd, pickup", "new snx, pickup", "new of \"snx\"", 1, "snx"},
      {"  push 480\n", "  push \"480\n", "opened literal", 1, "push \"480"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.To);
    const std::string text = Replace(Script, c.From, c.To);
    Change(text);
    const Json d = Diagnostics();
    ASSERT_TRUE(d.is_object());
    ASSERT_EQ(d["diagnostics"].size(), 1u) << d.dump(1);
    const Json& problem = d["diagnostics"][0];
    EXPECT_NE(problem["message"].get<std::string>().find(c.Message), std::string::npos)
        << problem.dump();
    EXPECT_EQ(problem["severity"], c.Severity);
    const std::string to = c.To;
    // The diagnostic's line is looked for by the first line of the edited text, since some edits
    // span two lines.
    const int line = LineOf(text, to.substr(0, to.find('\n')));
    EXPECT_EQ(problem["range"]["start"]["line"], line);
    std::istringstream in(text);
    std::string lineText;
    for (int n = 0; n <= line; ++n) std::getline(in, lineText);
    const int start = problem["range"]["start"]["character"];
    const int end = problem["range"]["end"]["character"];
    // The range's characters are used as byte offsets, which holds because these lines are ASCII.
    EXPECT_EQ(lineText.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)),
              c.Marked);
  }
  // Closing the file clears what it showed.
  Sent.clear();
  // Closing publishes an empty list for the uri.
  Server->Handle({{"jsonrpc", "2.0"},
                  {"method", "textDocument/didClose"},
                  {"params", {{"textDocument", {{"uri", kUri}}}}}});
  EXPECT_TRUE(Diagnostics()["diagnostics"].empty());
}

TEST_F(LspSession, RangeEditsApplyToTheOpenText) {
  // "hide" of "call key, hide" becomes "hdie" through a range edit of four characters.
  const Json at = At("call key, hide", "hide");  // in the hall's init
  const int line = at["line"];
  // At points one past the word's start, so 1 is taken off; start to start + 4 then covers exactly
  // "hide".
  const int start = static_cast<int>(at["character"]) - 1;
  Sent.clear();
  Server->Handle({{"jsonrpc", "2.0"},
                  {"method", "textDocument/didChange"},
                  {"params",
                   {{"textDocument", {{"uri", kUri}, {"version", 2}}},
                    {"contentChanges",
                     {{{"range",
                        {{"start", {{"line", line}, {"character", start}}},
                         {"end", {{"line", line}, {"character", start + 4}}}}},
                       {"text", "hdie"}}}}}}});
  const Json d = Diagnostics();
  ASSERT_EQ(d["diagnostics"].size(), 1u) << d.dump(1);
  EXPECT_EQ(d["diagnostics"][0]["range"]["start"]["line"], line);
}

TEST_F(LspSession, CompletionFollowsWhereTheCursorStands) {
  struct Case {
    const char* Typed;  // a new line written after "cthis clicked" in the hall's mouselclick
    std::vector<std::string> Offered;
    std::vector<std::string> NotOffered;
  };
  const Case cases[] = {
      {"  ", {"mov", "cthis", "clparent", "localint"}, {"setpos"}},
      {"  call door, ", {"setpos", "load", "hide", "getname"}, {"iskey", "haskey"}},
      {"  call keyboard, ", {"iskey"}, {"setpos"}},
      {"  call inventory, ", {"haskey", "take"}, {"setpos"}},
      {"  call say, ", {"print"}, {"setpos"}},
      {"  je ", {"take_key", "try_door", "locked"}, {"not_escape", "win"}},
      {"  cthis ", {"clicked", "keydown", "init"}, {"haskey"}},
      {"  new ", {"img", "snd", "room", "inventory"}, {"door"}},
      {"  pop $", {"$a", "$j", "say", "door", "engine"}, {}},
      {"  parent ", {"room"}, {"img"}},
      {"  push \"call door, ", {}, {"setpos"}},
      {"  ; call door, ", {}, {"setpos"}},
  };
  // The first "cthis clicked" at or after "game hall", so the new line lands in the hall and not
  // in another block.
  const int anchor = LineOf(Script, "cthis clicked", LineOf(Script, "game hall"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    std::istringstream in(Script);
    std::string text, line;
    for (int n = 0; std::getline(in, line); ++n) {
      text += line + "\n";
      // The typed line is inserted just after the anchor, and the cursor is put at its end: line
      // anchor + 1, character equal to the typed length.
      if (n == anchor) text += std::string(c.Typed) + "\n";
    }
    Change(text);
    const std::vector<std::string> labels = Labels(Positional(
        "textDocument/completion",
        {{"line", anchor + 1}, {"character", static_cast<int>(std::string(c.Typed).size())}}));
    for (const std::string& o : c.Offered) EXPECT_TRUE(Has(labels, o)) << o;
    for (const std::string& o : c.NotOffered) EXPECT_FALSE(Has(labels, o)) << o;
  }
}

TEST_F(LspSession, CompletionOfBuiltinMethodsCarriesNumberAndDocumentation) {
  // The empty call is inserted right after the first "call door, setpos", so its line is that
  // line's number in the original script plus 1; character 13 is the end of "  call door, ".
  Change(Replace(Script, "  call door, setpos\n", "  call door, setpos\n  call door, \n"));
  const int line = LineOf(Script, "call door, setpos") + 1;
  const Json items = Positional("textDocument/completion", {{"line", line}, {"character", 13}});
  bool found = false;
  for (const Json& item : items)
    if (item["label"] == "setpos") {
      found = true;
      // rfind from position 0 tests that the detail begins with "img ".
      EXPECT_EQ(item["detail"].get<std::string>().rfind("img ", 0), 0u) << item.dump();
      EXPECT_FALSE(item["documentation"].get<std::string>().empty());
    }
  EXPECT_TRUE(found);
}

TEST_F(LspSession, HoverShowsDocumentationAndNumbers) {
  struct Case {
    Json Position;
    std::vector<std::string> Shown;
  };
  const Case cases[] = {
      {At("call door, setpos", "setpos"), {"`img` method", "**setpos**"}},
      {At("cmp0", "cmp0"), {"instruction **cmp0**", "no operands"}},
      {At("call inventory, haskey", "haskey"),
       {"method **haskey** of module inventory", "Pushes 1 when the key has been picked up"}},
      {At("je locked", "locked"), {"label **locked**"}},
      {At("pop $a", "$a"), {"register **$a**"}},
      {At("parent room", "room"), {"class **room**", "What every room does"}},
      {At("call door, setpos", "door"), {"`img` object **door**"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Position.dump());
    const Json hover = Positional("textDocument/hover", c.Position);
    ASSERT_TRUE(hover.is_object());
    const std::string value = hover["contents"]["value"];
    for (const std::string& s : c.Shown) EXPECT_NE(value.find(s), std::string::npos) << value;
  }
  EXPECT_TRUE(Positional("textDocument/hover", {{"line", 0}, {"character", 3}}).is_null());
}

TEST_F(LspSession, DefinitionLeadsToTheDeclaration) {
  struct Case {
    Json Position;
    std::string Declared;  // the declaring line's text
  };
  // Searching from "game hall" picks the hall's "je take_key", so its own label is the one
  // expected.
  const int hall = LineOf(Script, "game hall");
  const Case cases[] = {
      {At("je locked", "locked"), "locked:"},
      {At("call inventory, haskey", "haskey"), "method haskey"},
      {At("call inventory, haskey", "inventory"), "module inventory"},
      {At("parent room", "room"), "class room"},
      {At("cthis clicked", "clicked"), "method clicked"},
      {At("call door, setpos", "door"), "new img, door"},
      {At("je take_key", "take_key", hall), "take_key:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Position.dump());
    const Json found = Positional("textDocument/definition", c.Position);
    ASSERT_EQ(found.size(), 1u) << found.dump();
    EXPECT_EQ(found[0]["uri"], kUri);
    EXPECT_EQ(found[0]["range"]["start"]["line"], LineOf(Script, c.Declared));
  }
  // A built-in method has no declaration in the script.
  EXPECT_TRUE(Positional("textDocument/definition", At("call door, setpos", "setpos")).empty());
}

TEST_F(LspSession, ReferencesListEveryUse) {
  struct Case {
    Json Position;
    bool WithDeclaration;
    size_t Count;
  };
  // Starting from "game garden" picks the garden's "back:" label.
  const int garden = LineOf(Script, "game garden");
  const Case cases[] = {
      {At("method clicked", "clicked"), true, 3},  // the method and two "cthis clicked"
      {At("cthis clicked", "clicked"), false, 2},
      {At("class room", "room"), true, 3},             // two games name it as their parent
      {At("back:", "back", garden), true, 2},          // a label of the garden only
      {At("module inventory", "inventory"), true, 4},  // three calls use its object
      {At("call door, setpos", "setpos"), true, 5},    // built-in: every call of that name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Position.dump());
    // includeDeclaration decides whether the declaring line is counted: "clicked" gives 3 with it
    // and 2 without.
    const Json found = Positional("textDocument/references", c.Position,
                                  {{"context", {{"includeDeclaration", c.WithDeclaration}}}});
    EXPECT_EQ(found.size(), c.Count) << found.dump();
  }
}

TEST_F(LspSession, SymbolsOutlineGamesClassesModulesAndMethods) {
  const Json symbols =
      Request("textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}})["result"];
  std::vector<std::string> outline;
  for (const Json& s : symbols) {
    // Each entry reads as the detail, the name, a colon, then the children's names, for example
    // "class room: keydown clicked".
    std::string entry = s["detail"].get<std::string>() + " " + s["name"].get<std::string>() + ":";
    for (const Json& m : s["children"]) entry += " " + m["name"].get<std::string>();
    outline.push_back(entry);
  }
  const std::vector<std::string> expected = {
      "class room: keydown clicked",
      "game hall: init mouselclick",
      "module inventory: init take haskey",
      "game garden: init mouselclick",
  };
  EXPECT_EQ(outline, expected);
  // A block's range runs from its declaration to its end.
  EXPECT_EQ(symbols[0]["range"]["start"]["line"], LineOf(Script, "class room"));
  // The first symbol's range ends on the line of "end class".
  EXPECT_EQ(symbols[0]["range"]["end"]["line"], LineOf(Script, "end class"));
}
