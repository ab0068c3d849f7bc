// The object model in C++: the trie, weak references and deferred destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object/method_table.h"
#include "object/script_object.h"
#include "script/interpreter.h"
#include "support/script_harness.h"

using namespace adv;

TEST(NameTrie, InsertFindAndWalkOrder) {
  NumberTrie t;
  const char* names[] = {"ab", "a", "b", "\xC0x", "abc"};
  // Insert returns the node for a name, and the caller sets its Value. The empty name gets no
  // node, and FindValue gives -1 for a name never given a value.
  for (int i = 0; i < 5; ++i) t.Insert(names[i])->Value = i;
  EXPECT_EQ(t.Insert(""), nullptr);
  EXPECT_EQ(t.FindValue("abc"), 4);
  EXPECT_EQ(t.FindValue("abd"), -1);
  // A prefix node exists but defines nothing.
  NumberTrie u;
  u.Insert("long")->Value = 1;
  ASSERT_NE(u.Find("lo"), nullptr);
  // Inserting long creates nodes for its prefixes, which read -1 until given a value of their own.
  EXPECT_EQ(u.Find("lo")->Value, -1);
  std::vector<std::string> seen;
  // Walk visits every node with its full name, prefix nodes too, so the callback keeps only nodes
  // holding a value.
  t.Walk([&](const char* name, NumberTrie::Node* n) {
    if (n->Value != -1) seen.push_back(name);
  });
  // Keys compare as signed characters: 0xC0 sorts before 'a'; a node comes before its children.
  EXPECT_EQ(seen, (std::vector<std::string>{"\xC0x", "a", "ab", "abc", "b"}));
}

// Counts destruction through a caller's int, which outlives the object, and OnRetire calls in its
// own field, so retirement and deletion can be told apart.
class Probe : public ScriptObject {
 public:
  explicit Probe(int* destroyed) : ScriptObject(nullptr), Destroyed(destroyed) {}
  ~Probe() override { ++*Destroyed; }
  void OnRetire() override { ++Retired; }
  int* Destroyed;
  int Retired = 0;
};

TEST(Lifetime, WeakReferencesAndDeferredDestruction) {
  int destroyed = 0;
  auto* owner = new Probe(&destroyed);
  auto* child = new Probe(&destroyed);
  ASSERT_TRUE(owner->AddVar("child", child, Ownership::kOwned));
  Weak<Probe> weakChild = child;
  Weak<Probe> weakOwner = owner;
  EXPECT_FALSE(owner->AddVar("child", child, Ownership::kOwned));  // taken
  {
    // Within a LifetimeScope, RetireObject empties the weak references to the owner and to its
    // owned child at once. Deletion waits until the scope closes, when both count as destroyed.
    LifetimeScope scope;
    RetireObject(owner);
    // Unreachable at once, the owned child with it, but still valid memory.
    EXPECT_FALSE(weakOwner);
    EXPECT_FALSE(weakChild);
    EXPECT_EQ(owner->Retired, 1);
    EXPECT_EQ(destroyed, 0);
    RetireObject(owner);  // a second retire changes nothing
    EXPECT_EQ(owner->Retired, 1);
  }
  EXPECT_EQ(destroyed, 2);

  auto* target = new Probe(&destroyed);
  auto* table = new Probe(&destroyed);
  table->AddVar("alias", target, Ownership::kBorrowed);
  EXPECT_EQ(table->FindVar("alias"), target);
  // A borrowed entry does not keep its target alive: once the target is retired, FindVar on the
  // alias gives null.
  RetireObject(target);  // no scope: destroyed now, and the alias reads empty
  EXPECT_EQ(destroyed, 3);
  EXPECT_EQ(table->FindVar("alias"), nullptr);
  RetireObject(table);
  EXPECT_EQ(destroyed, 4);
}

TEST(ScriptObjects, AddMethodEnablesEvents) {
  ScriptRun r = RunScript(
      "method h\nend method\nnew int, x\npush \"onclick\"\npush \"h\"\ncall x, addmethod\npush "
      "\"zz\"\npush \"h\"\ncall x, addmethod\n"
      "push \"onfinish\"\npush \"nosuch\"\ncall x, addmethod\n",
      {}, [] {
        // onclick bound to the existing method h is enabled. Binding onfinish to the missing
        // method nosuch leaves it clear, and onstart was never asked for.
        ScriptObject* x = gInterpreter->LookupVar("x");
        if (!x || !x->IsEventEnabled(kEventOnClick) || x->IsEventEnabled(kEventOnFinish) ||
            x->IsEventEnabled(kEventOnStart))
          std::printf("flags wrong");
      });
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(r.Status, 0);
}

TEST(ScriptObjects, DebugStateReports) {
  ScriptRun r = RunScript("new int, x\ncall x, get\ncall x, nothing\npop $a\n",
                          [] { gInterpreter->DebugState = 1; });
  EXPECT_EQ(r.Out, "\ncall: global::init\ncall: x::get");
  // DebugState 2 reports a call that leaves the stack non-empty. The first call follows push 1 and
  // the second follows pop $a, so only the first is reported.
  r = RunScript("push 1\ncall global, nothing\npop $a\ncall global, nothing\n",
                [] { gInterpreter->DebugState = 2; });
  EXPECT_EQ(r.Out, "\nstack!=-1 !! :  global::nothing");
}

TEST(ScriptLoader, MissingFile) {
  ScriptRun r = RunScript("", [] { gInterpreter->LoadFile("/nonexistent/script"); });
  EXPECT_EQ(r.Out, "\nfailed to open asm file!");
  EXPECT_EQ(r.Status, 1);
}

TEST(ScriptReference, GeneratedFromTheTables) {
  ScriptRun r = RunScript("", {}, [] {
    String ref;
    WriteScriptReference(ref);
    std::printf("%d%d%d", ref.Contains("| 46 | \"cmpst\" |"), ref.Contains("| 21 | \"cmpalph\" |"),
                ref.Contains("| 0 | \"get\", \"to_i\" |"));
  });
  EXPECT_EQ(r.Out, "111");
}
