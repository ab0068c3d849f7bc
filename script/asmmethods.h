// Method tables are data. Every built-in script class lists its methods once, as an X-macro
// of rows X(Constant, "name", "alias", "what it does"); the row's position is its number.
// From that one list come:
//   - the named constants its CallBuiltin switches over (ASM_METHOD_ENUM),
//   - the rows RegisterMethods enters into the class's asmClass (ASM_METHOD_ROWS +
//     asmBuildMethodTable),
//   - the script reference (asmWriteMethodReference), so names, numbers and docs cannot drift.
//
// Example for a class "foo" (each macro line ends with a backslash):
//   #define FOO_METHODS(X)
//     X(kFooGet, "get", "", "push the value")
//     X(kFooSet, "set", "", "value = popped int")
//   enum asmFooMethod { FOO_METHODS(ASM_METHOD_ENUM) kFooMethodCount };
//   static const asmMethodRow kFooRows[] = { FOO_METHODS(ASM_METHOD_ROWS) };
//   FooMethods = asmBuildMethodTable("foo", kFooRows);   // in RegisterMethods()
#pragma once

#include <cstddef>
#include <memory>

#include "foundation/ddstring.h"
#include "script/asmclassobj.h"

struct asmMethodRow {
  const char* Name;
  const char* Alias;  // a second name for the same number, or ""
  const char* Doc;
};

#define ASM_METHOD_ENUM(constant, name, alias, doc) constant,
#define ASM_METHOD_ROWS(constant, name, alias, doc) {name, alias, doc},

// Builds a method table named `typeWord` whose entries are numbered by row, and records the
// rows for the generated reference.
std::unique_ptr<asmClass> asmBuildMethodTable(const char* typeWord, const asmMethodRow* rows,
                                              int count);
template <size_t N>
std::unique_ptr<asmClass> asmBuildMethodTable(const char* typeWord, const asmMethodRow (&rows)[N]) {
  return asmBuildMethodTable(typeWord, rows, static_cast<int>(N));
}

// Writes the reference of every table built so far, in Markdown, one section per type.
void asmWriteMethodReference(ddString& out);
