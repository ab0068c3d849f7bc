// libFuzzer target: the Document key/value document reader.
// Loads arbitrary bytes, then walks, searches, edits and saves the tree it built.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/document.h"

using namespace adv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  Document doc;
  doc.LoadFromMemory(text, size);

  // A full document-order walk visits every element once and ends at the root.
  doc.Rewind();
  size_t steps = 0;
  while (!doc.AtRoot()) {
    (void)doc.Key();
    (void)doc.Value();
    (void)doc.ChildCount();
    doc.Next();
    if (++steps > size + 1) __builtin_trap();  // a walk that does not end
  }
  // Sibling walk of the top level.
  doc.Rewind();
  steps = 0;
  while (!doc.AtRoot() && !doc.WentUp()) {
    doc.NextSibling();
    if (++steps > size + 1) __builtin_trap();
  }
  // Search for a key taken from the input, then edit around the cursor.
  std::string key(text, size < 8 ? size : 8);
  if (doc.Find(key.c_str())) {
    doc.TrimValue();
    doc.AddChild("added", "value");
    doc.Next();
  }
  doc.Find("added");
  // Saving writes depth-many tabs per line; keep the output small for deep inputs.
  if (size <= 512) {
    std::string saved = doc.SaveToString();
    Document again;
    again.LoadFromMemory(saved.data(), saved.size());
    (void)again.SaveToString();
  }
  if (doc.ChildCount() > 0) {
    doc.Rewind();
    doc.GoRoot();
    doc.Clear();
  }
  return 0;
}
