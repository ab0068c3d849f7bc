// Method tables are data. Every built-in script class lists its methods once, as an X-macro
// of rows X(Constant, "name", "alias", "what it does"); the row's position is its number.
// From that one list come:
//   - the named constants its CallBuiltin switches over (METHOD_ENUM),
//   - the rows RegisterMethods enters into the class's ScriptClass (METHOD_ROWS +
//     BuildMethodTable),
//   - the script reference (WriteMethodReference), so names, numbers and docs cannot drift.
//
// Example for a class "foo" (each macro line ends with a backslash):
//   #define FOO_METHODS(X)
//     X(kFooGet, "get", "", "push the value")
//     X(kFooSet, "set", "", "value = popped int")
//   enum FooMethod { FOO_METHODS(METHOD_ENUM) kFooMethodCount };
//   static const MethodRow kFooRows[] = { FOO_METHODS(METHOD_ROWS) };
//   FooMethods = BuildMethodTable("foo", kFooRows);   // in RegisterMethods()
#pragma once

#include <cstddef>
#include <memory>

#include "core/string.h"
#include "object/script_object.h"

namespace adv {

struct MethodRow {
  const char* Name;
  const char* Alias;  // a second name for the same number, or ""
  const char* Doc;
};

#define METHOD_ENUM(constant, name, alias, doc) constant,
#define METHOD_ROWS(constant, name, alias, doc) {name, alias, doc},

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

}  // namespace adv
