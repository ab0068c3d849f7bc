/*
 * A JSON-RPC language server for the scripts, answering through one send callback. Handle checks
 * each message and passes notifications to Notify, which keeps the open documents (rebuilding each
 * one's ScriptIndex and checking it with a fresh interpreter for diagnostics), and requests to
 * Dispatch, which answers completion, hover, definition, references and symbols from that index
 * plus the built-in methods, type words and global names gathered once by the constructor.
 * Requests are refused before "initialize" and after "shutdown". Positions are UTF-16 on the wire
 * and bytes inside, converted at each edge. Serve reads framed messages until the input ends or
 * "exit" arrives, and RunLanguageServer keeps stdout for the protocol alone.
 */
#include "devtools/lsp_server.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <set>
#include <utility>

#include "object/method_table.h"
#include "script/interpreter.h"
#include "script/opcodes.h"

namespace adv {

namespace {

// JSON-RPC error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
// -32002 is the protocol's own code for a request that arrives before "initialize".
constexpr int kServerNotInitialized = -32002;

// Completion item and symbol kinds of the protocol.
enum CompletionKind {
  kItemMethod = 2,
  kItemVariable = 6,
  kItemClass = 7,
  kItemModule = 9,
  kItemKeyword = 14,
  kItemReference = 18,
  kItemConstant = 21,
};
enum SymbolKindNumber {
  kSymbolModule = 2,
  kSymbolNamespace = 3,
  kSymbolClass = 5,
  kSymbolMethod = 6
};

// The ten register letters offered as $a..$j, the same range Hover treats as registers.
const char* const kRegisters = "abcdefghij";

// A request the client got wrong: its parameters.
struct BadParams {
  // Thrown by the parameter readers below; Handle turns it into an invalid-params error for
  // requests and drops it for notifications.
  std::string Text;
};

// A line outside the text reads as empty, so its character becomes 0.
Json Position(const std::vector<std::string>& texts, int line, int byteColumn) {
  const std::string& text =
      line >= 0 && line < static_cast<int>(texts.size()) ? texts[static_cast<size_t>(line)] : "";
  return {{"line", line}, {"character", Utf16Column(text, byteColumn)}};
}

Json Range(const std::vector<std::string>& texts, const LspToken& t) {
  return {{"start", Position(texts, t.Line, t.Start)}, {"end", Position(texts, t.Line, t.End)}};
}

// Operands is the opcode table's code: 0, 1 or 2 count operands, 'L' means a label, anything else
// is described as a declaration.
std::string OperandsText(int operands) {
  switch (operands) {
    case 0:
      return "no operands";
    case 1:
      return "one operand";
    case 2:
      return "two operands";
    case 'L':
      return "a label";
    default:
      return "a declaration";
  }
}

std::string KindWord(NameKind kind) {
  switch (kind) {
    case NameKind::kClass:
      return "class";
    case NameKind::kModule:
      return "module";
    case NameKind::kGame:
      return "game";
    case NameKind::kMethod:
      return "method";
    case NameKind::kLabel:
      return "label";
    case NameKind::kObject:
      return "object";
  }
  return "";
}

// The quoted name in a checker's message ("... method \"foo\""), or "".
std::string QuotedName(const std::string& text) {
  const size_t open = text.find('"');
  if (open == std::string::npos) return "";
  const size_t close = text.find('"', open + 1);
  if (close == std::string::npos) return "";
  return text.substr(open + 1, close - open - 1);
}

// Missing keys and wrong types both throw BadParams; only integer JSON numbers pass, so 3.0 is
// refused.
int IntParam(const Json& j, const char* key) {
  if (!j.is_object() || !j.contains(key) || !j[key].is_number_integer())
    throw BadParams{std::string("\"") + key + "\" must be a number"};
  return j[key].get<int>();
}

std::string TextParam(const Json& j, const char* key) {
  if (!j.is_object() || !j.contains(key) || !j[key].is_string())
    throw BadParams{std::string("\"") + key + "\" must be a text"};
  return j[key].get<std::string>();
}

const Json& ObjectParam(const Json& j, const char* key) {
  if (!j.is_object() || !j.contains(key) || !j[key].is_object())
    throw BadParams{std::string("\"") + key + "\" must be an object"};
  return j[key];
}

std::string FileName(const std::string& uri) {
  const size_t slash = uri.find_last_of('/');
  return "scripts/" + (slash == std::string::npos ? uri : uri.substr(slash + 1));
}

}  // namespace

LanguageServer::LanguageServer(std::function<void(const Json&)> send) : Send(std::move(send)) {
  // An empty program builds every method table and enters the type words and built-in objects.
  Interpreter interp;
  interp.LoadSource("", 0, "scripts/empty");
  // Each row with a name becomes a method of that table's type word; its row number is the
  // method's number and a missing alias becomes "".
  for (const MethodTableRows& table : BuiltMethodTables())
    for (int i = 0; i < table.Count; ++i)
      if (*table.Rows[i].Name)
        Methods.push_back({table.Word, i, table.Rows[i].Name,
                           table.Rows[i].Alias ? table.Rows[i].Alias : "", table.Rows[i].Doc});
  interp.Types.Walk([&](const char* word, NameTrie<ScriptClass>::Node* node) {
    // Only names whose kind value reaches kKindInt are offered as type words.
    if (node->Value >= kKindInt) TypeWords.push_back(word);
  });
  interp.Globals.Walk([&](const char* name, VarTrie::Node* node) {
    // Global names without an object, and "global" itself, are not offered.
    if (!node->Payload || !node->Payload->Obj || std::string(name) == "global") return;
    GlobalNames.push_back(name);
  });
}

void LanguageServer::Respond(const Json& id, Json result) {
  Send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void LanguageServer::Fail(const Json& id, int code, const std::string& text) {
  Send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", text}}}});
}

// Errors from the reader: a message that parsed but is no JSON object is an invalid request,
// anything else a parse error; with no id to answer, the id is null.
void LanguageServer::Refuse(const std::string& reason) {
  const bool notObject = reason.find("not a JSON object") != std::string::npos;
  Fail(nullptr, notObject ? kInvalidRequest : kParseError, reason);
}

void LanguageServer::Handle(const Json& message) {
  // A message with an id and a result or error is a response and is dropped silently; an object
  // with an id but neither gets an invalid-request error under that id; a non-object, or an object
  // without an id, gets one with a null id.
  if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
    // An answer to something the server never asked, or no message at all.
    if (message.is_object() && message.contains("id") && !message.contains("result") &&
        !message.contains("error"))
      Fail(message["id"], kInvalidRequest, "a request without a method name");
    else if (!message.is_object() || !message.contains("id"))
      Fail(nullptr, kInvalidRequest, "a message without a method name");
    return;
  }
  const std::string method = message["method"].get<std::string>();
  const Json params = message.contains("params") ? message["params"] : Json::object();
  // A message without an id is a notification, which never gets an answer, not even for bad
  // parameters.
  if (!message.contains("id")) {
    try {
      Notify(method, params);
    } catch (const BadParams&) {
      // A notification has nobody to answer to.
    } catch (const Json::exception&) {
    }
    return;
  }
  const Json& id = message["id"];
  if (!id.is_string() && !id.is_number_integer()) {
    Fail(nullptr, kInvalidRequest, "a request id must be a number or a text");
    return;
  }
  // Until "initialize", every other request is refused; after "shutdown" every request is,
  // "initialize" included.
  if (!Initialized && method != "initialize") {
    Fail(id, kServerNotInitialized, "the server is not initialized");
    return;
  }
  if (ShutdownSeen) {
    Fail(id, kInvalidRequest, "the server is shutting down");
    return;
  }
  try {
    // Dispatch marks a method it does not know with a discarded value, which becomes
    // method-not-found; JSON type errors count as bad parameters and any other standard exception
    // as an internal error.
    Json result = Dispatch(method, params);
    if (result.is_discarded())
      Fail(id, kMethodNotFound, "unknown request " + method);
    else
      Respond(id, std::move(result));
  } catch (const BadParams& bad) {
    Fail(id, kInvalidParams, method + ": " + bad.Text);
  } catch (const Json::exception& e) {
    Fail(id, kInvalidParams, method + ": " + e.what());
  } catch (const std::exception& e) {
    Fail(id, kInternalError, method + ": " + e.what());
  }
}

Json LanguageServer::Dispatch(const std::string& method, const Json& params) {
  // The flag is set before the answer is built, so the next request is served.
  if (method == "initialize") {
    Initialized = true;
    return Initialize();
  }
  if (method == "shutdown") {
    ShutdownSeen = true;
    // "shutdown" answers with a null result, and Handle refuses every later request.
    return nullptr;
  }
  const bool positional = method == "textDocument/completion" || method == "textDocument/hover" ||
                          method == "textDocument/definition" ||
                          method == "textDocument/references";
  if (positional || method == "textDocument/documentSymbol") {
    // Find and the uri read both require textDocument.uri and throw BadParams without it, so a
    // request missing it fails even for unopened files.
    const OpenDocument* doc = Find(params);
    const std::string uri = TextParam(ObjectParam(params, "textDocument"), "uri");
    int line = 0, character = 0;
    if (positional) {
      const Json& pos = ObjectParam(params, "position");
      line = IntParam(pos, "line");
      character = IntParam(pos, "character");
      if (line < 0 || character < 0) throw BadParams{"a position must not be negative"};
    }
    if (!doc) {
      // A file the editor never opened: nothing is known about it.
      if (method == "textDocument/completion") return Json::array();
      if (method == "textDocument/hover") return nullptr;
      return Json::array();
    }
    if (method == "textDocument/documentSymbol") return Symbols(*doc);
    // The client's UTF-16 character becomes a byte column within that line; a line past the text
    // gives column 0, and each handler then finds nothing there.
    const int column = line < static_cast<int>(doc->Index.Texts.size())
                           ? ByteColumn(doc->Index.Texts[static_cast<size_t>(line)], character)
                           : 0;
    if (method == "textDocument/completion") return Completion(*doc, line, column);
    if (method == "textDocument/hover") return Hover(*doc, line, column);
    if (method == "textDocument/definition") return DefinitionsAt(uri, *doc, line, column);
    // includeDeclaration is true when the context or the key is missing, but false when the key
    // holds anything other than true.
    bool withDeclaration = true;
    if (params.contains("context") && params["context"].is_object() &&
        params["context"].contains("includeDeclaration"))
      withDeclaration = params["context"]["includeDeclaration"].is_boolean() &&
                        params["context"]["includeDeclaration"].get<bool>();
    return References(uri, *doc, line, column, withDeclaration);
  }
  return Json(Json::value_t::discarded);
}

void LanguageServer::Notify(const std::string& method, const Json& params) {
  // "exit" is heeded even before "initialize"; every other notification waits for it.
  if (method == "exit") {
    ExitSeen = true;
    return;
  }
  if (!Initialized) return;
  if (method == "textDocument/didOpen") {
    const Json& doc = ObjectParam(params, "textDocument");
    Opened(TextParam(doc, "uri"), TextParam(doc, "text"));
  } else if (method == "textDocument/didChange") {
    const std::string uri = TextParam(ObjectParam(params, "textDocument"), "uri");
    auto it = Documents.find(uri);
    // Changes to a document that is not open, or without a change list, are ignored.
    if (it == Documents.end() || !params.contains("contentChanges") ||
        !params["contentChanges"].is_array())
      return;
    std::string text = it->second.Text;
    // Changes are applied in order, each against the text the previous ones left; a change without
    // a range replaces the whole text.
    for (const Json& change : params["contentChanges"]) {
      const std::string replacement = TextParam(change, "text");
      if (!change.contains("range")) {
        text = replacement;
        continue;
      }
      // A range edit: positions become byte offsets in the text as it stands.
      const Json& range = ObjectParam(change, "range");
      // Walks line feeds to the line's start, clamping a line past the end to the text's end, then
      // converts the character within that line; a negative character counts as 0 and one past the
      // line stops at its end. In "ab\ncdef" the range from (1,0) to (1,3) covers bytes 3 to 6,
      // "cde".
      auto offset = [&](const Json& p) {
        const int line = IntParam(p, "line");
        const int character = IntParam(p, "character");
        size_t at = 0;
        for (int l = 0; l < line && at < text.size(); ++l) {
          const size_t feed = text.find('\n', at);
          at = feed == std::string::npos ? text.size() : feed + 1;
        }
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string lineText = text.substr(at, end - at);
        return at + static_cast<size_t>(ByteColumn(lineText, std::max(character, 0)));
      };
      const size_t from = offset(ObjectParam(range, "start"));
      // An end before the start collapses the edit to an insertion at the start.
      const size_t to = std::max(from, offset(ObjectParam(range, "end")));
      text.replace(from, to - from, replacement);
    }
    // The whole edited text is indexed and checked again.
    Opened(uri, std::move(text));
  } else if (method == "textDocument/didClose") {
    const std::string uri = TextParam(ObjectParam(params, "textDocument"), "uri");
    // Diagnostics are cleared only for a document that was open.
    if (Documents.erase(uri))
      Send({{"jsonrpc", "2.0"},
            {"method", "textDocument/publishDiagnostics"},
            {"params", {{"uri", uri}, {"diagnostics", Json::array()}}}});
  }
  // Every other notification ($/cancelRequest, workspace changes ...) needs nothing.
}

// Creates or replaces the document, rebuilds its index and publishes its diagnostics; didOpen and
// didChange both end here.
void LanguageServer::Opened(const std::string& uri, std::string text) {
  OpenDocument& doc = Documents[uri];
  doc.Text = std::move(text);
  doc.Index.Build(doc.Text);
  Send({{"jsonrpc", "2.0"},
        {"method", "textDocument/publishDiagnostics"},
        {"params", Diagnose(uri, doc.Text)}});
}

// Throws BadParams when the uri is missing; a document never opened gives null.
const LanguageServer::OpenDocument* LanguageServer::Find(const Json& params) const {
  auto it = Documents.find(TextParam(ObjectParam(params, "textDocument"), "uri"));
  return it == Documents.end() ? nullptr : &it->second;
}

Json LanguageServer::Initialize() const {
  return {{"capabilities",
           {{"textDocumentSync", {{"openClose", true}, {"change", 2}}},
            {"completionProvider", {{"triggerCharacters", {",", " ", "$"}}}},
            {"hoverProvider", true},
            {"definitionProvider", true},
            {"referencesProvider", true},
            {"documentSymbolProvider", true}}},
          {"serverInfo", {{"name", "advengine"}}}};
}

Json LanguageServer::Diagnose(const std::string& uri, const std::string& text) const {
  std::vector<Interpreter::Problem> problems;
  {
    // A fresh interpreter checks each text and is destroyed before the answer is built.
    Interpreter interp;
    problems = interp.CheckSource(text.data(), text.size(), FileName(uri).c_str());
  }
  // The lines as the index cuts them, for columns.
  std::vector<std::string> texts;
  size_t start = 0;
  // The loop runs while start is at most the size, so a trailing line feed adds an empty last line
  // and an empty text still has one line; texts is never empty, which the line clamp below relies
  // on.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    size_t stop = end;
    if (stop > start && text[stop - 1] == '\r') --stop;
    texts.push_back(text.substr(start, stop - start));
    start = end + 1;
  }
  Json list = Json::array();
  for (const Interpreter::Problem& p : problems) {
    std::string message = p.Text;
    int severity = 1;
    // A "warning: " prefix (9 characters) is dropped and lowers the severity from 1, an error, to
    // 2, a warning.
    if (message.rfind("warning: ", 0) == 0) {
      message.erase(0, 9);
      severity = 2;
    }
    int line = p.Pos.File >= 0 && p.Pos.Line >= 1 ? p.Pos.Line - 1 : 0;
    if (line >= static_cast<int>(texts.size())) line = static_cast<int>(texts.size()) - 1;
    const std::string& lineText = texts[static_cast<size_t>(line)];
    // The name the message quotes, where the line holds it; else the line's text.
    size_t from = lineText.find_first_not_of(" \t");
    size_t to = lineText.find_last_not_of(" \t");
    from = from == std::string::npos ? 0 : from;
    to = to == std::string::npos ? lineText.size() : to + 1;
    const std::string name = QuotedName(message);
    // The quoted name is searched from the first non-blank character: for no method "open" on the
    // line "  call door, open", the range shrinks to open at columns 13 to 17.
    if (!name.empty()) {
      const size_t at = lineText.find(name, from);
      if (at != std::string::npos) {
        from = at;
        to = at + name.size();
      }
    }
    const int f = static_cast<int>(from);
    // The end never precedes the start.
    const int t = static_cast<int>(std::max(from, to));
    list.push_back(
        {{"range", {{"start", Position(texts, line, f)}, {"end", Position(texts, line, t)}}},
         {"severity", severity},
         {"source", "advengine"},
         {"message", message}});
  }
  return {{"uri", uri}, {"diagnostics", std::move(list)}};
}

// ---------------------------------------------------------------------------------------------
// Completion

void LanguageServer::AddMethods(const ScriptIndex& index, const std::string& object, int scope,
                                Json& items) const {
  // seen keeps the first entry of each name, so whichever source is listed first wins and a script
  // method hides a built-in of the same name.
  std::set<std::string> seen;
  // The detail reads as the type word and the method's number in its table.
  auto builtin = [&](const BuiltinMethod& m) {
    if (!seen.insert(m.Name).second) return;
    items.push_back({{"label", m.Name},
                     {"kind", kItemMethod},
                     {"detail", m.Type + " " + std::to_string(m.Number)},
                     {"documentation", m.Doc}});
  };
  auto script = [&](const Definition* cls) {
    for (const Definition& d : index.Definitions) {
      if (d.Kind != NameKind::kMethod) continue;
      // With a class only its own methods are taken; with null, every method of the script.
      if (cls && (d.Owner < 0 || &index.Definitions[static_cast<size_t>(d.Owner)] != cls)) continue;
      if (!seen.insert(d.Name).second) continue;
      std::string owner = d.Owner >= 0
                              ? KindWord(index.Definitions[static_cast<size_t>(d.Owner)].Kind) +
                                    " " + index.Definitions[static_cast<size_t>(d.Owner)].Name
                              : "the top-level code";
      items.push_back({{"label", d.Name},
                       {"kind", kItemMethod},
                       {"detail", "method of " + owner},
                       {"documentation", d.Comment}});
    }
  };
  std::string type;
  if (object.empty()) {
    // "cthis": the running object's class with what it inherits, then the top-level methods.
    const Definition* method =
        scope >= 0 ? &index.Definitions[static_cast<size_t>(scope)] : nullptr;
    // The class is the owner of the method the cursor stands in; top-level code has none, so only
    // the top-level and common methods follow.
    const Definition* cls = method && method->Owner >= 0
                                ? &index.Definitions[static_cast<size_t>(method->Owner)]
                                : nullptr;
    for (const Definition* c : index.ClassChain(cls)) script(c);
    for (const Definition& d : index.Definitions)
      if (d.Kind == NameKind::kMethod && d.Owner < 0 && seen.insert(d.Name).second)
        items.push_back({{"label", d.Name},
                         {"kind", kItemMethod},
                         {"detail", "method of the top-level code"},
                         {"documentation", d.Comment}});
  } else {
    // An object made by "new" gives its type; a built-in object's name serves as its own type
    // word.
    type = index.TypeOf(object);
    if (type.empty() &&
        std::find(GlobalNames.begin(), GlobalNames.end(), object) != GlobalNames.end())
      type = object;
    // A script class lists its chain, a built-in type its table, and an unknown object every
    // script method and every non-common built-in.
    if (const Definition* cls = type.empty() ? nullptr : index.FindType(type)) {
      for (const Definition* c : index.ClassChain(cls)) script(c);
    } else if (!type.empty()) {
      for (const BuiltinMethod& m : Methods)
        if (m.Type == type) builtin(m);
    } else {
      // Nothing tells what the object is: everything any object may answer.
      script(nullptr);
      for (const BuiltinMethod& m : Methods)
        if (m.Type != "common") builtin(m);
    }
  }
  // Methods of "common" come last, for every object.
  for (const BuiltinMethod& m : Methods)
    if (m.Type == "common") builtin(m);
}

Json LanguageServer::Completion(const OpenDocument& doc, int line, int column) const {
  Json items = Json::array();
  const ScriptIndex& index = doc.Index;
  if (line >= static_cast<int>(index.Texts.size())) return items;
  // Only the text before the cursor decides the context.
  const std::string before =
      index.Texts[static_cast<size_t>(line)].substr(0, static_cast<size_t>(column));
  // Where the cursor stands: in a comment or text, in the instruction name, or in operand n.
  bool quoted = false;
  size_t nameStart = std::string::npos, nameEnd = std::string::npos;
  int operand = -1;
  std::string firstOperand;
  size_t operandStart = 0;
  // The scan tracks text literals with their escapes; a semicolon outside one means the cursor is
  // in a comment, and a colon before any operand means a label line, both answered with nothing.
  for (size_t i = 0; i < before.size(); ++i) {
    const char c = before[i];
    if (quoted) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        quoted = false;
      continue;
    }
    if (c == '"') {
      quoted = true;
    } else if (c == ';') {
      return items;
    } else if (c == ' ' || c == '\t') {
      // The first blank after the name ends it and opens operand 0; blanks before the name change
      // nothing.
      if (nameStart != std::string::npos && nameEnd == std::string::npos) {
        nameEnd = i;
        operand = 0;
        operandStart = i + 1;
      }
    } else if (c == ',') {
      // A comma moves to operand 1, keeping operand 0's text for "call": "call door, " keeps door,
      // while "call  door," keeps " door", hence the trim below.
      if (operand == 0) firstOperand = before.substr(operandStart, i - operandStart);
      if (operand >= 0) operand = 1;
    } else if (c == ':' && operand < 0) {
      return items;  // a label
    } else if (nameStart == std::string::npos) {
      nameStart = i;
    }
  }
  if (quoted) return items;
  auto add = [&](const std::string& label, int kind, const std::string& detail,
                 const std::string& docText) {
    Json item = {{"label", label}, {"kind", kind}, {"detail", detail}};
    if (!docText.empty()) item["documentation"] = docText;
    items.push_back(std::move(item));
  };
  const int scope = index.Lines[static_cast<size_t>(line)].Scope;
  // A cursor still in the name, or on an empty line, gets every instruction.
  if (operand < 0) {
    for (int i = 0; i < OP_COUNT; ++i)
      add(kOpcodes[i].Name, kItemKeyword, "instruction, " + OperandsText(kOpcodes[i].Operands),
          kOpcodes[i].Doc);
    return items;
  }
  const std::string instruction = before.substr(nameStart, nameEnd - nameStart);
  auto trim = [](std::string s) {
    const size_t a = s.find_first_not_of(" \t");
    const size_t b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
  };
  auto addTypes = [&](bool builtins) {
    if (builtins)
      for (const std::string& w : TypeWords) add(w, kItemClass, "built-in type", "");
    for (const Definition& d : index.Definitions)
      if (IsTypeKind(d.Kind))
        add(d.Name, d.Kind == NameKind::kModule ? kItemModule : kItemClass, KindWord(d.Kind),
            d.Comment);
  };
  bool jump = false;
  // Jump instructions offer the labels of the method the line stands in.
  for (int i = 0; i < OP_COUNT; ++i)
    if (kOpcodes[i].Operands == 'L' && instruction == kOpcodes[i].Name) jump = true;
  if (jump) {
    for (const Definition& d : index.Definitions)
      if (d.Kind == NameKind::kLabel && d.Owner == scope)
        add(d.Name, kItemReference, "label, line " + std::to_string(d.At.Line + 1), "");
    return items;
  }
  // "call" offers methods of the object in its first operand; "clparent" passes no object, so
  // AddMethods uses the running method's class chain.
  if ((instruction == "call" || instruction == "clparent") && operand == 1) {
    AddMethods(index, instruction == "call" ? trim(firstOperand) : "", scope, items);
    return items;
  }
  if (instruction == "cthis") {
    AddMethods(index, "", scope, items);
    return items;
  }
  // Only the first operand of "new" is a type; its second is a new name and gets nothing below.
  if ((instruction == "new" && operand == 0)) {
    addTypes(true);
    return items;
  }
  // clparent reaches here only at its first operand, the second having returned above; parent and
  // clparent name script types only.
  if (instruction == "parent" || instruction == "clparent") {
    addTypes(false);
    return items;
  }
  if (instruction == "end") {
    for (const char* word : {"method", "class", "module", "game"})
      add(word, kItemKeyword, "end of a " + std::string(word), "");
    return items;
  }
  if (instruction == "class" || instruction == "module" || instruction == "game" ||
      instruction == "method" || instruction == "new")
    return items;  // a new name
  // A value: registers, the locals the method declares, and the objects the script makes.
  for (const char* r = kRegisters; *r; ++r)
    add(std::string("$") + *r, kItemConstant, "register", "");
  std::set<std::string> seen;
  for (size_t l = 0; l < index.Lines.size(); ++l) {
    const ScriptLine& sl = index.Lines[l];
    // Any instruction starting with "local" in the same method declares the name in its first
    // operand, and the instruction word becomes the detail.
    if (sl.Kind != LineKind::kInstruction || sl.Scope != scope) continue;
    const std::string& op = sl.Name.Text;
    if (op.rfind("local", 0) == 0 && sl.Ops[0].Present() && seen.insert(sl.Ops[0].Text).second)
      add(sl.Ops[0].Text, kItemVariable, op, "");
  }
  // Objects and modules are offered, not classes or games; seen keeps the first of any name.
  for (const Definition& d : index.Definitions)
    if ((d.Kind == NameKind::kObject || d.Kind == NameKind::kModule) && seen.insert(d.Name).second)
      add(d.Name, d.Kind == NameKind::kModule ? kItemModule : kItemVariable,
          d.Kind == NameKind::kModule ? "module" : d.Type, "");
  for (const std::string& g : GlobalNames)
    if (seen.insert(g).second) add(g, kItemVariable, "built-in object", "");
  return items;
}

// ---------------------------------------------------------------------------------------------
// Hover

Json LanguageServer::Hover(const OpenDocument& doc, int line, int column) const {
  const ScriptIndex& index = doc.Index;
  if (line >= static_cast<int>(index.Lines.size())) return nullptr;
  const ScriptLine& sl = index.Lines[static_cast<size_t>(line)];
  std::string text;
  const LspToken* at = nullptr;
  auto describe = [&](const Definition& d) {
    std::string owner;
    if (d.Owner >= 0) {
      const Definition& o = index.Definitions[static_cast<size_t>(d.Owner)];
      owner = " of " + KindWord(o.Kind) + " " + o.Name;
    }
    std::string out = KindWord(d.Kind) + " **" + d.Name + "**" + owner;
    if (d.Kind == NameKind::kObject && !d.Type.empty()) out = "`" + d.Type + "` " + out;
    out += ", line " + std::to_string(d.At.Line + 1);
    if (!d.Comment.empty()) out += "\n\n" + d.Comment;
    return out;
  };
  // On an instruction name the opcode table gives its number and text; a name not in the table
  // leaves text empty and so gets no hover.
  if (sl.Kind == LineKind::kInstruction && column >= sl.Name.Start && column <= sl.Name.End) {
    at = &sl.Name;
    for (int i = 0; i < OP_COUNT; ++i)
      if (sl.Name.Text == kOpcodes[i].Name)
        text = "instruction **" + sl.Name.Text + "** (number " + std::to_string(i) + ", " +
               OperandsText(kOpcodes[i].Operands) + ")\n\n" + kOpcodes[i].Doc;
  } else if (const NameUse* use = index.UseAt(line, column)) {
    at = &use->At;
    const std::string& name = use->At.Text;
    std::vector<std::string> parts;
    for (const Definition* d : index.Resolve(*use)) parts.push_back(describe(*d));
    if (use->Kind == UseKind::kMethod) {
      std::string type;
      // For "call" the method's type comes from its object: a "new" type, or else the object's own
      // name, as for a built-in object.
      if (sl.Name.Text == "call") {
        type = index.TypeOf(sl.Ops[0].Text);
        if (type.empty()) type = sl.Ops[0].Text;  // a built-in object
      }
      // If some built-in of that type has the name, only that type's and the common entries are
      // listed; otherwise every built-in with the name or alias is.
      bool typed = false;
      for (const BuiltinMethod& m : Methods)
        typed = typed || (m.Type == type && (m.Name == name || m.Alias == name));
      for (const BuiltinMethod& m : Methods)
        if ((m.Name == name || m.Alias == name) && (!typed || m.Type == type || m.Type == "common"))
          parts.push_back("`" + m.Type + "` method " + std::to_string(m.Number) + " **" + m.Name +
                          "**" + (m.Alias.empty() ? "" : " (also \"" + m.Alias + "\")") + ": " +
                          m.Doc);
    } else if (use->Kind == UseKind::kType || use->Kind == UseKind::kObject) {
      if (std::find(TypeWords.begin(), TypeWords.end(), name) != TypeWords.end())
        parts.push_back("built-in type **" + name + "**");
      if (std::find(GlobalNames.begin(), GlobalNames.end(), name) != GlobalNames.end())
        parts.push_back("built-in object **" + name + "**");
    }
    // Several descriptions are joined with a horizontal rule.
    for (const std::string& p : parts) text += (text.empty() ? "" : "\n\n---\n\n") + p;
  } else if (const Definition* d = index.DefinitionAt(line, column)) {
    at = &d->At;
    text = describe(*d);
  } else {
    // Otherwise only $ operands are described: $ with a letter a to j is a register, anything else
    // starting with $ a local.
    for (int i = 0; i < sl.OpCount; ++i) {
      const LspToken& op = sl.Ops[i];
      if (column < op.Start || column > op.End || op.Text.size() < 2 || op.Text[0] != '$') continue;
      at = &op;
      if (op.Text.size() == 2 && op.Text[1] >= 'a' && op.Text[1] <= 'j')
        text = "register **" + op.Text + "** (one of ten the whole program shares)";
      else
        text = "local **" + op.Text + "** of the running method";
    }
  }
  if (text.empty() || !at) return nullptr;
  return {{"contents", {{"kind", "markdown"}, {"value", text}}},
          {"range", Range(index.Texts, *at)}};
}

// ---------------------------------------------------------------------------------------------
// Definition, references, symbols

namespace {

// The names a position stands for: its definitions, and a test that tells the uses of them.
struct Target {
  std::vector<const Definition*> Definitions;
  const NameUse* Use = nullptr;
};

// A use under the cursor wins over a definition there.
Target TargetAt(const ScriptIndex& index, int line, int column) {
  Target t;
  if (const NameUse* use = index.UseAt(line, column)) {
    t.Use = use;
    t.Definitions = index.Resolve(*use);
  } else if (const Definition* d = index.DefinitionAt(line, column)) {
    t.Definitions.push_back(d);
    if (d->Kind == NameKind::kMethod)  // every method of that name answers the same calls
      for (const Definition& other : index.Definitions)
        if (&other != d && other.Kind == NameKind::kMethod && other.Name == d->Name)
          t.Definitions.push_back(&other);
  }
  return t;
}

}  // namespace

// Each definition points at its name in the same document; the list is empty when nothing stands
// under the cursor.
Json LanguageServer::DefinitionsAt(const std::string& uri, const OpenDocument& doc, int line,
                                   int column) const {
  Json out = Json::array();
  for (const Definition* d : TargetAt(doc.Index, line, column).Definitions)
    out.push_back({{"uri", uri}, {"range", Range(doc.Index.Texts, d->At)}});
  return out;
}

Json LanguageServer::References(const std::string& uri, const OpenDocument& doc, int line,
                                int column, bool withDeclaration) const {
  const ScriptIndex& index = doc.Index;
  Target target = TargetAt(index, line, column);
  Json out = Json::array();
  std::string name;
  // The name to match comes from the first definition or, for a name never defined, from the use
  // itself; with neither there are no references.
  if (!target.Definitions.empty())
    name = target.Definitions.front()->Name;
  else if (target.Use)
    name = target.Use->At.Text;
  else
    return out;
  std::set<const Definition*> defs(target.Definitions.begin(), target.Definitions.end());
  std::vector<LspToken> places;
  if (withDeclaration)
    for (const Definition* d : target.Definitions) places.push_back(d->At);
  for (const NameUse& use : index.Uses) {
    if (use.At.Text != name) continue;
    bool match = false;
    if (defs.empty()) {
      // A name the script never defines (a built-in method): the uses of the same kind.
      match = target.Use && use.Kind == target.Use->Kind;
    } else {
      // Otherwise a use counts when any definition it resolves to is one of the targets, so a call
      // of a method shared by two classes reaches both.
      for (const Definition* d : index.Resolve(use)) match = match || defs.count(d);
    }
    if (match) places.push_back(use.At);
  }
  // Declarations and uses are sorted together in text order, by line and then start column.
  std::sort(places.begin(), places.end(), [](const LspToken& a, const LspToken& b) {
    return a.Line != b.Line ? a.Line < b.Line : a.Start < b.Start;
  });
  for (const LspToken& p : places) out.push_back({{"uri", uri}, {"range", Range(index.Texts, p)}});
  return out;
}

Json LanguageServer::Symbols(const OpenDocument& doc) const {
  const ScriptIndex& index = doc.Index;
  Json roots = Json::array();
  std::map<int, size_t> blocks;  // definition index -> position in roots
  auto symbol = [&](const Definition& d, int kind) {
    // A symbol spans from column 0 of its declaration line to the end of its end line, or only the
    // declaration line when never ended.
    const int last = d.EndLine >= 0 ? d.EndLine : d.At.Line;
    const std::string& lastText = index.Texts[static_cast<size_t>(last)];
    Json range = {{"start", Position(index.Texts, d.At.Line, 0)},
                  {"end", Position(index.Texts, last, static_cast<int>(lastText.size()))}};
    return Json{{"name", d.Name},
                {"detail", KindWord(d.Kind)},
                {"kind", kind},
                {"range", range},
                {"selectionRange", Range(index.Texts, d.At)},
                {"children", Json::array()}};
  };
  for (size_t i = 0; i < index.Definitions.size(); ++i) {
    const Definition& d = index.Definitions[i];
    // Classes, modules and games become roots (a game as a namespace); methods nest under their
    // block, which Build always defined earlier, and top-level methods are roots; labels and
    // objects are left out.
    if (IsTypeKind(d.Kind)) {
      blocks[static_cast<int>(i)] = roots.size();
      roots.push_back(symbol(d, d.Kind == NameKind::kClass    ? kSymbolClass
                                : d.Kind == NameKind::kModule ? kSymbolModule
                                                              : kSymbolNamespace));
    } else if (d.Kind == NameKind::kMethod) {
      auto owner = blocks.find(d.Owner);
      if (owner != blocks.end())
        roots[owner->second]["children"].push_back(symbol(d, kSymbolMethod));
      else
        roots.push_back(symbol(d, kSymbolMethod));
    }
  }
  return roots;
}

// ---------------------------------------------------------------------------------------------

int LanguageServer::Serve(std::istream& in, FILE* out) {
  ProtocolWriter writer(out);
  LanguageServer server([&](const Json& message) { writer.Send(message); });
  ProtocolReader reader(in);
  for (;;) {
    Json message;
    std::string error;
    const ProtocolRead got = reader.Next(message, error);
    if (got == ProtocolRead::kEnd) break;
    if (got == ProtocolRead::kMalformed) {
      server.Refuse(error);
      // After a malformed message the loop goes on unless the stream itself failed.
      if (!in) break;  // nothing more can be read
      continue;
    }
    server.Handle(message);
    if (server.Exited()) break;
  }
  // Input that ends without "exit" returns 1.
  return server.Exited() ? server.ExitStatus() : 1;
}

int RunLanguageServer() {
  // Output already buffered for stdout is flushed first so it does not mix into the protocol.
  std::fflush(stdout);
  // The protocol gets its own copy of standard output, and standard output then points at standard
  // error, so anything else printed to stdout lands on stderr instead of inside the message
  // stream; if the copy fails, the protocol uses stdout itself.
  const int protocol = dup(STDOUT_FILENO);
  FILE* out = protocol >= 0 ? fdopen(protocol, "w") : nullptr;
  if (!out) return LanguageServer::Serve(std::cin, stdout);
  dup2(STDERR_FILENO, STDOUT_FILENO);
  const int status = LanguageServer::Serve(std::cin, out);
  std::fclose(out);
  return status;
}

}  // namespace adv
