// Ending objects that own long chains, and tables with very long names: both used to recurse
// once per link (or per character) and overflow the C++ stack.
#include <gtest/gtest.h>

#include <string>

#include "object/script_object.h"

using namespace adv;

namespace {
constexpr int kLinks = 50000;

// head owns link 1, which owns link 2, ... Returns a weak reference to the last link.
Weak<ScriptObject> BuildChain(ScriptObject* head) {
  ScriptObject* at = head;
  for (int i = 0; i < kLinks; ++i) {
    auto* next = new ScriptObject(nullptr);
    at->AddVar("next", next, Ownership::kOwned);
    at = next;
  }
  return Weak<ScriptObject>(at);
}
}  // namespace

TEST(ObjectLifetime, RetiringALongChainEndsEveryLink) {
  auto* head = new ScriptObject(nullptr);
  Weak<ScriptObject> last = BuildChain(head);
  Weak<ScriptObject> second = head->FindVar("next");
  {
    LifetimeScope scope;
    RetireObject(head);
    // Retired at once, destroyed when the scope ends.
    EXPECT_FALSE(last);
    EXPECT_FALSE(second);
  }
}

TEST(ObjectLifetime, DeletingAnOwnerDirectlyEndsItsChain) {
  auto* head = new ScriptObject(nullptr);
  Weak<ScriptObject> last = BuildChain(head);
  delete head;
  EXPECT_FALSE(last);
}

TEST(ObjectLifetime, VeryLongNamesAreFreedAndWalked) {
  VarTrie table;
  const std::string name(200000, 'n');
  auto* obj = new ScriptObject(nullptr);
  Weak<ScriptObject> weak(obj);
  ASSERT_TRUE(VarTableAdd(table, name.c_str(), obj, Ownership::kOwned));
  size_t longest = 0;
  table.Walk([&](const char* n, VarTrie::Node*) { longest = std::max(longest, std::strlen(n)); });
  EXPECT_EQ(longest, name.size());
  table.Clear();
  EXPECT_FALSE(weak);
}
