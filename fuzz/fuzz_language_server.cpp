// Any text an editor may send as a script: the language server opens it (checking and
// indexing it), then asks for completion, hover, definition and references at places on every
// line, and for the outline. Anything but an answer (a crash, a sanitizer report, a hang) is a
// finding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/registry.h"
#include "devtools/lsp_server.h"

using namespace adv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<LanguageServer> server;
  if (!server) {
    RegisterScriptTypes();
    server = std::make_unique<LanguageServer>([](const Json&) {});
    server->Handle({{"jsonrpc", "2.0"}, {"id", 0}, {"method", "initialize"}});
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  const Json document = {{"uri", "file:///fuzz/scripts/main"}};
  server->Handle(
      {{"jsonrpc", "2.0"},
       {"method", "textDocument/didOpen"},
       {"params", {{"textDocument", {{"uri", "file:///fuzz/scripts/main"}, {"text", text}}}}}});
  int line = 0, column = 0, id = 1;
  for (size_t i = 0; i <= size && line < 64; ++i) {
    if (i < size && text[i] != '\n') {
      ++column;
      continue;
    }
    for (int at : {0, column / 2, column, column + 3})
      for (const char* method : {"textDocument/completion", "textDocument/hover",
                                 "textDocument/definition", "textDocument/references"})
        server->Handle(
            {{"jsonrpc", "2.0"},
             {"id", ++id},
             {"method", method},
             {"params",
              {{"textDocument", document}, {"position", {{"line", line}, {"character", at}}}}}});
    ++line;
    column = 0;
  }
  server->Handle({{"jsonrpc", "2.0"},
                  {"id", ++id},
                  {"method", "textDocument/documentSymbol"},
                  {"params", {{"textDocument", document}}}});
  return 0;
}
