#include "core/document.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "core/files.h"

namespace adv {

namespace {
// The text of every empty key or value that has no storage of its own.
char kEmpty[1] = {'\0'};

bool IsBlankByte(char c) {
  return c == '\t' || c == '\n' || c == ' ';
}
}  // namespace

struct Document::Tree {
  Block File;                 // the loaded text; keys and values point into it
  std::vector<Block> Blocks;  // element storage
  char* Next = nullptr;       // the free part of the last block
  char* End = nullptr;
  size_t NextBlockElements = 256;
  Document* Free = nullptr;  // deleted elements, linked through NextSib
  size_t OwnedTexts = 0;     // texts with buffers of their own, below the root

  Document* Current = nullptr;
  int LastStep = 0;
  int Writing = 0;
  int Depth = 0;
  std::string* Sink = nullptr;
  SafeFileWriter* Out = nullptr;  // Save: the sink is handed to the file whenever it fills

  // ChildAt's place in the last list it walked.
  const Document* CacheParent = nullptr;
  Document* CacheChild = nullptr;
  int CacheIndex = 0;
};

Document::Document(const char* key, const char* value) : Shared(std::make_unique<Tree>()) {
  Shared->Current = this;
  SetText(KeyText, key);
  SetText(ValueText, value);
}

Document::Document(Document* parent, Document* root) : Parent(parent), Root(root) {}

Document::~Document() {
  if (!Shared) return;  // elements live in their document's blocks
  DeleteChildren();
  FreeText(KeyText);
  FreeText(ValueText);
}

void Document::SetText(Text& t, const char* text) {
  t = Text();
  if (!text) return;
  size_t n = std::strlen(text);
  if (n == 0) {
    t.Ptr = kEmpty;
    return;
  }
  char* copy = static_cast<char*>(std::malloc(n + 1));
  if (!copy) throw std::bad_alloc();
  std::memcpy(copy, text, n + 1);
  t.Ptr = copy;
  t.Len = static_cast<int>(n);
  t.Owned = true;
}

void Document::FreeText(Text& t) {
  if (t.Owned) std::free(const_cast<char*>(t.Ptr));
  t = Text();
}

Document* Document::Allocate() {
  Tree& t = Doc();
  if (Document* reuse = t.Free) {
    t.Free = reuse->NextSib;
    return reuse;
  }
  if (t.Next == t.End) {
    size_t n = t.NextBlockElements;
    t.NextBlockElements = n * 2;
    t.Blocks.emplace_back(new char[n * sizeof(Document)]);
    t.Next = t.Blocks.back().get();
    t.End = t.Next + n * sizeof(Document);
  }
  char* at = t.Next;
  t.Next += sizeof(Document);
  return reinterpret_cast<Document*>(at);
}

Document* Document::NewChild() {
  Document* child = new (Root->Allocate()) Document(this, Root);
  if (LastChild)
    LastChild->NextSib = child;
  else
    FirstChild = child;
  LastChild = child;
  ++Count;
  return child;
}

// Takes the subtree apart without recursion (a deep tree would exhaust the stack); the elements
// go back to the document's free list.
void Document::DeleteChildren() {
  Tree& t = Doc();
  t.CacheParent = nullptr;
  if (this == Root && t.OwnedTexts == 0) {
    // Nothing below the root owns a buffer: the blocks go as they are.
    t.Blocks.clear();
    t.Next = t.End = nullptr;
    t.NextBlockElements = 256;
    t.Free = nullptr;
  } else {
    Document* pending = FirstChild;  // a stack linked through NextSib
    while (pending) {
      Document* e = pending;
      pending = e->NextSib;
      if (e->LastChild) {
        e->LastChild->NextSib = pending;
        pending = e->FirstChild;
      }
      if (e->KeyText.Owned) --t.OwnedTexts;
      if (e->ValueText.Owned) --t.OwnedTexts;
      FreeText(e->KeyText);
      FreeText(e->ValueText);
      e->FirstChild = e->LastChild = nullptr;
      e->NextSib = t.Free;
      t.Free = e;
    }
  }
  FirstChild = LastChild = nullptr;
  Count = 0;
}

bool Document::Load(const char* path) {
  size_t length = 0;
  Block block = ReadWholeFile(path, &length);
  if (!block) return false;
  length = StripCommentsInPlace(block.get(), length);
  Document* root = Root;
  root->AdoptText(std::move(block));
  root->Parse(root->Shared->File.get(), length);
  return true;
}

bool Document::LoadFromMemory(const char* data, size_t length) {
  Block block(new char[length + 1]);
  if (length) std::memcpy(block.get(), data, length);
  block.get()[length] = '\0';
  length = StripCommentsInPlace(block.get(), length);
  Document* root = Root;
  root->AdoptText(std::move(block));
  root->Parse(root->Shared->File.get(), length);
  return true;
}

// The root keeps its key and value when the new text never stores them, so texts that point
// into the old block get buffers of their own before the block goes.
void Document::AdoptText(Block block) {
  DeleteChildren();
  for (Text* t : {&KeyText, &ValueText}) {
    if (!t->Ptr || t->Owned || t->Ptr == kEmpty) continue;
    if (t->Len == 0) {
      t->Ptr = kEmpty;
      continue;
    }
    const char* old = t->Ptr;
    SetText(*t, old);
  }
  Shared->File = std::move(block);
}

// `text[length]` must be a zero byte. Keys and values are terminated where they end: a key at
// its '>', a value at the '<' after it (or earlier, when escapes were taken out).
void Document::Parse(char* text, size_t length) {
  Document* root = Root;
  Tree& t = *root->Shared;
  t.Current = root;
  // One block for about as many elements as a text of this size holds (an element takes some
  // 20 bytes or more of text); its untouched part costs nothing.
  if (t.Blocks.empty()) t.NextBlockElements = std::max<size_t>(256, length / 20);
  enum class State { Skip, Tag, Value, AfterAngle, SkipToAngle };
  State state = State::Skip;
  char* tag = nullptr;
  size_t tagLen = 0;
  char* value = nullptr;
  char* write = nullptr;  // where the value's next byte goes (behind the reading, after escapes)
  Document* current = root;
  bool stored = true;  // the root keeps its old key and value when the text never stores them
  char* const end = text + length;
  char* p = text;
  // The text is zero-terminated at `end` (and a zero byte anywhere ends parsing), so the
  // scans below stop at the end at the latest.
  while (p < end && *p != '\0') {
    switch (state) {
      case State::Skip:
      case State::SkipToAngle: {
        char* angle = strchrnul(p, '<');
        if (*angle == '\0') {
          p = end;
          break;
        }
        p = angle + 1;
        if (state == State::Skip) {
          tag = p;
          state = State::Tag;
        } else {
          state = State::AfterAngle;
        }
        break;
      }
      case State::Tag: {
        char* close = strchrnul(p, '>');
        if (*close == '\0') {
          p = end;
          break;
        }
        tagLen = static_cast<size_t>(close - tag);
        *close = '\0';
        p = close + 1;
        value = write = p;
        state = State::Value;
        break;
      }
      case State::Value: {
        char* stop = p + std::strcspn(p, "<\\");
        if (write != p) std::memmove(write, p, static_cast<size_t>(stop - p));
        write += stop - p;
        p = stop;
        if (*p == '\0') {
          p = end;
          break;
        }
        if (*p == '\\') {
          // The escaped character, whatever it is (a zero byte still ends the text).
          if (p[1] != '\0') {
            *write++ = p[1];
            p += 2;
          } else {
            p = end;
          }
          break;
        }
        *write = '\0';  // over the '<' at the latest
        ++p;            // the '<' after the value: key and value are stored now
        if (current->KeyText.Owned || current->ValueText.Owned) {
          // Only the root can hold texts of its own here.
          FreeText(current->KeyText);
          FreeText(current->ValueText);
        }
        current->KeyText.Ptr = tagLen ? tag : kEmpty;
        current->KeyText.Len = static_cast<int>(tagLen);
        current->ValueText.Ptr = write > value ? value : kEmpty;
        current->ValueText.Len = static_cast<int>(write - value);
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
          tag = p;  // the tag name starts with this character, whatever it is
          ++p;
          state = State::Tag;
        }
        break;
    }
  }
  if (!stored) {
    // Only the element opened last can still wait for its key and value.
    current->KeyText = Text();
    current->KeyText.Ptr = kEmpty;
    current->ValueText = Text();
    current->ValueText.Ptr = kEmpty;
  }
  t.Current = root;
  t.LastStep = 0;
}

namespace {
// Save streams the text through a buffer of this size, so that it never builds the whole file
// in fresh memory first.
constexpr size_t kSaveChunk = 128 * 1024;
}  // namespace

void Document::WriteTree(std::string& out, SafeFileWriter* file) {
  Document* root = Root;
  Tree& t = Doc();
  t.Sink = &out;
  t.Out = file;
  t.Writing = 1;
  t.Depth = 0;
  t.Current = root;
  WriteOpen(root);
  do {
    Next();
  } while (t.Current != root);
  t.Writing = 0;
  t.Sink = nullptr;
  t.Out = nullptr;
}

std::string Document::SaveToString() {
  std::string out;
  WriteTree(out, nullptr);
  return out;
}

bool Document::Save(const char* path) {
  SafeFileWriter file(path);
  std::string chunk;
  chunk.reserve(kSaveChunk + 4096);
  // The tree is written (and its values trimmed) even when the file cannot be made: callers read
  // the trimmed values back afterwards.
  WriteTree(chunk, &file);
  file.Write(chunk.data(), chunk.size());
  return file.Commit();
}

void Document::Flush() {
  Tree& t = Doc();
  if (t.Out && t.Sink->size() >= kSaveChunk) {
    t.Out->Write(t.Sink->data(), t.Sink->size());
    t.Sink->clear();
  }
}

void Document::WriteOpen(Document* e) {
  Tree& t = Doc();
  std::string& out = *t.Sink;
  Text& v = e->ValueText;
  if (v.Ptr) {
    // Trailing line feeds and tabs go, in memory too.
    int n = v.Len;
    while (n > 0 && (v.Ptr[n - 1] == '\n' || v.Ptr[n - 1] == '\t')) --n;
    if (n < v.Len) {
      const_cast<char*>(v.Ptr)[n] = '\0';  // the element's own bytes, in its buffer or the block
      v.Len = n;
    }
  }
  out.append(static_cast<size_t>(t.Depth), '\t');
  out.push_back('<');
  if (e->KeyText.Ptr) out.append(e->KeyText.Ptr, static_cast<size_t>(e->KeyText.Len));
  out.push_back('>');
  if (v.Ptr) {
    char first = v.Ptr[0];
    if (first != ' ' && first != '\t' && first != '\n') out.push_back(' ');
    out.append(v.Ptr, static_cast<size_t>(v.Len));
  }
  out.push_back('\n');
  Flush();
}

void Document::WriteClose(Document* e) {
  Tree& t = Doc();
  std::string& out = *t.Sink;
  out.append(static_cast<size_t>(t.Depth), '\t');
  out.append("</");
  if (e->KeyText.Ptr) out.append(e->KeyText.Ptr, static_cast<size_t>(e->KeyText.Len));
  out.append(">\n");
  Flush();
}

void Document::Clear() {
  // A cursor inside the deleted subtree would dangle: it moves to this element.
  Tree& t = Doc();
  for (Document* e = t.Current; e; e = e->Parent) {
    if (e->Parent == this) {
      t.Current = this;
      break;
    }
  }
  DeleteChildren();
}

void Document::AddChild(const char* key, const char* value) {
  Tree& t = Doc();
  Document* child = t.Current->NewChild();
  SetText(child->KeyText, key);
  SetText(child->ValueText, value);
  t.OwnedTexts += (child->KeyText.Owned ? 1 : 0) + (child->ValueText.Owned ? 1 : 0);
}

void Document::AddChild(const String& key, const String& value) {
  AddChild(key.CStr(), value.CStr());
}

bool Document::Find(const char* key) {
  Document* root = Root;
  Tree& t = Doc();
  // Document order without recursion: an element, then its children, then its next sibling.
  Document* e = root;
  while (e) {
    const char* k = e->KeyText.Ptr;
    bool match = k ? (key && std::strcmp(k, key) == 0) : key == nullptr;
    if (match) {
      t.Current = e;
      return true;
    }
    if (e->FirstChild) {
      e = e->FirstChild;
      continue;
    }
    while (e && !e->NextSib) e = e->Parent;
    if (e) e = e->NextSib;
  }
  t.Current = root;
  return false;
}

void Document::Rewind() {
  Document* root = Root;
  Tree& t = Doc();
  t.LastStep = 0;  // a fresh walk has made no step yet
  t.Current = root->FirstChild ? root->FirstChild : root;
}

void Document::Next() {
  Tree& t = Doc();
  Document* c = t.Current;
  if (c->FirstChild) {
    t.Current = c->FirstChild;
    t.LastStep = 1;
    if (t.Writing) {
      ++t.Depth;
      WriteOpen(t.Current);
    }
    return;
  }
  NextSibling();
}

void Document::NextSibling() {
  Document* root = Root;
  Tree& t = Doc();
  Document* c = t.Current;
  int levels = 0;
  while (true) {
    if (t.Writing) WriteClose(c);
    if (!c->Parent) {
      // The walk has left the last element (or stood at the root): it ends at the root, one
      // level up from where it was.
      t.Current = root;
      t.LastStep = -(levels > 0 ? levels : 1);
      return;
    }
    if (c->NextSib) {
      t.Current = c->NextSib;
      t.LastStep = -levels;
      if (t.Writing) WriteOpen(t.Current);
      return;
    }
    c = c->Parent;
    ++levels;
    if (t.Writing) --t.Depth;
  }
}

void Document::GoRoot() {
  Doc().Current = Root;
}

bool Document::AtRoot() const {
  return Doc().Current == Root;
}

bool Document::WentDown() const {
  return Doc().LastStep > 0;
}

bool Document::WentUp() const {
  return Doc().LastStep < 0;
}

Document* Document::CurrentElement() const {
  return Doc().Current;
}

const char* Document::Key() const {
  return Doc().Current->KeyText.Ptr;
}

const char* Document::Value() const {
  return Doc().Current->ValueText.Ptr;
}

void Document::SetValue(const char* text) {
  Tree& t = Doc();
  Document* e = t.Current;
  Text& v = e->ValueText;
  if (e != Root && v.Owned) --t.OwnedTexts;
  // `text` may be the value itself: copy before freeing.
  Text fresh;
  SetText(fresh, text);
  FreeText(v);
  v = fresh;
  if (e != Root && v.Owned) ++t.OwnedTexts;
}

void Document::TrimValue() {
  Text& v = Doc().Current->ValueText;
  if (!v.Ptr || v.Len == 0) return;
  char* data = const_cast<char*>(v.Ptr);  // the element's own bytes
  int first = 0;
  while (first < v.Len && IsBlankByte(data[first])) ++first;
  int last = v.Len - 1;
  while (last >= first && IsBlankByte(data[last])) --last;
  int n = last - first + 1;
  if (n <= 0) n = 0;
  if (first > 0 && n > 0) std::memmove(data, data + first, static_cast<size_t>(n));
  data[n] = '\0';
  v.Len = n;
}

int Document::ChildCount() const {
  return Doc().Current->Count;
}

Document* Document::ChildAt(int i) const {
  if (i < 0 || i >= Count) return nullptr;
  Tree& t = Doc();
  Document* c = FirstChild;
  int k = 0;
  if (t.CacheParent == this && t.CacheIndex <= i) {
    c = t.CacheChild;
    k = t.CacheIndex;
  }
  for (; k < i; ++k) c = c->NextSib;
  t.CacheParent = this;
  t.CacheChild = c;
  t.CacheIndex = i;
  return c;
}

}  // namespace adv
