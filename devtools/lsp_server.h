// advengine --language-server: the Language Server Protocol over standard input and output.
// Open script files are kept in memory as the editor sends them (whole texts); each change is
// checked by the same checker as --check, from the sent text, and indexed for completion,
// hover, go to definition, references and the outline. The built-in types' methods come from
// their method tables, so the editor shows what this build answers.
#pragma once

#include <cstdio>
#include <functional>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "devtools/lsp_index.h"
#include "devtools/protocol_stream.h"

namespace adv {

// One built-in method row as the editor shows it.
struct BuiltinMethod {
  std::string Type;  // the type word, or "common" for what every object answers
  int Number;
  std::string Name;
  std::string Alias;
  std::string Doc;
};

class LanguageServer {
 public:
  // `send` takes every message the server writes. The script types must be registered
  // (RegisterScriptTypes) before: their method tables are read here.
  explicit LanguageServer(std::function<void(const Json&)> send);

  // One message of the client.
  void Handle(const Json& message);
  // A message the reader could not take: answered with a protocol error.
  void Refuse(const std::string& reason);
  // True after "exit"; the program's status then.
  bool Exited() const { return ExitSeen; }
  int ExitStatus() const { return ShutdownSeen ? 0 : 1; }

  // The diagnostics of a script text as "textDocument/publishDiagnostics" parameters.
  Json Diagnose(const std::string& uri, const std::string& text) const;

  // Serves on `in` and `out` until "exit" or the end of the input; the program's status.
  static int Serve(std::istream& in, FILE* out);

 private:
  struct OpenDocument {
    std::string Text;
    ScriptIndex Index;
  };

  void Respond(const Json& id, Json result);
  void Fail(const Json& id, int code, const std::string& text);
  Json Dispatch(const std::string& method, const Json& params);
  void Notify(const std::string& method, const Json& params);
  void Opened(const std::string& uri, std::string text);
  const OpenDocument* Find(const Json& params) const;

  Json Initialize() const;
  Json Completion(const OpenDocument& doc, int line, int column) const;
  Json Hover(const OpenDocument& doc, int line, int column) const;
  Json DefinitionsAt(const std::string& uri, const OpenDocument& doc, int line, int column) const;
  Json References(const std::string& uri, const OpenDocument& doc, int line, int column,
                  bool withDeclaration) const;
  Json Symbols(const OpenDocument& doc) const;

  // Completion of method names for `object` ("" for "cthis" in `scope`).
  void AddMethods(const ScriptIndex& index, const std::string& object, int scope,
                  Json& items) const;

  std::function<void(const Json&)> Send;
  std::vector<BuiltinMethod> Methods;    // every table's rows, by type
  std::vector<std::string> TypeWords;    // what "new" takes besides the script's classes
  std::vector<std::string> GlobalNames;  // the built-in objects (engine, mouse ...)
  std::map<std::string, OpenDocument> Documents;
  bool Initialized = false;
  bool ShutdownSeen = false;
  bool ExitSeen = false;
};

// advengine --language-server: serves on standard input and output. Anything else the engine
// writes on standard output goes to standard error instead, so it cannot break a message.
int RunLanguageServer();

}  // namespace adv
