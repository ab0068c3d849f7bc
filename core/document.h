// Document: the engine's tagged key/value text document. The same class is the
// document (its root element, which carries the cursor) and each element.
//
//   <key>value<child>...</child></key>     comments: "<<" ... ">>"
//
// Keys and values have no length limit; any bytes load to a defined tree. Save writes a temporary
// file in the same folder and renames it over the old one.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/string.h"

namespace adv {

class Document {
 public:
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
  const String& OwnKey() const { return KeyText; }
  const String& OwnValue() const { return ValueText; }
  int OwnChildCount() const { return static_cast<int>(Children.size()); }
  Document* ChildAt(int i) const;
  Document* ParentElement() const { return Parent; }
  // The element under the cursor.
  Document* CurrentElement() const { return Root->Current; }

 private:
  void Parse(const char* text, size_t length);
  void DeleteChildren();
  Document* NewChild();
  // The walk's write sink: while Save walks, every step appends its lines here.
  void WriteOpen(Document* e);
  void WriteClose(Document* e);
  // Makes every ancestor's child position point at the path to `e`.
  void FixChildPositions(Document* e);
  Document* FindFrom(Document* e, const char* key);

  // The document's state (no open file is kept: saving writes through a buffer).
  int Writing = 0;
  int LastStep = 0;
  std::vector<std::unique_ptr<Document>> Children;
  size_t ChildPos = 0;
  Document* Parent = nullptr;
  Document* Root = this;
  Document* Current = this;
  String ValueText;
  String KeyText;

  // Root only, while saving.
  std::string* Sink = nullptr;
  int Depth = 0;
};

}  // namespace adv
