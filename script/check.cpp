// advengine --check: the script assembled and looked over as a whole, without running any of
// it. Only what is surely a mistake is reported; names a script can make up while it runs
// (a method added with "addmethod", a name held in a variable) are given the benefit of the
// doubt.
#include <algorithm>
#include <string>
#include <unordered_set>

#include "core/log.h"
#include "script/interpreter.h"

namespace adv {

class Checker {
 public:
  explicit Checker(Interpreter& interp) : I(interp) {}

  void Run() {
    CollectMethodNames();
    for (auto& cls : I.ScriptClasses)
      cls->Methods.Walk([&](const char*, MethodTrie::Node* node) {
        if (node->Value == kMethodScript && node->Owned && node->Payload)
          CheckCode(*static_cast<const CodeList*>(node->Payload));
      });
    for (const auto& n : I.LoadTimeNews) CheckNew(n.Pos, n.Name);
  }

 private:
  void AddMethods(const ScriptClass* cls) {
    if (!cls) return;
    cls->Methods.Walk([&](const char* name, MethodTrie::Node* node) {
      if (node->Value != kMethodNone) Methods.insert(name);
    });
  }

  void CollectMethodNames() {
    I.CommonMethods.Walk([&](const char* name, NumberTrie::Node* node) {
      if (node->Value >= 0) Methods.insert(name);
    });
    I.Types.Walk([&](const char* word, NameTrie<ScriptClass>::Node* node) {
      if (!node->Payload || node->Value == -1) return;
      AddMethods(node->Payload);
      for (auto& p : I.BuiltinPlaceholders)
        if (p.get() == node->Payload) Unknown.insert(word);
    });
    I.Globals.Walk([&](const char*, VarTrie::Node* node) {
      if (node->Payload && node->Payload->Obj) AddMethods(node->Payload->Obj->Class);
    });
    // A method added at run time takes its new name from a text the script holds, and a
    // quoted text is the only way to write one.
    for (auto& cls : I.ScriptClasses)
      cls->Methods.Walk([&](const char*, MethodTrie::Node* node) {
        if (node->Value != kMethodScript || !node->Owned || !node->Payload) return;
        for (const Instruction& in : static_cast<const CodeList*>(node->Payload)->Code) {
          if (in.A.Kind == kOpText && in.A.Text.CStr()) Texts.insert(in.A.Text.CStr());
          if (in.B.Kind == kOpText && in.B.Text.CStr()) Texts.insert(in.B.Text.CStr());
          if (in.Op == OP_NEW && in.A.Kind == kOpName && Unknown.count(in.A.Text.CStr()))
            UsesUnknownType = true;
        }
      });
    for (const auto& n : I.LoadTimeNews)
      if (Unknown.count(n.Name)) UsesUnknownType = true;
  }

  void CheckCall(const SourcePosition& pos, const Operand& method) {
    // Objects of a type whose methods this build does not know may answer anything.
    if (method.Kind != kOpName || UsesUnknownType || !method.Text.CStr()) return;
    const char* name = method.Text.CStr();
    if (Methods.count(name) || Texts.count(name)) return;
    I.AddProblem(pos, std::string("no built-in type and no class defines method \"") + name + "\"");
  }

  void CheckNew(const SourcePosition& pos, const std::string& word) {
    if (word.empty()) return;  // a name held in a variable
    auto* node = I.Types.Find(word.c_str());
    if (!node || !node->Payload || node->Value == -1) {
      I.AddProblem(pos, "new of \"" + word + "\": no type word and no class of that name");
      return;
    }
    if (node->Value == kKindModule || node->Value == kKindGame)
      I.AddProblem(pos, "new of \"" + word + "\": a " +
                            (node->Value == kKindGame ? "game" : "module") +
                            " is not a class; \"new\" cannot create it");
  }

  void CheckCode(const CodeList& code) {
    for (size_t i = 0; i < code.Code.size(); ++i) {
      const Instruction& in = code.Code[i];
      const SourcePosition& pos = code.Positions[i];
      switch (in.Op) {
        case OP_CALL:
          CheckCall(pos, in.B);
          break;
        case OP_CTHIS:
          CheckCall(pos, in.A);
          break;
        case OP_CLPARENT:
          if (in.A.Kind == kOpName && in.A.Text.CStr() && !I.Types.Find(in.A.Text.CStr()))
            I.AddProblem(pos, std::string("clparent of \"") + in.A.Text.CStr() +
                                  "\": no type word and no class of that name");
          CheckCall(pos, in.B);
          break;
        case OP_NEW:
          if (in.A.Kind == kOpName && in.A.Text.CStr()) CheckNew(pos, in.A.Text.CStr());
          break;
        default:
          break;
      }
    }
  }

  Interpreter& I;
  std::unordered_set<std::string> Methods;
  std::unordered_set<std::string> Texts;
  std::unordered_set<std::string> Unknown;  // type words without a method table in this build
  bool UsesUnknownType = false;
};

namespace {
void SortProblems(std::vector<Interpreter::Problem>& problems) {
  std::stable_sort(problems.begin(), problems.end(),
                   [](const Interpreter::Problem& a, const Interpreter::Problem& b) {
                     if (a.Pos.File != b.Pos.File) return a.Pos.File < b.Pos.File;
                     return a.Pos.Line < b.Pos.Line;
                   });
}
}  // namespace

std::vector<std::string> Interpreter::CheckProgram() {
  Checking = true;
  RunInitsOnLoad = false;
  try {
    Load();
  } catch (const ScriptError&) {
    // The file itself could not be read; the problem is recorded.
  }
  if (Loaded) Checker(*this).Run();
  SortProblems(Problems);
  std::vector<std::string> lines;
  for (const Problem& p : Problems)
    lines.push_back(p.Pos.File >= 0 ? PositionName(p.Pos) + ": " + p.Text : p.Text);
  Checking = false;
  return lines;
}

std::vector<Interpreter::Problem> Interpreter::CheckSource(const char* text, size_t length,
                                                           const char* name) {
  Checking = true;
  RunInitsOnLoad = false;
  try {
    LoadSource(text, length, name);
  } catch (const ScriptError&) {
    // Recorded as a problem like any other.
  }
  if (Loaded) Checker(*this).Run();
  SortProblems(Problems);
  Checking = false;
  return Problems;
}

}  // namespace adv
