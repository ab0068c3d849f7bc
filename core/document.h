// Document: the engine's tagged key/value text document. The same class is the
// document (its root element, which carries the cursor) and each element.
//
//   <key>value<child>...</child></key>     comments: "<<" ... ">>"
//
// Keys and values have no length limit; any bytes load to a defined tree. Save writes a temporary
// file in the same folder and renames it over the old one.
//
// Memory: a loaded document keeps the file's text in one block, and its keys and values are
// spans of that block, terminated in place (an escape is taken out by moving the rest of the
// value back). The elements come from blocks the document owns, so a load allocates a handful of
// blocks however many elements the file has. Only texts given later (AddChild, SetValue) have
// buffers of their own.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/string.h"

namespace adv {

class SafeFileWriter;

class Document {
 public:
  // A key or a value: zero-terminated text, or unassigned (null).
  class Text {
   public:
    const char* CStr() const { return Ptr; }
    int Length() const { return Len; }
    bool IsAssigned() const { return Ptr != nullptr; }

   private:
    friend class Document;
    const char* Ptr = nullptr;
    int Len = 0;
    bool Owned = false;  // Ptr is a malloc'd buffer of this element
  };

  // A root with the given key and value (null: unassigned), no children, Current = itself.
  explicit Document(const char* key = nullptr, const char* value = nullptr);
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  virtual ~Document();

  // False, and the document unchanged, when the file cannot be opened or read. Otherwise
  // deletes the root's children, parses the whole file (comments removed), leaves the cursor at
  // the root with its child walk rewound, and returns true.
  bool Load(const char* path);
  // Load over a file's bytes in memory (no terminator needed). Always true.
  bool LoadFromMemory(const char* data, size_t length);
  // Writes the whole tree (this element must be the root). False, and the old file intact,
  // when the file cannot be written. Trailing line feeds and tabs of every value are removed in
  // memory too; the cursor ends at the root.
  bool Save(const char* path);
  // The text Save writes, without touching any file.
  std::string SaveToString();

  // Deletes all children of this element. A cursor that stood inside them moves to this element.
  void Clear();
  // Appends a new element to the children of Current; Current does not move.
  void AddChild(const char* key, const char* value);
  void AddChild(const String& key, const String& value);

  // Document-order search from the root (the root included); Current = the first element whose
  // key equals `key` (true), or the root (false).
  bool Find(const char* key);
  void Rewind();
  void Next();
  void NextSibling();
  void GoRoot();
  bool AtRoot() const;
  bool WentDown() const;
  bool WentUp() const;

  // Current's key and value (null when unassigned).
  const char* Key() const;
  const char* Value() const;
  void SetValue(const char* text);
  void TrimValue();
  int ChildCount() const;

  // This element's own fields (not the cursor's).
  const Text& OwnKey() const { return KeyText; }
  const Text& OwnValue() const { return ValueText; }
  int OwnChildCount() const { return Count; }
  // Child i (null when out of range); walking the children in order costs one step each.
  Document* ChildAt(int i) const;
  Document* ParentElement() const { return Parent; }
  // The element under the cursor.
  Document* CurrentElement() const;

 private:
  struct Tree;  // what belongs to the document as a whole (root only)
  using Block = std::unique_ptr<char[]>;

  Document(Document* parent, Document* root);
  static void SetText(Text& t, const char* text);
  static void FreeText(Text& t);
  void Parse(char* text, size_t length);
  void AdoptText(Block block);
  void DeleteChildren();
  Document* NewChild();
  Document* Allocate();
  // The walk of Save: every step appends its lines to `out`, which goes to `file` (when given)
  // whenever it fills.
  void WriteTree(std::string& out, SafeFileWriter* file);
  void WriteOpen(Document* e);
  void WriteClose(Document* e);
  void Flush();
  Tree& Doc() const { return *Root->Shared; }

  Document* Parent = nullptr;
  Document* Root = this;
  Document* FirstChild = nullptr;
  Document* LastChild = nullptr;
  Document* NextSib = nullptr;
  int Count = 0;
  Text KeyText;
  Text ValueText;
  std::unique_ptr<Tree> Shared;  // root only
};

}  // namespace adv
