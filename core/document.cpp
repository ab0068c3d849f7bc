#include "core/document.h"

#include <cstring>

#include "core/files.h"

namespace adv {

Document::Document(const char* key, const char* value) : ValueText(value), KeyText(key) {}

// Children are deleted by their unique_ptrs. A deep tree would recurse once per level, so
// take the subtree apart iteratively.
Document::~Document() {
  DeleteChildren();
}

void Document::DeleteChildren() {
  std::vector<std::unique_ptr<Document>> pending;
  pending.swap(Children);
  while (!pending.empty()) {
    std::unique_ptr<Document> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->Children) pending.push_back(std::move(child));
    node->Children.clear();
  }
  ChildPos = 0;
}

Document* Document::NewChild() {
  Children.push_back(std::make_unique<Document>());
  Document* child = Children.back().get();
  child->Parent = this;
  child->Root = Root;
  child->Current = child;
  return child;
}

bool Document::Load(const char* path) {
  size_t length = 0;
  std::unique_ptr<char[]> data = ReadWholeFile(path, &length);
  if (!data) return false;
  length = StripCommentsInPlace(data.get(), length);
  Parse(data.get(), length);
  return true;
}

bool Document::LoadFromMemory(const char* data, size_t length) {
  std::unique_ptr<char[]> copy(new char[length + 1]);
  if (length) std::memcpy(copy.get(), data, length);
  copy[length] = '\0';
  length = StripCommentsInPlace(copy.get(), length);
  Parse(copy.get(), length);
  return true;
}

// `text[length]` must be a zero byte.
void Document::Parse(const char* text, size_t length) {
  Document* root = Root;
  root->DeleteChildren();
  root->Current = root;
  enum class State { Skip, Tag, Value, AfterAngle, SkipToAngle };
  State state = State::Skip;
  std::string tag;
  std::string value;
  Document* current = root;
  bool stored = true;  // the root keeps its old key and value when the text never stores them
  const char* end = text + length;
  const char* p = text;
  // The text is zero-terminated at `end` (and a zero byte anywhere ends parsing), so the
  // scans below stop at the end at the latest.
  while (p < end && *p != '\0') {
    switch (state) {
      case State::Skip:
      case State::SkipToAngle: {
        const char* angle = strchrnul(p, '<');
        if (*angle == '\0') {
          p = end;
          break;
        }
        p = angle + 1;
        if (state == State::Skip) {
          tag.clear();
          state = State::Tag;
        } else {
          state = State::AfterAngle;
        }
        break;
      }
      case State::Tag: {
        const char* close = strchrnul(p, '>');
        tag.append(p, close);
        if (*close == '\0') {
          p = end;
          break;
        }
        p = close + 1;
        value.clear();
        state = State::Value;
        break;
      }
      case State::Value: {
        const char* stop = p + std::strcspn(p, "<\\");
        value.append(p, stop);
        p = stop;
        if (*p == '\0') {
          p = end;
          break;
        }
        if (*p == '\\') {
          // The escaped character, whatever it is (a zero byte still ends the text).
          if (p[1] != '\0') {
            value.push_back(p[1]);
            p += 2;
          } else {
            p = end;
          }
          break;
        }
        ++p;  // the '<' after the value: key and value are stored now
        current->KeyText.AssignBytes(tag.data(), static_cast<int>(tag.size()));
        current->ValueText.AssignBytes(value.data(), static_cast<int>(value.size()));
        stored = true;
        state = State::AfterAngle;
        break;
      }
      case State::AfterAngle:
        if (*p == '/') {
          ++p;
          if (!current->Parent) {
            p = end;  // the root was closed: parsing ends
            break;
          }
          current = current->Parent;
          state = State::SkipToAngle;
        } else {
          // The new child's empty key and value are only written when the text ends before its
          // value does (below); otherwise they are stored at the '<' after its value.
          current = current->NewChild();
          stored = false;
          tag.assign(1, *p);
          ++p;
          state = State::Tag;
        }
        break;
    }
  }
  if (!stored) {
    // Only the element opened last can still wait for its key and value.
    current->KeyText.Assign("");
    current->ValueText.Assign("");
  }
  root->Current = root;
  root->ChildPos = 0;
  root->LastStep = 0;
}

std::string Document::SaveToString() {
  Document* root = Root;
  std::string out;
  root->Sink = &out;
  root->Writing = 1;
  root->Depth = 0;
  root->Current = root;
  root->ChildPos = 0;
  WriteOpen(root);
  do {
    Next();
  } while (root->Current != root);
  root->Writing = 0;
  root->Sink = nullptr;
  return out;
}

bool Document::Save(const char* path) {
  std::string text = SaveToString();
  return WriteWholeFile(path, text.data(), text.size());
}

void Document::WriteOpen(Document* e) {
  std::string& out = *Root->Sink;
  String& v = e->ValueText;
  if (v.IsAssigned()) {
    // Trailing line feeds and tabs go, in memory too.
    int n = v.Length();
    const char* t = v.CStr();
    while (n > 0 && (t[n - 1] == '\n' || t[n - 1] == '\t')) --n;
    if (n < v.Length()) {
      String kept;
      kept.AppendBytes(t, n);
      v = std::move(kept);
    }
  }
  out.append(static_cast<size_t>(Root->Depth), '\t');
  out.push_back('<');
  if (e->KeyText.CStr()) out.append(e->KeyText.CStr());
  out.push_back('>');
  if (v.IsAssigned()) {
    char first = v.CStr()[0];
    if (first != ' ' && first != '\t' && first != '\n') out.push_back(' ');
    out.append(v.CStr());
  }
  out.push_back('\n');
}

void Document::WriteClose(Document* e) {
  std::string& out = *Root->Sink;
  out.append(static_cast<size_t>(Root->Depth), '\t');
  out.append("</");
  if (e->KeyText.CStr()) out.append(e->KeyText.CStr());
  out.append(">\n");
}

void Document::Clear() {
  // A cursor inside the deleted subtree would dangle: it moves to this element.
  Document* root = Root;
  for (Document* e = root->Current; e; e = e->Parent) {
    if (e->Parent == this) {
      root->Current = this;
      break;
    }
  }
  DeleteChildren();
}

void Document::AddChild(const char* key, const char* value) {
  Document* child = Root->Current->NewChild();
  child->KeyText.Assign(key);
  child->ValueText.Assign(value);
}

void Document::AddChild(const String& key, const String& value) {
  AddChild(key.CStr(), value.CStr());
}

Document* Document::FindFrom(Document* start, const char* key) {
  // Iterative document-order walk, so deep trees do not exhaust the stack.
  std::vector<Document*> stack{start};
  while (!stack.empty()) {
    Document* e = stack.back();
    stack.pop_back();
    if (e->KeyText.Equals(key)) return e;
    for (size_t i = e->Children.size(); i > 0; --i) stack.push_back(e->Children[i - 1].get());
  }
  return nullptr;
}

void Document::FixChildPositions(Document* e) {
  for (Document* child = e; child->Parent; child = child->Parent) {
    Document* parent = child->Parent;
    for (size_t i = 0; i < parent->Children.size(); ++i) {
      if (parent->Children[i].get() == child) {
        parent->ChildPos = i;
        break;
      }
    }
  }
}

bool Document::Find(const char* key) {
  Document* root = Root;
  Document* hit = FindFrom(root, key);
  if (!hit) {
    root->Current = root;
    return false;
  }
  root->Current = hit;
  FixChildPositions(hit);
  return true;
}

void Document::Rewind() {
  Document* root = Root;
  root->ChildPos = 0;
  root->LastStep = 0;  // a fresh walk has made no step yet
  root->Current = root->Children.empty() ? root : root->Children.front().get();
}

void Document::Next() {
  Document* root = Root;
  Document* c = root->Current;
  if (!c->Children.empty()) {
    c->ChildPos = 0;
    root->Current = c->Children.front().get();
    root->LastStep = 1;
    if (root->Writing) {
      ++root->Depth;
      WriteOpen(root->Current);
    }
    return;
  }
  NextSibling();
}

void Document::NextSibling() {
  Document* root = Root;
  Document* c = root->Current;
  int levels = 0;
  while (true) {
    if (root->Writing) WriteClose(c);
    Document* parent = c->Parent;
    if (!parent) {
      // The walk has left the last element (or stood at the root): it ends at the root, one
      // level up from where it was.
      root->Current = root;
      root->LastStep = -(levels > 0 ? levels : 1);
      return;
    }
    if (parent->ChildPos >= parent->Children.size() ||
        parent->Children[parent->ChildPos].get() != c) {
      // The child position is stale (the cursor was moved by hand): find `c` again.
      FixChildPositions(c);
    }
    size_t next = parent->ChildPos + 1;
    if (next < parent->Children.size()) {
      parent->ChildPos = next;
      root->Current = parent->Children[next].get();
      root->LastStep = -levels;
      if (root->Writing) WriteOpen(root->Current);
      return;
    }
    c = parent;
    ++levels;
    if (root->Writing) --root->Depth;
  }
}

void Document::GoRoot() {
  Root->Current = Root;
}

bool Document::AtRoot() const {
  return Root->Current == Root;
}

bool Document::WentDown() const {
  return Root->LastStep > 0;
}

bool Document::WentUp() const {
  return Root->LastStep < 0;
}

const char* Document::Key() const {
  return Root->Current->KeyText.CStr();
}

const char* Document::Value() const {
  return Root->Current->ValueText.CStr();
}

void Document::SetValue(const char* text) {
  Root->Current->ValueText.Assign(text);
}

void Document::TrimValue() {
  Root->Current->ValueText.Trim();
}

int Document::ChildCount() const {
  return static_cast<int>(Root->Current->Children.size());
}

Document* Document::ChildAt(int i) const {
  if (i < 0 || static_cast<size_t>(i) >= Children.size()) return nullptr;
  return Children[static_cast<size_t>(i)].get();
}

}  // namespace adv
