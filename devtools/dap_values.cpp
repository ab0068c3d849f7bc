// The stopped script as the client sees it: the call stack, the scopes of a frame, the values
// inside them, evaluation and changes. Runs on the game thread while the game is stopped, and
// only reads fields: nothing here can end in a script error.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "devtools/dap_adapter.h"
#include "script/interpreter.h"
#include "script/run_frames.h"
#include "script/variables.h"

namespace adv {

namespace {

// Strips spaces, tabs, CRs and line feeds from both ends; text made only of these becomes "",
// which Lookup reports as nothing to evaluate and ConditionHolds takes as no condition.
std::string Trimmed(const std::string& text) {
  const size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  const size_t e = text.find_last_not_of(" \t\r\n");
  return text.substr(b, e - b + 1);
}

// Never returns null, so callers can append the result to a std::string: a null object or a
// nameless one gives "".
const char* NameOf(const ScriptObject* obj) {
  return obj && obj->Name.CStr() ? obj->Name.CStr() : "";
}

// The variable holding a value: a register's current part; null for objects that hold none
// (and for a register never set).
Var* ValueVar(ScriptObject* obj) {
  Var* v = obj ? obj->AsVar() : nullptr;
  if (v && v->TypeCode == kVarReg) return static_cast<RegisterVar*>(v)->CurrentPart();
  // Only int, real and string variables count as values; a variable of any other type falls
  // through to null.
  if (v && (v->TypeCode == kVarInt || v->TypeCode == kVarReal || v->TypeCode == kVarString))
    return v;
  return nullptr;
}

// Wraps text in double quotes and puts a backslash before each quote or backslash, so a"b shows as
// "a\"b", the form ParseLiteral reads back; a null pointer gives an empty pair of quotes.
std::string Quoted(const char* text) {
  std::string out = "\"";
  for (const char* p = text; p && *p; ++p) {
    if (*p == '"' || *p == '\\') out += '\\';
    out += *p;
  }
  return out + "\"";
}

// Shows a value the way the client types it back: ints in decimal, reals with %g (2.5 stays 2.5,
// 10000000 becomes 1e+07), strings quoted.
std::string ValueText(ScriptObject* obj) {
  if (Var* v = ValueVar(obj)) {
    switch (v->TypeCode) {
      case kVarInt:
        return std::to_string(static_cast<IntVar*>(v)->Value);
      case kVarReal: {
        char text[64];
        std::snprintf(text, sizeof text, "%g",
                      static_cast<double>(static_cast<RealVar*>(v)->Value));
        return text;
      }
      default:
        return Quoted(static_cast<StringVar*>(v)->Text.CStr());
    }
  }
  // A variable with no value, such as a register never set or a variable of another type, shows as
  // "(no value)"; every other object shows its class and name, e.g. "room hall" for an object hall
  // of class room.
  if (obj && obj->AsVar()) return "(no value)";
  const char* cls = obj && obj->Class && obj->Class->Name.CStr() ? obj->Class->Name.CStr() : "";
  return std::string(cls) + " " + NameOf(obj);
}

// Follows the same cases as ValueText: a value's type word, "def" for a variable that holds none,
// and otherwise the object's class name.
std::string TypeText(ScriptObject* obj) {
  if (Var* v = ValueVar(obj))
    return v->TypeCode == kVarInt ? "int" : v->TypeCode == kVarReal ? "real" : "string";
  if (obj && obj->AsVar()) return "def";
  return obj && obj->Class && obj->Class->Name.CStr() ? obj->Class->Name.CStr() : "";
}

// Tells whether the object's table holds at least one entry with an object, which decides whether
// VariableOf hands out a reference the client can expand; the walk visits every node even after a
// hit.
bool HasEntries(const ScriptObject* obj) {
  bool any = false;
  obj->Vars.Walk([&](const std::string&, const VarTrie::Node* node) {
    any = any || (node->Payload && node->Payload->Obj);
  });
  return any;
}

// Appends each named entry that carries an object, in the order the table's walk visits them;
// entries without a payload or object are left out.
void AddEntries(const VarTrie& table, std::vector<std::pair<std::string, ScriptObject*>>& out) {
  table.Walk([&](const std::string& name, const VarTrie::Node* node) {
    if (node->Payload && node->Payload->Obj) out.push_back({name, node->Payload->Obj});
  });
}

// The highest local number `frame` declared.
int LocalsTopOf(const RunFrame* frame) {
  // The top frame uses the interpreter's current top. For any other frame, the frame it called
  // starts its locals right after this one's, e.g. base 10 with a callee at base 14 leaves locals
  // $0..$3, top 3. A frame not on the chain gives -1, which empties its locals.
  if (frame == gTopRunFrame) return Interpreter::LocalsTop;
  for (const RunFrame* f = gTopRunFrame; f; f = f->Caller)
    if (f->Caller == frame) return f->LocalsBase - frame->LocalsBase - 1;
  return -1;
}

// A literal the client typed: an int, a real or a quoted string. False for anything else.
enum class Literal { kNone, kInt, kReal, kText };
// Text starting and ending in a quote is a string whose backslashes keep the next character, e.g.
// "a\"b" gives a"b; a backslash right before the closing quote is kept as is.
Literal ParseLiteral(const std::string& text, int& n, float& x, std::string& s) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    s.clear();
    for (size_t i = 1; i + 1 < text.size(); ++i) {
      if (text[i] == '\\' && i + 2 < text.size()) ++i;
      s += text[i];
    }
    return Literal::kText;
  }
  if (text.empty()) return Literal::kNone;
  char* end = nullptr;
  // The whole text must be a base-10 number within 32 bits to be an int; 12abc fails both tests,
  // while 3.5 and 3000000000 fall through to strtof and become reals.
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (*end == '\0' && v >= INT32_MIN && v <= INT32_MAX) {
    n = static_cast<int>(v);
    return Literal::kInt;
  }
  const float f = std::strtof(text.c_str(), &end);
  if (*end == '\0') {
    x = f;
    return Literal::kReal;
  }
  return Literal::kNone;
}

// Absolute names are kept; others are joined to the current directory, and if that cannot be read
// the name is returned unchanged.
std::string AbsolutePath(const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return name;
  return std::string(cwd) + "/" + name;
}

}  // namespace

// Frame ids are 1-based steps from the top frame outwards, matching the id StackTrace writes
// (index + 1): 1 is the top frame, 2 its caller; 0, negatives and ids past the bottom give null.
const RunFrame* DebugAdapter::FrameById(int id) const {
  const RunFrame* f = gTopRunFrame;
  for (int i = 1; f && i < id; ++i) f = f->Caller;
  return id >= 1 ? f : nullptr;
}

// References are positions in Refs counted from 1, so 0 stays free for "nothing to expand"; each
// call adds a new entry, so asking twice for the same scope gives two ids that both stay valid
// while Refs keeps them.
int DebugAdapter::RefOf(RefKind kind, const RunFrame* frame, ScriptObject* obj) {
  Refs.push_back({kind, frame, obj});
  return static_cast<int>(Refs.size());
}

// Only a non-variable object with at least one entry gets a reference (of kind kObject, with no
// frame); values and empty objects get 0.
Json DebugAdapter::VariableOf(const std::string& name, ScriptObject* obj) {
  Json v = {{"name", name}, {"value", ValueText(obj)}, {"type", TypeText(obj)}};
  v["variablesReference"] =
      !obj->AsVar() && HasEntries(obj) ? RefOf(RefKind::kObject, nullptr, obj) : 0;
  return v;
}

Json DebugAdapter::StackTrace(const Json& args) {
  // startFrame skips frames from the top and levels caps how many are returned, 0 meaning all;
  // index still counts every frame, so totalFrames is the full depth even when only a page is
  // asked for.
  const int start = args.value("startFrame", 0);
  const int levels = args.value("levels", 0);
  Json frames = Json::array();
  int index = 0;
  for (const RunFrame* f = gTopRunFrame; f; f = f->Caller, ++index) {
    if (index < start || (levels > 0 && index >= start + levels)) continue;
    const SourcePosition pos = [&] {
      const CodeList* code = f->Code;
      // The program counter picks the source position, clamped to the table: a negative counter
      // uses the first entry, one past the end the last; code without positions gives a default
      // position.
      if (!code || code->Positions.empty()) return SourcePosition{};
      size_t at = static_cast<size_t>(f->Pc < 0 ? 0 : f->Pc);
      if (at >= code->Positions.size()) at = code->Positions.size() - 1;
      return code->Positions[at];
    }();
    // The method's own name (an event such as "onclick" runs the method added for it).
    std::string name = f->Code && f->Code->Name.CStr() && *f->Code->Name.CStr()
                           ? f->Code->Name.CStr()
                           : "(script)";
    if (f->Self) {
      const char* cls =
          f->Self->Class && f->Self->Class->Name.CStr() ? f->Self->Class->Name.CStr() : "";
      // A frame running on an object is shown as object.method (class), e.g. "door.open (item)".
      name = std::string(NameOf(f->Self)) + "." + name + " (" + cls + ")";
    }
    Json frame = {{"id", index + 1}, {"name", name}, {"line", pos.Line}, {"column", 1}};
    // A source is attached only when the position's file index lies within the interpreter's
    // sources; the name is the last path component and the path is made absolute.
    if (Machine && pos.File >= 0 && pos.File < static_cast<int>(Machine->Sources.size())) {
      const std::string& file = Machine->Sources[static_cast<size_t>(pos.File)].Name;
      const size_t slash = file.find_last_of('/');
      frame["source"] = {{"name", slash == std::string::npos ? file : file.substr(slash + 1)},
                         {"path", AbsolutePath(file)}};
    }
    frames.push_back(frame);
  }
  return {{"stackFrames", frames}, {"totalFrames", index}};
}

// Every call makes fresh references bound to this frame; only the Locals scope reads the frame,
// the others show machine-wide state. The "Active object" scope appears only when the frame runs
// on an object.
Json DebugAdapter::Scopes(const Json& args, std::string& error) {
  const RunFrame* frame = FrameById(args.value("frameId", 0));
  if (!frame) {
    error = "no such frame";
    return Json();
  }
  Json scopes = Json::array();
  auto scope = [&](const char* name, RefKind kind, ScriptObject* obj, const char* hint) {
    Json s = {
        {"name", name}, {"variablesReference", RefOf(kind, frame, obj)}, {"expensive", false}};
    if (hint) s["presentationHint"] = hint;
    scopes.push_back(s);
  };
  if (frame->Self) scope("Active object", RefKind::kObject, frame->Self, nullptr);
  scope("Locals", RefKind::kLocals, nullptr, "locals");
  scope("Registers", RefKind::kRegisters, nullptr, "registers");
  scope("Globals", RefKind::kGlobals, nullptr, nullptr);
  scope("Value stack", RefKind::kStack, nullptr, nullptr);
  scope("Special stack", RefKind::kSpecialStack, nullptr, nullptr);
  return {{"scopes", scopes}};
}

// Builds the named children of a reference from the state as it is now, so Variables and
// SetVariable always see current values.
std::vector<std::pair<std::string, ScriptObject*>> DebugAdapter::Children(const Ref& ref) {
  std::vector<std::pair<std::string, ScriptObject*>> out;
  switch (ref.Kind) {
    case RefKind::kObject:
      if (ref.Obj) AddEntries(ref.Obj->Vars, out);
      break;
    case RefKind::kLocals: {
      // Locals are named $0 up to the frame's top; slots whose index would fall outside the locals
      // array are skipped.
      const int top = LocalsTopOf(ref.Frame);
      for (int i = 0; i <= top && ref.Frame->LocalsBase + i < Interpreter::kLocalsSize; ++i)
        if (ref.Frame->LocalsBase + i >= 0)
          out.push_back({"$" + std::to_string(i), Interpreter::Locals[ref.Frame->LocalsBase + i]});
      break;
    }
    case RefKind::kRegisters:
      // Registers are named by letter, $a for the first, one name per register.
      for (int i = 0; i < Interpreter::kRegCount; ++i)
        out.push_back({std::string("$") + static_cast<char>('a' + i), Interpreter::Regs[i]});
      break;
    case RefKind::kGlobals:
      // Globals come from the global table first, then the global object's entries, then the game
      // object under its own name, so a name may appear twice.
      if (Machine) {
        AddEntries(Machine->Globals, out);
        if (Machine->GlobalObj) AddEntries(Machine->GlobalObj->Vars, out);
        if (Machine->Game) out.push_back({NameOf(Machine->Game), Machine->Game});
      }
      break;
    case RefKind::kStack:
      // The stack is listed from the bottom up to and including the stack pointer, so a pointer of
      // -1 lists nothing; the size bound keeps the index inside the array.
      for (int i = 0; i <= Interpreter::Sp && i < Interpreter::kStackSize; ++i)
        out.push_back({"[" + std::to_string(i) + "]", Interpreter::Stack[i]});
      break;
    case RefKind::kSpecialStack:
      for (int i = 0; i <= Interpreter::SpecialSp && i < Interpreter::kStackSize; ++i)
        out.push_back({"[" + std::to_string(i) + "]", Interpreter::SpecialStack[i]});
      break;
  }
  return out;
}

// The id is checked against Refs before use, so a stale or invented id yields an error instead of
// a read outside the list.
Json DebugAdapter::Variables(const Json& args, std::string& error) {
  const int id = args.at("variablesReference").get<int>();
  if (id < 1 || id > static_cast<int>(Refs.size())) {
    error = "no such variables reference";
    return Json();
  }
  const Ref ref = Refs[static_cast<size_t>(id - 1)];
  Json vars = Json::array();
  for (const auto& [name, obj] : Children(ref)) vars.push_back(VariableOf(name, obj));
  return {{"variables", vars}};
}

// Three forms are tried in order: a dotted path, a register or local starting with $, and a plain
// name.
ScriptObject* DebugAdapter::Lookup(const std::string& expression, const RunFrame* frame,
                                   std::string& error) {
  const std::string text = Trimmed(expression);
  if (text.empty()) {
    error = "nothing to evaluate";
    return nullptr;
  }
  const size_t dot = text.find('.');
  // For "hall.door.state" the first part hall is looked up by the rules below (it has no dot),
  // then door is found inside it with FindVar, then state inside door; a missing part stops with
  // an error naming it.
  if (dot != std::string::npos) {
    ScriptObject* obj = Lookup(text.substr(0, dot), frame, error);
    if (!obj) return nullptr;
    const std::string rest = text.substr(dot + 1);
    const size_t next = rest.find('.');
    ScriptObject* inner = obj->FindVar(rest.substr(0, next).c_str());
    if (!inner) {
      error = "no such value: " + text.substr(0, dot) + "." + rest.substr(0, next);
      return nullptr;
    }
    if (next == std::string::npos) return inner;
    // Deeper names are looked up inside the object found.
    std::string scratch = rest.substr(next + 1);
    for (;;) {
      const size_t d = scratch.find('.');
      ScriptObject* o = inner->FindVar(scratch.substr(0, d).c_str());
      if (!o) {
        error = "no such value: " + scratch.substr(0, d);
        return nullptr;
      }
      inner = o;
      if (d == std::string::npos) return inner;
      scratch = scratch.substr(d + 1);
    }
  }
  if (text[0] == '$' && text.size() >= 2) {
    // $ and one letter within the register count is a register; $ and digits is a local of the
    // frame, valid from 0 up to LocalsTopOf; anything else, such as $x1 or a local with no frame,
    // is an error.
    if (text.size() == 2 && text[1] >= 'a' && text[1] < 'a' + Interpreter::kRegCount)
      return Interpreter::Regs[text[1] - 'a'];
    char* end = nullptr;
    const long n = std::strtol(text.c_str() + 1, &end, 10);
    if (*end == '\0' && frame && n >= 0 && n <= LocalsTopOf(frame) &&
        frame->LocalsBase + n < Interpreter::kLocalsSize)
      return Interpreter::Locals[frame->LocalsBase + n];
    error = "no such register or local: " + text;
    return nullptr;
  }
  if (!Machine) {
    error = "no script runs";
    return nullptr;
  }
  // Names are found as the frame's own code finds them: from its active object outwards.
  ScriptObject* saved = Machine->ActiveObj;
  // ActiveObj is swapped only for the lookup and put back before any return, so the game sees it
  // unchanged; with no frame the current active object is used.
  if (frame) Machine->ActiveObj = frame->Self;
  ScriptObject* obj = Machine->LookupVar(text.c_str());
  Machine->ActiveObj = saved;
  if (!obj) error = "no such name: " + text;
  return obj;
}

Json DebugAdapter::Evaluate(const Json& args, std::string& error) {
  const std::string expression = args.at("expression").get<std::string>();
  // Without frameId the top frame is used; an unknown frameId gives a null frame, so locals cannot
  // be found and names are looked up from the current active object.
  const RunFrame* frame =
      args.contains("frameId") ? FrameById(args["frameId"].get<int>()) : gTopRunFrame;
  ScriptObject* obj = Lookup(expression, frame, error);
  if (!obj) return Json();
  // The expression itself becomes the name, so an object result can be expanded like any variable.
  Json v = VariableOf(expression, obj);
  return {
      {"result", v["value"]}, {"type", v["type"]}, {"variablesReference", v["variablesReference"]}};
}

Json DebugAdapter::SetVariable(const Json& args, std::string& error) {
  const int id = args.at("variablesReference").get<int>();
  const std::string name = args.at("name").get<std::string>();
  const std::string value = Trimmed(args.at("value").get<std::string>());
  if (id < 1 || id > static_cast<int>(Refs.size())) {
    error = "no such variables reference";
    return Json();
  }
  ScriptObject* target = nullptr;
  // The target is found among the reference's current children; if several share the name, the
  // last one is changed.
  for (const auto& [n, obj] : Children(Refs[static_cast<size_t>(id - 1)]))
    if (n == name) target = obj;
  Var* var = target ? target->AsVar() : nullptr;
  if (!var) {
    error = target ? name + " is an object, not a value" : "no such variable: " + name;
    return Json();
  }
  int n = 0;
  float x = 0.0f;
  std::string s;
  const Literal kind = ParseLiteral(value, n, x, s);
  // A register takes any literal and so may change its type; an int variable accepts only an int,
  // and a real variable an int or a real, the int being converted.
  if (var->TypeCode == kVarReg) {
    auto* reg = static_cast<RegisterVar*>(var);
    switch (kind) {
      case Literal::kInt:
        reg->SetAsInt(n);
        break;
      case Literal::kReal:
        reg->SetAsReal(x);
        break;
      case Literal::kText:
        reg->SetAsString(s.c_str());
        break;
      case Literal::kNone:
        error = "not a value: " + value + " (an int, a real or a \"quoted\" string)";
        return Json();
    }
  } else if (var->TypeCode == kVarInt) {
    if (kind != Literal::kInt) {
      error = "not an int: " + value;
      return Json();
    }
    static_cast<IntVar*>(var)->Value = n;
  } else if (var->TypeCode == kVarReal) {
    if (kind != Literal::kInt && kind != Literal::kReal) {
      error = "not a real: " + value;
      return Json();
    }
    static_cast<RealVar*>(var)->Value = kind == Literal::kInt ? static_cast<float>(n) : x;
  } else if (var->TypeCode == kVarString) {
    // A string variable stores a quoted literal unescaped and any other text as typed, so 12
    // becomes the string "12".
    static_cast<StringVar*>(var)->Text.Assign(kind == Literal::kText ? s.c_str() : value.c_str());
  } else {
    error = name + " holds no value to set";
    return Json();
  }
  // The answer shows the value as it reads after the change.
  return {{"value", ValueText(target)}, {"type", TypeText(target)}, {"variablesReference", 0}};
}

// Binds the debugger to the given interpreter before looking anything up, since Lookup reads
// Machine.
bool DebugAdapter::ConditionHolds(Interpreter& machine, Breakpoint& b, std::string& problem) {
  const std::string condition = Trimmed(b.Condition);
  if (condition.empty()) return true;
  Machine = &machine;
  // Operators are tried in this order and the first one found anywhere in the text splits it, so
  // two-character operators win over their one-character prefixes: "a >= 1" splits at >=, not at
  // >.
  static const char* const kOps[] = {"==", "!=", ">=", "<=", ">", "<"};
  std::string left = condition, right, op;
  for (const char* o : kOps) {
    const size_t at = condition.find(o);
    if (at != std::string::npos) {
      left = Trimmed(condition.substr(0, at));
      right = Trimmed(condition.substr(at + std::string(o).size()));
      op = o;
      break;
    }
  }
  // Names are resolved in the top frame, where the breakpoint stopped.
  ScriptObject* obj = Lookup(left, gTopRunFrame, problem);
  Var* v = ValueVar(obj);
  if (!v) {
    // A failed lookup has already written its problem; a name found without a value adds one here;
    // either way the condition does not hold.
    if (obj && problem.empty()) problem = left + " holds no value";
    return false;
  }
  // With no operator the value is tested for truth: a non-empty string, or a non-zero int or real.
  if (op.empty()) {
    if (v->TypeCode == kVarString) return static_cast<StringVar*>(v)->Text.Length() > 0;
    return v->TypeCode == kVarInt ? static_cast<IntVar*>(v)->Value != 0
                                  : static_cast<RealVar*>(v)->Value != 0.0f;
  }
  int n = 0;
  float x = 0.0f;
  std::string s;
  int c = 0;
  // The right side is a literal when it parses as one, and otherwise a name looked up like the
  // left; the comparison result is read only by its sign.
  switch (ParseLiteral(right, n, x, s)) {
    case Literal::kInt:
      c = v->Cmp(n);
      break;
    case Literal::kReal:
      c = v->Cmp(x);
      break;
    case Literal::kText:
      c = v->Cmp(s.c_str());
      break;
    case Literal::kNone: {
      Var* w = ValueVar(Lookup(right, gTopRunFrame, problem));
      if (!w) {
        if (problem.empty()) problem = right + " holds no value";
        return false;
      }
      c = v->Cmp(w);
    }
  }
  if (op == "==") return c == 0;
  if (op == "!=") return c != 0;
  if (op == ">=") return c >= 0;
  if (op == "<=") return c <= 0;
  if (op == ">") return c > 0;
  return c < 0;
}

}  // namespace adv
