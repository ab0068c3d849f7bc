// The assembler half of the interpreter: reads the script line by line into classes, methods
// and instruction records, resolves the jumps and runs the "init" calls.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "core/files.h"
#include "core/log.h"
#include "script/interpreter.h"

namespace adv {

namespace {
// The reader's limits, in characters.
constexpr int kMaxLine = 2047;
// Names longer than this are fatal; the length is checked right after each character is added, so
// the 128th character stops the line.
constexpr int kMaxName = 127;
// ReadLine picks the limit by position: the first operand may hold 2047 characters and the second
// only 255, counted after escapes are decoded.
constexpr int kMaxOperand1 = 2047;
constexpr int kMaxOperand2 = 255;
constexpr int kMaxBracket = 1023;
// DollarNumber passes at most this many characters after "$" to TextToInt.
constexpr int kMaxDollarDigits = 64;

// An operand as the reader saw it, before Classify types it. Quoted makes Classify take Text as a
// literal, so "\"5\"" stays text and never becomes an int.
struct RawOperand {
  bool Present = false;
  bool Quoted = false;
  std::string Text;
};

enum LineKind { kLineNothing, kLineLabel, kLineInstr };

// One read line: a label name, or an instruction name with up to two raw operands, Op[0] and
// Op[1].
struct Line {
  LineKind Kind = kLineNothing;
  std::string Name;
  RawOperand Op[2];
  int Count = 0;  // operands written; a third replaces the second but counts here
};

struct TypeWord {
  const char* Word;
  int Kind;
};
// The built-in type words that LoadSource enters into Types with their kinds before any script
// line is read, so a class, module or game with one of these names is rejected as already
// declared.
const TypeWord kTypeWords[] = {
    {"int", kKindInt},   {"real", kKindReal},     {"string", kKindString}, {"def", kKindDef},
    {"snd", kKindSnd},   {"anima", kKindAnima},   {"timer", kKindTimer},   {"vector", kKindVector},
    {"db", kKindDb},     {"menu", kKindMenu},     {"text", kKindText},     {"img", kKindImg},
    {"path", kKindPath}, {"button", kKindButton}, {"font", kKindFont},     {"filter", kKindFilter}};

// Only space and tab separate words. A carriage return is stripped by Assemble only where it sits
// right before the line feed.
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Parses "$..." digits (at most 64 characters), clamped to the int range.
int DollarNumber(const std::string& text, size_t from) {
  std::string digits = text.substr(from, kMaxDollarDigits);
  return TextToInt(digits.c_str());
}
}  // namespace

// One loader serves one LoadSource call, which runs Assemble, Resolve and FinishBalance in that
// order. The loader holds where new code goes (CurClass, CurMethod), the labels of each code list
// and the jumps still waiting for their label index.
class Loader {
 public:
  explicit Loader(Interpreter& interp) : I(interp) {}

  void Assemble(const char* text, size_t length);
  void Resolve();
  // What only the whole program shows (checking): open declarations at the end of the file.
  void FinishChecks();

 private:
  // Appends the current line's text to the message. ScriptFatal does not return; the ScriptError
  // it raises is caught in Assemble while checking.
  [[noreturn]] void LineError(const char* message) {
    ScriptFatal("%s %s", message, LineText.c_str());
  }
  void ReadLine(const char* s, size_t n, bool hasFeed, Line& out);
  void Process(Line& line);
  void TopLevel();
  void Classify(const RawOperand& raw, Operand& op, int limit);
  void NeedMethod();
  Instruction& Append(int opcode);

  Interpreter& I;
  std::string LineText;
  // Null after "end method" inside a class; an instruction read then is fatal through NeedMethod.
  ScriptClass* CurClass = nullptr;
  CodeList* CurMethod = nullptr;
  // The name of the last class, module or game declared; "end module" creates the module's one
  // object under this name.
  std::string DeclName = "global";
  // For each code list, label name to the index of the next instruction at the point the label was
  // read. A repeated label overwrites the earlier index.
  std::unordered_map<CodeList*, std::unordered_map<std::string, int>> Labels;
  struct Fixup {
    CodeList* Code;
    int Index;
    std::string Class;  // for error reports
  };
  // Jumps read so far; Resolve fills in their targets after the whole file, so a jump may name a
  // label that comes later.
  std::vector<Fixup> Fixups;
  // When "parent" overwrites a method the class owns, that method's code is kept here, and
  // LoadSource moves it into ScriptCode so it is not lost.
  std::vector<std::unique_ptr<CodeList>> Replaced;  // own code displaced by "parent"

  // Checking: the operands of each line, and the names the whole program must define.
  void CheckLine(int op, const Line& line);
  void CheckOperands(const Instruction& in);
  void Problem(const std::string& text) { I.AddProblem(I.LoadPosition, text); }
  // What is open, to find unbalanced declarations. The loader takes them as they stand (an
  // "end" does not compare its word with what is open), so a run and a check both warn: the
  // check lists the warning, the run writes it on standard error.
  void TrackBalance(int op, const Line& line);
  void FinishBalance();
  void Unbalanced(const SourcePosition& pos, const std::string& text);
  struct Open {
    std::string Kind;  // "class", "module", "game"; empty: none
    std::string Name;
    SourcePosition Pos;
  };
  Open OpenDecl;
  Open OpenMethod;  // Kind "method" while a method is open
  friend class Interpreter;
};

// Sends following lines to the global class and its "init" code, so instructions outside any
// declaration are appended to the global init and run with the other inits.
void Loader::TopLevel() {
  CurClass = I.GlobalClass;
  CurMethod = I.GlobalInit;
  I.ActiveObj = I.GlobalObj;
  DeclName = "global";
  I.LoadClass.clear();
  I.LoadMethod.clear();
}

// One line through the reader's state machine.
void Loader::ReadLine(const char* s, size_t n, bool hasFeed, Line& out) {
  // The line is reset first, so Kind stays kLineNothing for blank and comment lines.
  out = Line();
  size_t i = 0;
  auto at_end = [&]() { return i >= n; };
  auto ran_out = [&]() {
    // Characters ran out before a line feed ended the instruction: the line yields nothing,
    // which would silently drop the script's last instruction. A check lists that and goes on
    // with the line as it stands, so that what the line ends is not reported as never ended.
    if (hasFeed) return;
    if (I.Checking)
      Problem("script ends without a line feed after: " + LineText);
    else
      ScriptFatal("script ends without a line feed after: %s", LineText.c_str());
  };
  // 1. Start.
  while (!at_end() && IsBlank(s[i])) ++i;
  // An empty or blank-only line yields nothing, with or without a line feed.
  if (at_end()) {
    if (hasFeed) return;
    return;  // blanks only
  }
  char c = s[i];
  if (c == ';') return;
  if (c == '"') LineError("read literal instead of instruction");
  // Labels pass through this test too, so a label must also begin with a lowercase letter.
  if (!(c >= 'a' && c <= 'z')) LineError("wrong instruction name");
  // 2. Name.
  while (true) {
    // The line ends inside the name, as with "ret": an instruction with no operands.
    if (at_end()) {
      ran_out();
      out.Kind = kLineInstr;
      return;
    }
    c = s[i];
    if (IsBlank(c)) {
      ++i;
      break;
    }
    // A colon ends a label, and the rest of the line is ignored; for example "loop: mov a, 1"
    // records only the label "loop".
    if (c == ':') {
      out.Kind = kLineLabel;
      return;
    }
    out.Name.push_back(c);
    if (static_cast<int>(out.Name.size()) > kMaxName)
      ScriptFatal("instruction name too long (more than %d characters): %s", kMaxName,
                  LineText.c_str());
    ++i;
  }
  out.Kind = kLineInstr;
  // Index of the operand being filled; it stays 1 after the second operand, so in "a, b, c" the
  // "c" overwrites Op[1] and Count becomes 3, which CheckLine reports.
  int which = 0;
  // 3 to 6: operands.
  while (true) {
    // 3. Before an operand.
    while (!at_end() && IsBlank(s[i])) ++i;
    if (at_end()) {
      ran_out();
      return;
    }
    c = s[i];
    if (c == ';') return;
    RawOperand& op = out.Op[which];
    op = RawOperand();
    op.Present = true;
    ++out.Count;
    int limit = which == 0 ? kMaxOperand1 : kMaxOperand2;
    if (c == '"') {
      // 4. Quoted literal.
      op.Quoted = true;
      ++i;
      while (true) {
        if (at_end()) {
          // With a line feed, the line ended inside the literal. Without one, ran_out reports the
          // missing feed first (fatal in a run), and a check then also gets the literal error.
          if (hasFeed) LineError("opened literal");
          ran_out();
          LineError("opened literal");
        }
        c = s[i++];
        if (c == '\\') {
          if (at_end()) {
            if (hasFeed) LineError("opened literal");
            ran_out();
            LineError("opened literal");
          }
          // "\n" gives a line feed; any other escaped character stands for itself, so "\"" puts a
          // quote and "\\" a backslash into the text.
          char e = s[i++];
          op.Text.push_back(e == 'n' ? '\n' : e);
        } else if (c == '"') {
          break;
        } else {
          op.Text.push_back(c);
        }
        if (static_cast<int>(op.Text.size()) > limit)
          ScriptFatal("operand too long (more than %d characters): %s", limit, LineText.c_str());
      }
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '[' ||
               c == '-') {
      // 5. Plain operand.
      bool next = false;
      while (true) {
        if (at_end()) {
          ran_out();
          return;
        }
        c = s[i];
        if (IsBlank(c)) {
          ++i;
          break;
        }
        if (c == ';') return;
        // A comma right after the operand moves to the next operand directly, skipping step 6.
        if (c == ',') {
          ++i;
          next = true;
          break;
        }
        op.Text.push_back(c);
        if (static_cast<int>(op.Text.size()) > limit)
          ScriptFatal("operand too long (more than %d characters): %s", limit, LineText.c_str());
        ++i;
      }
      if (next) {
        which = 1;
        continue;
      }
    } else {
      LineError("wrong instruction name");
    }
    // 6. After an operand.
    while (!at_end() && IsBlank(s[i])) ++i;
    if (at_end()) {
      ran_out();
      return;
    }
    c = s[i];
    if (c == ';') return;
    // Two plain operands without a comma, as in "mov a b", stop here.
    if (c != ',') LineError("wrong separator");
    ++i;
    which = 1;
  }
}

// Types an operand, in this order: absent, quoted text, "[...]" indirection, "$" register or
// local, number, and otherwise a name. The limit parameter is unused; ReadLine has already applied
// the lengths.
void Loader::Classify(const RawOperand& raw, Operand& op, int) {
  op = Operand();
  if (!raw.Present) {
    op.Kind = kOpNone;
    op.Text = "";
    return;
  }
  const std::string& t = raw.Text;
  if (raw.Quoted) {
    op.Kind = kOpText;
    op.Text = t.c_str();
    return;
  }
  op.Text = "";
  char c = t.empty() ? '\0' : t[0];
  if (c == '[') {
    // Only text up to the first "]" counts; for "[x]y" the inner part is "x" and "y" is dropped.
    size_t close = t.find(']');
    if (close == std::string::npos) ScriptFatal("missing ] in operand %s", t.c_str());
    std::string inner = t.substr(1, close - 1);
    if (static_cast<int>(inner.size()) > kMaxBracket)
      ScriptFatal("operand too long (more than %d characters between brackets): %s", kMaxBracket,
                  t.c_str());
    if (!inner.empty() && inner[0] == '$') {
      // Only the character after "$" picks the register: "$c" gives index 2, and "$cd" also gives
      // 2. The index must be below kRegCount.
      if (inner.size() > 1 && inner[1] >= 'a' && inner[1] <= 'z') {
        op.Kind = kOpIndirReg;
        op.Int = inner[1] - 'a';
        if (op.Int >= Interpreter::kRegCount) ScriptFatal("no such register %s", t.c_str());
      } else {
        op.Kind = kOpIndirLocal;
        // Anything else after "$" is read as a local number, for example "$3" gives local 3.
        op.Int = DollarNumber(inner, 1);
        if (op.Int < 0) ScriptFatal("wrong local number %s", t.c_str());
      }
    } else {
      op.Kind = kOpIndirect;
      op.Text = inner.c_str();
    }
  } else if (c == '$') {
    if (t.size() > 1 && t[1] >= 'a' && t[1] <= 'z') {
      op.Kind = kOpReg;
      op.Int = t[1] - 'a';
      if (op.Int >= Interpreter::kRegCount) ScriptFatal("no such register %s", t.c_str());
    } else {
      op.Kind = kOpLocal;
      op.Int = DollarNumber(t, 1);
      if (op.Int < 0) ScriptFatal("wrong local number %s", t.c_str());
    }
  } else if ((c >= '0' && c <= '9') || c == '-') {
    // A dot anywhere makes a real: "1.5" and "-2.0" are reals, "-2" is an int.
    if (t.find('.') != std::string::npos) {
      op.Kind = kOpReal;
      op.Real = TextToFloat(t.c_str());
    } else {
      op.Kind = kOpInt;
      op.Int = TextToInt(t.c_str());
    }
  } else {
    // Int -1 marks a name not yet bound to anything.
    op.Kind = kOpName;
    op.Int = -1;
    op.Text = t.c_str();
  }
}

void Loader::NeedMethod() {
  if (!CurClass) ScriptFatal("instruction not within class");
  if (!CurMethod) ScriptFatal("instruction not within method");
}

// Code and Positions grow together, so an instruction's index also indexes its source position;
// Resolve relies on this when it reports a missing label.
Instruction& Loader::Append(int opcode) {
  CurMethod->Code.emplace_back();
  CurMethod->Positions.push_back(I.LoadPosition);
  Instruction& in = CurMethod->Code.back();
  in.Op = opcode;
  return in;
}

namespace {
const char* Plural(int n) {
  return n == 1 ? "" : "s";
}
}  // namespace

// Labels and declarations count as one operand. For example "ret x" gives "\"ret\" takes no
// operands, 1 given", and a bare "end" gives "takes 1 operand, 0 given".
void Loader::CheckLine(int op, const Line& line) {
  int want = kOpcodes[op].Operands;
  if (want == 'L' || want == 'D') want = 1;
  if (line.Count != want) {
    std::string text = "\"" + line.Name + "\" takes ";
    text +=
        want == 0 ? std::string("no operands") : std::to_string(want) + " operand" + Plural(want);
    text += ", " + std::to_string(line.Count) + " given";
    Problem(text);
  }
}

// A run warns at LoadPosition, so that position is pointed at the declaration for the warning and
// then restored.
void Loader::Unbalanced(const SourcePosition& pos, const std::string& text) {
  if (I.Checking) {
    I.AddProblem(pos, "warning: " + text);
    return;
  }
  const SourcePosition now = I.LoadPosition;
  I.LoadPosition = pos;
  Warn("%s", text.c_str());
  I.LoadPosition = now;
}

// Only reports. The new declaration or method opens anyway, replacing what was open, and "end"
// with any word other than the four handled here changes nothing.
void Loader::TrackBalance(int op, const Line& line) {
  auto report = [this](const std::string& text) { Unbalanced(I.LoadPosition, text); };
  const std::string& name = line.Op[0].Text;
  switch (op) {
    case OP_CLASS:
    case OP_MODULE:
    case OP_GAME: {
      if (!OpenMethod.Kind.empty())
        report(line.Name + " " + name + " inside method " + OpenMethod.Name +
               ": \"end method\" missing");
      else if (!OpenDecl.Kind.empty())
        report(line.Name + " " + name + " inside " + OpenDecl.Kind + " " + OpenDecl.Name +
               ": \"end " + OpenDecl.Kind + "\" missing");
      OpenMethod = Open();
      OpenDecl = {line.Name, name, I.LoadPosition};
      break;
    }
    case OP_METHOD:
      if (!OpenMethod.Kind.empty())
        report("method " + name + " inside method " + OpenMethod.Name + ": \"end method\" missing");
      OpenMethod = {"method", name, I.LoadPosition};
      break;
    case OP_END:
      if (name == "method") {
        if (OpenMethod.Kind.empty()) report("\"end method\" without an open method");
        OpenMethod = Open();
      } else if (name == "class" || name == "module" || name == "game") {
        if (!OpenMethod.Kind.empty())
          report("\"end " + name + "\" while method " + OpenMethod.Name +
                 " is open: \"end method\" missing");
        if (OpenDecl.Kind.empty())
          report("\"end " + name + "\" without an open " + name);
        else if (OpenDecl.Kind != name)
          report("\"end " + name + "\" closes " + OpenDecl.Kind + " " + OpenDecl.Name);
        // Closing a declaration also closes a method left open inside it.
        OpenMethod = Open();
        OpenDecl = Open();
      }
      break;
    default:
      break;
  }
}

// Only the upper bound is checked here; Classify already rejects negative local numbers.
void Loader::CheckOperands(const Instruction& in) {
  for (const Operand* o : {&in.A, &in.B})
    if ((o->Kind == kOpLocal || o->Kind == kOpIndirLocal) && o->Int >= Interpreter::kLocalsSize)
      Problem("local $" + std::to_string(o->Int) + " is beyond the " +
              std::to_string(Interpreter::kLocalsSize) + " locals");
}

// Runs after the last line. Each warning points at the line where the unended method or
// declaration was opened.
void Loader::FinishBalance() {
  if (!OpenMethod.Kind.empty())
    Unbalanced(OpenMethod.Pos, "method " + OpenMethod.Name + " is never ended");
  if (!OpenDecl.Kind.empty())
    Unbalanced(OpenDecl.Pos, OpenDecl.Kind + " " + OpenDecl.Name + " is never ended");
}

// Turns one read line into declarations, label entries or appended instructions for the current
// method.
void Loader::Process(Line& line) {
  if (line.Kind == kLineNothing) return;
  if (line.Kind == kLineLabel) {
    if (!CurMethod) ScriptFatal("declared label %s not within method!", line.Name.c_str());
    // The label gets the index of the next instruction; after three instructions, "loop:" maps to
    // 3.
    Labels[CurMethod][line.Name] = CurMethod->Count();
    return;
  }
  int op = I.InstrNames.FindValue(line.Name.c_str());
  if (op < 0) ScriptFatal("wrong instruction %s", line.Name.c_str());
  const std::string& arg1 = line.Op[0].Text;
  // Operand counts and balance are checked before any declaration is acted on, so even a line that
  // later fails is counted.
  if (I.Checking) CheckLine(op, line);
  TrackBalance(op, line);
  switch (op) {
    case OP_CLASS:
    case OP_MODULE:
    case OP_GAME: {
      const char* word = op == OP_CLASS ? "class" : op == OP_MODULE ? "module" : "game";
      auto* node = I.Types.Insert(arg1.c_str());
      if (!node) ScriptFatal("%s without a name", word);
      // A name already holding a kind or class is taken, including the built-in type words and
      // "global" that LoadSource entered.
      if (node->Value != -1 || node->Payload)
        ScriptFatal("%s %s already declared!", word, arg1.c_str());
      I.ScriptClasses.push_back(std::make_unique<ScriptClass>(arg1.c_str()));
      node->Value = op == OP_CLASS ? kKindClass : op == OP_MODULE ? kKindModule : kKindGame;
      node->Payload = I.ScriptClasses.back().get();
      CurClass = node->Payload;
      DeclName = arg1;
      I.LoadClass = arg1;
      I.LoadMethod.clear();
      return;
    }
    case OP_METHOD: {
      if (!CurClass) ScriptFatal("method without class");
      auto* node = CurClass->Methods.Insert(arg1.c_str());
      if (!node) ScriptFatal("method without a name");
      // An inherited method (Owned false) may be redeclared and is replaced; redeclaring a method
      // the class owns is fatal.
      if (node->Value != kMethodNone && node->Owned)
        ScriptFatal("method %s already in use", arg1.c_str());
      node->Value = kMethodScript;
      auto* code = new CodeList;
      code->Name = arg1.c_str();
      node->Payload = code;
      node->Owned = true;
      CurMethod = code;
      I.LoadMethod = arg1;
      // The counter goes up whenever a class's method table changes, here and in "parent".
      ++gMethodEpoch;
      return;
    }
    // Copies every defined method of the base into the current class, sharing the base's code with
    // Owned false. Methods declared before "parent" are overwritten and kept in Replaced, while
    // methods declared after it override the copies.
    case OP_PARENT: {
      auto* base = I.Types.Find(arg1.c_str());
      if (!base || !base->Payload) ScriptFatal("no such base class %s", arg1.c_str());
      if (!CurClass) ScriptFatal("can't add methods from base class: no child class");
      if (base->Payload == CurClass) return;
      base->Payload->Methods.Walk([&](const char* name, MethodTrie::Node* from) {
        if (from->Value == kMethodNone) return;
        auto* to = CurClass->Methods.Insert(name);
        if (to->Owned && to->Payload) Replaced.emplace_back(static_cast<CodeList*>(to->Payload));
        to->Value = from->Value;
        to->Payload = from->Payload;
        to->Owned = false;
      });
      ++gMethodEpoch;
      return;
    }
    case OP_END: {
      // EndKinds holds class 0, game 1, module 2 and method 3 (see LoadSource); any other word
      // reaches default.
      int kind = I.EndKinds.FindValue(arg1.c_str());
      switch (kind) {
        case 3:  // method
          // Inside the global class, lines go back to the global init; inside any other class, no
          // method is open until the next "method".
          CurMethod = CurClass == I.GlobalClass ? I.GlobalInit : nullptr;
          I.LoadMethod.clear();
          return;
        case 0:  // class
        case 1:  // game
          TopLevel();
          return;
        case 2:  // module
          I.NewObject(DeclName.c_str(), DeclName.c_str());
          TopLevel();
          return;
        default:
          ScriptFatal("unknown end %s %d", arg1.c_str(), kind);
      }
    }
    case OP_NEW: {
      Instruction in;
      in.Op = OP_NEW;
      Classify(line.Op[0], in.A, kMaxOperand1);
      Classify(line.Op[1], in.B, kMaxOperand2);
      // Inside a method, "new" becomes an instruction. Otherwise (in a class outside a method) a
      // run creates the object at once, and a check only records it.
      if (CurMethod) {
        NeedMethod();
        Instruction& at = Append(OP_NEW);
        at = std::move(in);
        if (I.Checking) CheckOperands(at);
      } else if (I.Checking) {
        // Nothing runs while checking; the type word is checked with the whole program.
        I.LoadTimeNews.push_back({I.LoadPosition, in.A.Kind == kOpName ? in.A.Text.CStr() : ""});
      } else {
        I.NewInstruction(in);
      }
      return;
    }
    case OP_JMP:
    case OP_JE:
    case OP_JNE:
    case OP_JL:
    case OP_JLE:
    case OP_JA:
    case OP_JAE: {
      NeedMethod();
      Operand label;
      Classify(line.Op[0], label, kMaxOperand1);
      // The target must read as a name, so "jmp 5" or "jmp $a" is fatal.
      if (label.Kind != kOpName) ScriptFatal("wrong label format");
      Instruction& in = Append(op);
      in.A = std::move(label);
      in.A.Kind = kOpLabel;
      // Stores the index of the jump just appended and the current class, so that Resolve can
      // place its errors.
      Fixups.push_back({CurMethod, CurMethod->Count() - 1, I.LoadClass});
      return;
    }
    default:
      break;
  }
  NeedMethod();
  Instruction& in = Append(op);
  // Operand counts come from kOpcodes. Extra operands are dropped here and an absent one becomes
  // kOpNone.
  int operands = kOpcodes[op].Operands;
  if (operands >= 1) Classify(line.Op[0], in.A, kMaxOperand1);
  if (operands >= 2) Classify(line.Op[1], in.B, kMaxOperand2);
  if (I.Checking) CheckOperands(in);
  // A local declaration needs "$n" or a plain number n that is not negative; for example "localint
  // $2" and "localint 2" both give local 2.
  if (op == OP_LOCALINT || op == OP_LOCALREAL || op == OP_LOCALSTRING || op == OP_LOCALDEF) {
    if ((in.A.Kind != kOpLocal && in.A.Kind != kOpInt) || in.A.Int < 0)
      ScriptFatal("wrong local number %s", arg1.c_str());
  }
}

// Splits the text at line feeds and passes each line through ReadLine and Process. Only a last
// line with no line feed gets feed false; text ending in "\n" adds no extra empty line.
void Loader::Assemble(const char* text, size_t length) {
  size_t start = 0;
  int number = 0;
  while (start < length) {
    size_t end = start;
    while (end < length && text[end] != '\n') ++end;
    bool feed = end < length;
    size_t n = end - start;
    // For "mov a, 1\r\n" the carriage return is dropped, so the operand reads "1" and not "1\r".
    if (feed && n > 0 && text[end - 1] == '\r') --n;  // lines written with CR LF
    LineText.assign(text + start, n);
    // Line numbers start at 1 and count every line, including blank ones.
    I.LoadPosition.Line = ++number;
    try {
      // The length is checked before reading, so an overlong line is never parsed.
      if (static_cast<int>(n) > kMaxLine)
        ScriptFatal("line too long (more than %d characters): %.60s...", kMaxLine,
                    LineText.c_str());
      Line line;
      ReadLine(text + start, n, feed, line);
      Process(line);
    } catch (const ScriptError&) {
      // Checking: the problem is recorded; go on with the next line. A run stops.
      if (!I.Checking) throw;
    }
    start = end + 1;
  }
}

// Binds each jump to its label's index in the same code list and clears the label text. Load
// position, class and method are set from each jump so that an error points at the jump's line.
void Loader::Resolve() {
  for (const Fixup& f : Fixups) {
    Operand& op = f.Code->Code[f.Index].A;
    I.LoadPosition = f.Code->Positions[static_cast<size_t>(f.Index)];
    I.LoadClass = f.Class;
    // The global init and unnamed code show no method name.
    I.LoadMethod = f.Code == I.GlobalInit || !f.Code->Name.CStr() ? "" : f.Code->Name.CStr();
    auto method = Labels.find(f.Code);
    bool found = false;
    if (method != Labels.end()) {
      auto label = method->second.find(op.Text.CStr());
      if (label != method->second.end()) {
        op.Int = label->second;
        found = true;
      }
    }
    // A label of another method is not a target: jumping there would run foreign code.
    try {
      if (!found) ScriptFatal("no such label %s", op.Text.CStr());
    } catch (const ScriptError&) {
      if (!I.Checking) throw;
      // A check leaves the label text in place and goes on.
      continue;  // checking: every missing label is listed
    }
    op.Text = "";
  }
  Fixups.clear();
}

// ---------------------------------------------------------------------------------------------

namespace {
// The author-facing message names no file; standard error says which one and why.
[[noreturn]] void NoScriptFile(const char* path) {
  // errno is saved first because fopen below may change it. Reopening the file only serves to find
  // out why it cannot be used.
  const int error = errno;
  std::FILE* f = std::fopen(path, "r");
  const int why = f ? error : errno;
  if (f) std::fclose(f);
  if (gInterpreter && gInterpreter->Checking) {
    gInterpreter->AddProblem(SourcePosition(), std::string(path) + ": failed to open asm file!");
    // A check records the problem without a position and stops with ScriptError(1).
    throw ScriptError(1);
  }
  EngineError("%s: cannot open the script file: %s\n", path,
              why ? std::strerror(why) : "not readable");
  ScriptFatal("failed to open asm file!");
}
}  // namespace

// "scripts/game" holds the name of the script file, trimmed and taken relative to "scripts/"; for
// example the content "main.asm\n" loads "scripts/main.asm".
void Interpreter::Load() {
  std::unique_ptr<char[]> name;
  size_t length = 0;
  if (!ReadTextFile(name, "scripts/game", &length)) NoScriptFile("scripts/game");
  String file(name.get());
  file.Trim();
  String path("scripts/");
  path.Append(file);
  LoadFile(path.CStr());
}

void Interpreter::LoadFile(const char* path) {
  if (!FileExists(path)) NoScriptFile(path);
  size_t length = 0;
  std::unique_ptr<char[]> text = ReadWholeFile(path, &length);
  // An unreadable file is loaded as empty source.
  LoadSource(text ? text.get() : "", text ? length : 0, path);
}

void Interpreter::LoadSource(const char* text, size_t length, const char* name) {
  // Allowed only once for each interpreter.
  if (Loaded) ScriptFatal("script already loaded");
  Loaded = true;
  LifetimeScope scope;
  // The source stays for error reports, which quote the line of the failing instruction.
  SourceFile source;
  source.Name = name ? name : "";
  source.Text.assign(text ? text : "", text ? length : 0);
  source.LineStarts.push_back(0);
  // LineStarts holds the offset where each line begins. For "a\nb\n" it is {0, 2}; a final line
  // feed adds no empty line.
  for (size_t i = 0; i < source.Text.size(); ++i)
    if (source.Text[i] == '\n' && i + 1 < source.Text.size()) source.LineStarts.push_back(i + 1);
  Sources.push_back(std::move(source));
  const int file = static_cast<int>(Sources.size()) - 1;
  // Type table.
  for (const auto& w : kTypeWords) {
    auto* node = Types.Insert(w.Word);
    node->Value = w.Kind;
    ScriptClass* cls = nullptr;
    switch (w.Kind) {
      case kKindInt:
        cls = IntVar::Methods;
        break;
      case kKindReal:
        cls = RealVar::Methods;
        break;
      case kKindString:
        cls = StringVar::Methods;
        break;
      case kKindDef:
        cls = DefMethods.get();
        break;
      // For the other kinds, the last live type with this kind and a table supplies the methods.
      default:
        for (auto& t : LiveTypes)
          if (t.Kind == w.Kind && t.Table) cls = t.Table();
    }
    // A placeholder keeps the word known as a type even when no method table exists.
    if (!cls) {
      BuiltinPlaceholders.push_back(std::make_unique<ScriptClass>(w.Word));
      cls = BuiltinPlaceholders.back().get();
    }
    cls->Name = w.Word;
    node->Payload = cls;
  }
  for (int i = 0; i < OP_COUNT; ++i) InstrNames.Insert(kOpcodes[i].Name)->Value = i;
  const char* ends[] = {"class", "game", "module", "method"};
  // The order here gives the numbers that Process's "end" switch tests.
  for (int i = 0; i < 4; ++i) EndKinds.Insert(ends[i])->Value = i;

  Loading = 1;
  ScriptClasses.push_back(std::make_unique<ScriptClass>("global"));
  GlobalClass = ScriptClasses.back().get();
  auto* g = Types.Insert("global");
  g->Value = kKindModule;
  g->Payload = GlobalClass;
  // The global init exists before assembling, so top-level instructions have somewhere to go.
  auto* init = GlobalClass->Methods.Insert("init");
  init->Value = kMethodScript;
  auto* code = new CodeList;
  code->Name = "init";
  init->Payload = code;
  init->Owned = true;
  GlobalInit = code;
  GlobalObj = NewObject("global", "global");
  InitList.clear();

  // TopLevel must come first so the first lines go into the global init; Resolve needs every
  // label, and FinishBalance needs the end of the file.
  Loader loader(*this);
  loader.TopLevel();
  LoadPosition = {file, 0};
  loader.Assemble(text, length);
  loader.Resolve();
  loader.FinishBalance();
  LoadPosition = SourcePosition();
  LoadClass.clear();
  LoadMethod.clear();
  for (auto& code : loader.Replaced) ScriptCode.push_back(std::move(code));
  Loading = 0;
  // Nothing runs while checking, so queued inits are discarded.
  if (Checking) {
    InitList.clear();
    return;
  }
  if (RunInitsOnLoad)
    RunInits();
  else
    InitList.clear();
}

// The global object is queued last, so its init runs after the inits queued during loading. The
// loop reads the size on every pass, so objects queued by an init also get their init run, and
// null entries are skipped.
void Interpreter::RunInits() {
  InitList.push_back(GlobalObj);
  for (size_t i = 0; i < InitList.size(); ++i) {
    ScriptObject* obj = InitList[i];
    if (!obj) continue;
    ActiveObj = obj;
    obj->CallMethod("init");
  }
  InitList.clear();
  // Each init ran with its own object active; afterwards the global object is active again.
  ActiveObj = GlobalObj;
}

}  // namespace adv
