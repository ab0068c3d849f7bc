// What the language server knows about one script text: its lines cut into instruction names
// and operands the way the loader reads them, and the script's own names (classes, modules,
// games, methods, labels, objects made by "new") with every place they are used. Building it
// runs nothing and never fails: a line the loader would refuse is indexed as far as it reads.
#pragma once

#include <string>
#include <vector>

namespace adv {

// A piece of one line: a 0-based line, and byte columns [Start, End).
struct LspToken {
  int Line = -1;
  int Start = 0;
  int End = 0;
  std::string Text;     // the operand as written, quotes included
  bool Quoted = false;  // a text literal
  bool Present() const { return Line >= 0; }
};

enum class LineKind { kBlank, kComment, kLabel, kInstruction };

struct ScriptLine {
  LineKind Kind = LineKind::kBlank;
  LspToken Name;  // the instruction or the label
  LspToken Ops[2];
  int OpCount = 0;
  int Scope = -1;  // the method (index into Definitions) the line stands in; -1 top level
};

enum class NameKind { kClass, kModule, kGame, kMethod, kLabel, kObject };

// Kinds that live in the table of types: a class, module or game name.
inline bool IsTypeKind(NameKind kind) {
  return kind == NameKind::kClass || kind == NameKind::kModule || kind == NameKind::kGame;
}

struct Definition {
  NameKind Kind;
  std::string Name;
  LspToken At;          // the name where it is declared
  int EndLine = -1;     // blocks and methods: the line of their "end"; -1 never ended
  int Owner = -1;       // methods: the class, module or game; labels: the method; -1 top level
  std::string Type;     // objects: the type word or class written in "new"
  std::string Comment;  // the comment lines just above the declaration
  std::vector<std::string> Parents;  // blocks: the classes named by "parent", in order
};

// Where a name is used. What a name refers to depends on where it stands: the method of
// "call", the class of "new", the label of a jump ...
enum class UseKind { kMethod, kType, kLabel, kObject };

struct NameUse {
  UseKind Kind;
  LspToken At;
  int Scope = -1;  // labels: the method they belong to
};

class ScriptIndex {
 public:
  void Build(const std::string& text);

  std::vector<std::string> Texts;  // each line, without its line feed (and CR)
  std::vector<ScriptLine> Lines;
  std::vector<Definition> Definitions;
  std::vector<NameUse> Uses;

  // The definition whose name or the use whose name covers (line, byte column); null if none.
  const Definition* DefinitionAt(int line, int column) const;
  const NameUse* UseAt(int line, int column) const;
  // The definitions a use may mean (several methods may share a name).
  std::vector<const Definition*> Resolve(const NameUse& use) const;
  // The type written in "new" for an object name, or "".
  std::string TypeOf(const std::string& object) const;
  // The class, module or game named `name`, or null.
  const Definition* FindType(const std::string& name) const;
  // The method's class and every class it names with "parent", nearest first.
  std::vector<const Definition*> ClassChain(const Definition* cls) const;
};

// LSP positions count UTF-16 units; the index counts bytes of UTF-8.
int Utf16Column(const std::string& line, int byteColumn);
int ByteColumn(const std::string& line, int utf16Column);

}  // namespace adv
