/*
 * Cuts a script text into lines and indexes its names in one pass, then answers queries by linear
 * search over what that pass filled. Build splits the text, has ScanLine cut each line into a
 * comment, a label or an instruction with operands, and records definitions with their owning
 * block or method, end line and the comment lines just above, plus name uses classed by the
 * instruction they stand in. Build clears what a previous build left, and the queries only read
 * its results. Two column helpers convert between UTF-8 bytes and the UTF-16 units of the
 * protocol.
 */
#include "devtools/lsp_index.h"

#include <cctype>

#include "script/opcodes.h"

namespace adv {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// Only names starting with a letter or underscore count, so registers, locals, numbers and quoted
// texts are never indexed.
bool IsPlainName(const LspToken& t) {
  if (!t.Present() || t.Quoted || t.Text.empty()) return false;
  const unsigned char c = static_cast<unsigned char>(t.Text[0]);
  return std::isalpha(c) || c == '_';
}

// An instruction is a jump when its opcode table entry has operand code 'L'.
bool IsJump(const std::string& name) {
  for (int i = 0; i < OP_COUNT; ++i)
    if (kOpcodes[i].Operands == 'L' && name == kOpcodes[i].Name) return true;
  return false;
}

// Cuts one line as the loader reads it: a comment, a label, or an instruction name with up to
// two operands (a third replaces the second).
void ScanLine(const std::string& s, int number, ScriptLine& out, std::string& comment) {
  const int n = static_cast<int>(s.size());
  int i = 0;
  while (i < n && IsBlank(s[i])) ++i;
  // A line of blanks returns before touching out, so it stays a blank line.
  if (i >= n) return;
  if (s[i] == ';') {
    out.Kind = LineKind::kComment;
    int from = i + 1;
    while (from < n && s[from] == ' ') ++from;
    comment = s.substr(static_cast<size_t>(from));
    return;
  }
  LspToken& name = out.Name;
  name.Line = number;
  name.Start = i;
  while (i < n && !IsBlank(s[i]) && s[i] != ':') ++i;
  name.End = i;
  name.Text = s.substr(static_cast<size_t>(name.Start), static_cast<size_t>(i - name.Start));
  if (i < n && s[i] == ':') {
    out.Kind = LineKind::kLabel;
    return;
  }
  out.Kind = LineKind::kInstruction;
  // which starts at 0 and stays 1 after the first operand, so a third operand overwrites the
  // second.
  int which = 0;
  while (true) {
    while (i < n && IsBlank(s[i])) ++i;
    if (i >= n || s[i] == ';') return;
    if (s[i] == ',') {  // an empty operand
      ++i;
      continue;
    }
    LspToken op;
    op.Line = number;
    op.Start = i;
    // A quoted operand runs to its closing quote, a backslash skipping the next character, or to
    // the line end if never closed; its text keeps the quotes. For call obj, "hi, you" ; note the
    // operands are obj and "hi, you", and the semicolon ends the scan.
    if (s[i] == '"') {
      op.Quoted = true;
      ++i;
      while (i < n && s[i] != '"') i += s[i] == '\\' && i + 1 < n ? 2 : 1;
      if (i < n) ++i;
    } else {
      while (i < n && !IsBlank(s[i]) && s[i] != ',' && s[i] != ';') ++i;
    }
    op.End = i;
    op.Text = s.substr(static_cast<size_t>(op.Start), static_cast<size_t>(i - op.Start));
    out.Ops[which] = std::move(op);
    out.OpCount = which + 1;
    which = 1;
    while (i < n && IsBlank(s[i])) ++i;
    if (i < n && s[i] == ',') ++i;
  }
}

}  // namespace

void ScriptIndex::Build(const std::string& text) {
  Texts.clear();
  Lines.clear();
  Definitions.clear();
  Uses.clear();
  size_t start = 0;
  // Lines end at each line feed, and a CR just before the feed is dropped.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    size_t stop = end;
    if (stop > start && text[stop - 1] == '\r') --stop;
    Texts.push_back(text.substr(start, stop - start));
    start = end + 1;
  }
  // A text ending in a line feed, or an empty text, gets a last empty line, so "a\n" gives two
  // lines and "" gives one, and a cursor on that last line still has a line to read.
  if (Texts.empty() || (!text.empty() && text.back() == '\n')) Texts.emplace_back();
  Lines.resize(Texts.size());

  int block = -1;   // the class, module or game being declared
  int method = -1;  // the method being declared
  // Comment lines wait here for the next declaration; any other line, a blank one included, clears
  // them at the end of the loop.
  std::string comment;
  // Returns the new definition's index, which serves as the id of blocks, methods and owners.
  auto define = [&](NameKind kind, const LspToken& at, int owner) {
    Definition d;
    d.Kind = kind;
    d.Name = at.Text;
    d.At = at;
    d.Owner = owner;
    d.Comment = comment;
    Definitions.push_back(std::move(d));
    return static_cast<int>(Definitions.size()) - 1;
  };
  auto use = [&](UseKind kind, const LspToken& at, int scope = -1) {
    if (IsPlainName(at)) Uses.push_back({kind, at, scope});
  };
  for (size_t number = 0; number < Texts.size(); ++number) {
    ScriptLine& line = Lines[number];
    std::string lineComment;
    ScanLine(Texts[number], static_cast<int>(number), line, lineComment);
    // The scope is taken before the line is read, so a method line belongs to the code around it
    // while its "end method" line belongs to the method.
    line.Scope = method;
    if (line.Kind == LineKind::kComment) {
      comment += (comment.empty() ? "" : "\n") + lineComment;
      continue;
    }
    if (line.Kind == LineKind::kLabel) {
      define(NameKind::kLabel, line.Name, method);
    } else if (line.Kind == LineKind::kInstruction) {
      const std::string& op = line.Name.Text;
      const LspToken& a = line.Ops[0];
      const LspToken& b = line.Ops[1];
      // A block with a plain name ends any open method and replaces any open block; blocks do not
      // nest.
      if (op == "class" || op == "module" || op == "game") {
        if (IsPlainName(a)) {
          method = -1;
          block = define(op == "class"    ? NameKind::kClass
                         : op == "module" ? NameKind::kModule
                                          : NameKind::kGame,
                         a, -1);
        }
      } else if (op == "method") {
        if (IsPlainName(a)) method = define(NameKind::kMethod, a, block);
      } else if (op == "end") {
        if (a.Text == "method") {
          if (method >= 0) Definitions[static_cast<size_t>(method)].EndLine = line.Name.Line;
          method = -1;
        } else if (a.Present()) {
          if (method >= 0) Definitions[static_cast<size_t>(method)].EndLine = line.Name.Line;
          if (block >= 0) Definitions[static_cast<size_t>(block)].EndLine = line.Name.Line;
          method = block = -1;
        }
      } else if (op == "parent") {
        use(UseKind::kType, a);
        if (block >= 0 && IsPlainName(a))
          Definitions[static_cast<size_t>(block)].Parents.push_back(a.Text);
      } else if (op == "new") {
        use(UseKind::kType, a);
        // "new type, name" defines the object in the current method; a quoted type leaves its Type
        // empty.
        if (IsPlainName(b)) {
          const int d = define(NameKind::kObject, b, method);
          if (!a.Quoted) Definitions[static_cast<size_t>(d)].Type = a.Text;
        }
      } else if (op == "call") {
        use(UseKind::kObject, a);
        use(UseKind::kMethod, b);
      } else if (op == "cthis") {
        use(UseKind::kMethod, a);
      } else if (op == "clparent") {
        use(UseKind::kType, a);
        use(UseKind::kMethod, b);
      } else if (IsJump(op)) {
        // A jump's label is scoped to the method, so Resolve matches only labels of that method.
        use(UseKind::kLabel, a, method);
      } else {
        // Any other instruction has both operands counted as possible object names; IsPlainName
        // drops registers, numbers and texts.
        use(UseKind::kObject, a);
        use(UseKind::kObject, b);
      }
    }
    comment.clear();
  }
}

namespace {
bool Covers(const LspToken& t, int line, int column) {
  // End counts as inside, so a cursor just after the last character still hits the name: a token
  // at [5, 8) covers columns 5 to 8.
  return t.Line == line && column >= t.Start && column <= t.End;
}
}  // namespace

// The first definition in text order wins.
const Definition* ScriptIndex::DefinitionAt(int line, int column) const {
  for (const Definition& d : Definitions)
    if (Covers(d.At, line, column)) return &d;
  return nullptr;
}

const NameUse* ScriptIndex::UseAt(int line, int column) const {
  for (const NameUse& u : Uses)
    if (Covers(u.At, line, column)) return &u;
  return nullptr;
}

// Every definition with the same name and a fitting kind is returned, in text order.
std::vector<const Definition*> ScriptIndex::Resolve(const NameUse& use) const {
  std::vector<const Definition*> found;
  const std::string& name = use.At.Text;
  for (const Definition& d : Definitions) {
    if (d.Name != name) continue;
    bool match = false;
    switch (use.Kind) {
      case UseKind::kMethod:
        match = d.Kind == NameKind::kMethod;
        break;
      case UseKind::kType:
        match = IsTypeKind(d.Kind);
        break;
      case UseKind::kLabel:
        match = d.Kind == NameKind::kLabel && d.Owner == use.Scope;
        break;
      case UseKind::kObject:
        // A module's or game's object carries its name.
        match =
            d.Kind == NameKind::kObject || d.Kind == NameKind::kModule || d.Kind == NameKind::kGame;
        break;
    }
    if (match) found.push_back(&d);
  }
  return found;
}

// The first object made by "new" with that name decides, even when its type was quoted and so is
// ""; otherwise a class, module or game of that name stands for its own object.
std::string ScriptIndex::TypeOf(const std::string& object) const {
  for (const Definition& d : Definitions)
    if (d.Kind == NameKind::kObject && d.Name == object) return d.Type;
  if (const Definition* t = FindType(object)) return t->Name;  // a module's or game's object
  return "";
}

const Definition* ScriptIndex::FindType(const std::string& name) const {
  for (const Definition& d : Definitions)
    if (IsTypeKind(d.Kind) && d.Name == name) return &d;
  return nullptr;
}

// Walks parents breadth first, skipping classes already listed so a cycle ends, and stops at 64
// entries; a parent name with no definition is dropped. If A names B then C, and B names C, the
// chain is A, B, C.
std::vector<const Definition*> ScriptIndex::ClassChain(const Definition* cls) const {
  std::vector<const Definition*> chain;
  std::vector<const Definition*> todo;
  if (cls) todo.push_back(cls);
  while (!todo.empty() && chain.size() < 64) {
    const Definition* c = todo.front();
    todo.erase(todo.begin());
    bool seen = false;
    for (const Definition* d : chain) seen = seen || d == c;
    if (seen) continue;
    chain.push_back(c);
    for (const std::string& p : c->Parents)
      if (const Definition* parent = FindType(p)) todo.push_back(parent);
  }
  return chain;
}

// Counts one unit per lead byte and two for the lead byte of a four-byte sequence; continuation
// bytes add nothing. For "éx" (é is two bytes) byte column 2 is unit 1; columns past the line stop
// at its end.
int Utf16Column(const std::string& line, int byteColumn) {
  int units = 0;
  for (int i = 0; i < byteColumn && i < static_cast<int>(line.size()); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[static_cast<size_t>(i)]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte
    units += c >= 0xF0 ? 2 : 1;        // four-byte sequences are surrogate pairs
  }
  return units;
}

// Moves over whole characters until the units reach the column, so a column falling inside a
// surrogate pair lands after the whole character; a column past the line gives its length.
int ByteColumn(const std::string& line, int utf16Column) {
  int units = 0;
  int i = 0;
  const int n = static_cast<int>(line.size());
  while (i < n && units < utf16Column) {
    const unsigned char c = static_cast<unsigned char>(line[static_cast<size_t>(i)]);
    units += c >= 0xF0 ? 2 : 1;
    ++i;
    while (i < n && (static_cast<unsigned char>(line[static_cast<size_t>(i)]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

}  // namespace adv
