// Method tables are data. Every built-in script class lists its methods once, as an X-macro
// of rows X(Constant, "name", "alias", handler, "what it does"); the row's position is its
// number. From that one list come:
//   - the named constants (METHOD_ENUM),
//   - the rows (METHOD_ROWS): the dispatch calls row `number`'s handler, RegisterMethods
//     enters the names into the class's ScriptClass (BuildMethodTable),
//   - the script reference (WriteMethodReference), so names, numbers, code and docs cannot
//     drift.
// A handler is one small function per script method, named after it (`img_load` answers
// "load" on "img"), taking the object by its own type.
//
// Example for a class "foo" (each macro line ends with a backslash):
//   #define FOO_METHODS(X)
//     X(kFooGet, "get", "", foo_get, "push the value")
//     X(kFooSet, "set", "", foo_set, "value = popped int")
//   enum FooMethod { FOO_METHODS(METHOD_ENUM) kFooMethodCount };
//   void foo_get(FooObject& self) { PushInt(self.Value); }   (in foo.cpp)
//   ...
//   constexpr MethodRow kFooRows[] = {FOO_METHODS(METHOD_ROWS)};
//   constexpr MethodSet kFooMethods = MakeMethodSet(kFooRows, foo_unknown);
//   FooObject::FooObject(...) { Builtins = &kFooMethods; }
//   FooMethods = BuildMethodTable("foo", kFooRows);   // in RegisterMethods()
// An unused number has the row X(kFooUnused3, "", "", nullptr, "unused"): it registers no name
// and answers as an unknown number.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/string.h"
#include "object/script_object.h"

namespace adv {

// The code of one built-in method: arguments from the value stack, results onto it.
using MethodHandler = void (*)(ScriptObject& self);
// What a type does with a number its table does not answer (its own message; some types end
// the program).
using UnknownMethodHandler = void (*)(int number);

struct MethodRow {
  const char* Name;
  const char* Alias;  // a second name for the same number, or ""
  const char* Doc;
  MethodHandler Handler;  // null for an unused number
};

// A handler written for its own type (`void img_load(ImgObject& self)`) called through the
// table's common signature. The object is always of that type: the table belongs to it.
template <class F>
struct HandlerSelf;
template <class T>
struct HandlerSelf<void (*)(T&)> {
  using Type = T;
};
template <auto F>
void CallTypedHandler(ScriptObject& self) {
  F(static_cast<typename HandlerSelf<decltype(F)>::Type&>(self));
}
template <auto F>
constexpr MethodHandler HandlerOf() {
  if constexpr (std::is_same_v<decltype(F), std::nullptr_t>)
    return nullptr;
  else
    return &CallTypedHandler<F>;
}

#define METHOD_ENUM(constant, ...) constant,
#define METHOD_ROWS(constant, name, alias, handler, doc) {name, alias, doc, HandlerOf<handler>()},

// The dispatch side of a table: row `number`'s handler, or the type's answer to an unknown
// number. ScriptObject::CallBuiltin calls it.
struct MethodSet {
  const MethodRow* Rows;
  int Count;
  UnknownMethodHandler Unknown;

  void Call(ScriptObject& self, int number) const {
    if (static_cast<unsigned>(number) < static_cast<unsigned>(Count)) {
      if (MethodHandler handler = Rows[number].Handler) {
        handler(self);
        return;
      }
    }
    Unknown(number);
  }
};
template <size_t N>
constexpr MethodSet MakeMethodSet(const MethodRow (&rows)[N], UnknownMethodHandler unknown) {
  return MethodSet{rows, static_cast<int>(N), unknown};
}

// Builds a method table named `typeWord` whose entries are numbered by row, and records the
// rows for the generated reference. `notes` (Markdown, may be null) follow the type's table in
// the reference, for an example of use.
std::unique_ptr<ScriptClass> BuildMethodTable(const char* typeWord, const MethodRow* rows,
                                              int count, const char* notes = nullptr);
template <size_t N>
std::unique_ptr<ScriptClass> BuildMethodTable(const char* typeWord, const MethodRow (&rows)[N],
                                              const char* notes = nullptr) {
  return BuildMethodTable(typeWord, rows, static_cast<int>(N), notes);
}

// Writes the reference of every table built so far, in Markdown, one section per type.
void WriteMethodReference(String& out);

// Every table built so far, by type word in alphabetical order (tools that show the methods).
struct MethodTableRows {
  const char* Word;
  const MethodRow* Rows;
  int Count;
};
std::vector<MethodTableRows> BuiltMethodTables();

}  // namespace adv
