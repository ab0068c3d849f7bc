// The methods every script object answers, whatever its type, as data; their code is in
// script/common_methods.cpp.
#pragma once

#include "object/method_table.h"

namespace adv {

// Each row gives, in order, the enumerator, the name scripts call, an alias (empty in every row
// here), the C++ handler, and a doc line. In the doc line, text before a colon names the arguments
// the method takes, and "push" says what it leaves on the stack. Row order fixes the enumerator
// values: kCommonGetName is 0 and kCommonHasAddedMet, the fifteenth row, is 14.
#define COMMON_METHODS(X)                                                                       \
  X(kCommonGetName, "getname", "", common_getname, "push the object's name")                    \
  X(kCommonAddMethod, "addmethod", "", common_addmethod,                                        \
    "new name, method name: add a method to this object")                                       \
  X(kCommonGetIdObj, "getidobj", "", common_getidobj, "push the object's creation serial")      \
  X(kCommonAddToGameVars, "addtogamevars", "", common_addtogamevars,                            \
    "name: enter this object in the game's variables")                                          \
  X(kCommonGetBuilderName, "getbuildername", "", common_getbuildername,                         \
    "push the builder's name, or null")                                                         \
  X(kCommonGetFullName, "getfullname", "", common_getfullname,                                  \
    "push the names of the builder chain")                                                      \
  X(kCommonBuildFullName, "buildfullname", "", common_buildfullname,                            \
    "enter this object in the game's variables under its full name")                            \
  X(kCommonSetName, "setname", "", common_setname, "name: rename the object")                   \
  X(kCommonPrintVars, "printvars", "", common_printvars,                                        \
    "write the names of the object's variables")                                                \
  X(kCommonPrintMethods, "printmethods", "", common_printmethods,                               \
    "write the names of the object's methods")                                                  \
  X(kCommonHasVar, "hasvar", "", common_hasvar, "name: push 1 if the object has that variable") \
  X(kCommonGetType, "gettype", "", common_gettype, "push the type or class name")               \
  X(kCommonMethodName, "methodname", "", common_methodname,                                     \
    "push the name of the running script method")                                               \
  X(kCommonHasMet, "hasmet", "", common_hasmet, "name: push 1 if the class defines the method") \
  X(kCommonHasAddedMet, "hasaddedmet", "", common_hasaddedmet,                                  \
    "name: push 1 if the method was added to the object")

// kCommonMethodCount comes after the last row, so it is 15 for the rows above, and it sizes
// kCommonRows. Inserting or moving a row shifts every later value and the array's length, so the
// table, this enum and kCommonRows must change together.
enum CommonMethod { COMMON_METHODS(METHOD_ENUM) kCommonMethodCount };

// One handler per common method, named after it; the rows below name them.
#define COMMON_HANDLER_DECLARATION(constant, name, alias, handler, doc) void handler(ScriptObject&);
// Turns each row into a declaration such as void common_getname(ScriptObject&), using only the
// handler column. Every handler named in the table therefore needs a definition, which the header
// places in script/common_methods.cpp. The helper macro is undefined right after so that its name
// does not leak.
COMMON_METHODS(COMMON_HANDLER_DECLARATION)
#undef COMMON_HANDLER_DECLARATION

extern const MethodRow kCommonRows[kCommonMethodCount];

}  // namespace adv
