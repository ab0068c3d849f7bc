// NameTrie: the character trie behind every name table of the script machine (method tables,
// number tables, the type table and variable tables).
//
// Children are kept sorted by key (compared as signed 8-bit characters) in an array that is
// reallocated to exactly count+1 entries on every insertion, so that walking the trie visits
// names in the same order on every platform. The node of a name exists as soon as any longer
// name with that prefix was inserted: a lookup that reaches a node must still test Value or
// Payload to know whether the name is defined.
//
// `Traits::Free(Payload*, bool owned)` is called for every node with a payload when the trie
// (or the node) dies; it decides what "owned" means for this kind of table.
#pragma once

#include <cstring>
#include <string>
#include <vector>

namespace adv {

struct NameTrieNoPayload {
  template <class P>
  static void Free(P*, bool) {}
};

template <class P = void, class Traits = NameTrieNoPayload>
class NameTrie {
 public:
  struct Node {
    signed char Key = 0;
    int Count = 0;
    Node** Children = nullptr;
    int Value = -1;
    bool Owned = true;
    bool NotFound = false;
    P* Payload = nullptr;
  };

  NameTrie() = default;
  NameTrie(const NameTrie&) = delete;
  NameTrie& operator=(const NameTrie&) = delete;
  ~NameTrie() { Clear(); }

  // Returns the node of `name`, creating what is missing; an empty or null name yields null.
  Node* Insert(const char* name) {
    if (!name || !*name) return nullptr;
    Node* node = &Root;
    for (const char* c = name; *c; ++c) {
      Node* child = FindChild(node, static_cast<signed char>(*c));
      if (!child) child = AddChild(node, static_cast<signed char>(*c));
      node = child;
    }
    return node;
  }

  Node* Find(const char* name) const {
    if (!name || !*name) return nullptr;
    const Node* node = &Root;
    for (const char* c = name; *c; ++c) {
      node = FindChild(node, static_cast<signed char>(*c));
      if (!node) return nullptr;
    }
    return const_cast<Node*>(node);
  }

  // The number stored under `name`, or -1 when nothing is.
  int FindValue(const char* name) const {
    Node* n = Find(name);
    return n ? n->Value : -1;
  }

  // Depth first in key order, a node before its children; `fn(name, node)` for every node
  // below the root.
  template <class Fn>
  void Walk(Fn&& fn) const {
    std::string name;
    WalkFrom(&Root, name, fn);
  }

  // Removes every node (freeing payloads through Traits) and leaves an empty trie.
  void Clear() {
    // Detach first: freeing a payload may end an object whose teardown looks names up again.
    Node old;
    old.Children = Root.Children;
    old.Count = Root.Count;
    Root.Children = nullptr;
    Root.Count = 0;
    FreeChildren(&old);
    old.Children = nullptr;
    old.Count = 0;
  }

  bool Empty() const { return Root.Count == 0; }

 private:
  static Node* FindChild(const Node* node, signed char key) {
    int lo = 0, hi = node->Count - 1;
    while (lo <= hi) {
      int mid = (lo + hi) >> 1;
      signed char k = node->Children[mid]->Key;
      if (k == key) return node->Children[mid];
      if (k < key)
        lo = mid + 1;
      else
        hi = mid - 1;
    }
    const_cast<Node*>(node)->NotFound = true;
    return nullptr;
  }

  static Node* AddChild(Node* node, signed char key) {
    Node** grown = new Node*[node->Count + 1];
    int at = 0;
    while (at < node->Count && node->Children[at]->Key < key) ++at;
    for (int i = 0; i < at; ++i) grown[i] = node->Children[i];
    Node* child = new Node;
    child->Key = key;
    grown[at] = child;
    for (int i = at; i < node->Count; ++i) grown[i + 1] = node->Children[i];
    delete[] node->Children;
    node->Children = grown;
    ++node->Count;
    return child;
  }

  // Both walks below keep their own stack: a name can be as long as any text a script builds,
  // and a node's depth is its name's length.
  static void FreeChildren(Node* node) {
    // Children before their parent, in key order, as a recursive walk would.
    struct Item {
      Node* At;
      int Next;
    };
    std::vector<Item> stack;
    stack.push_back({node, 0});
    while (!stack.empty()) {
      Item& top = stack.back();
      if (top.Next < top.At->Count) {
        Node* child = top.At->Children[top.Next++];
        stack.push_back({child, 0});
        continue;
      }
      Node* done = top.At;
      stack.pop_back();
      delete[] done->Children;
      if (done == node) continue;
      if (done->Payload) Traits::Free(done->Payload, done->Owned);
      delete done;
    }
  }

  template <class Fn>
  static void WalkFrom(const Node* node, std::string& name, Fn& fn) {
    struct Item {
      const Node* At;
      int Next;
    };
    std::vector<Item> stack;
    stack.push_back({node, 0});
    while (!stack.empty()) {
      Item& top = stack.back();
      if (top.Next < top.At->Count) {
        const Node* child = top.At->Children[top.Next++];
        name.push_back(static_cast<char>(child->Key));
        fn(name.c_str(), const_cast<Node*>(child));
        stack.push_back({child, 0});
        continue;
      }
      stack.pop_back();
      if (!stack.empty()) name.pop_back();
    }
  }

  Node Root;
};

}  // namespace adv
