// The methods every script object answers, whatever its type, as data; their code is in
// script/common_methods.cpp.
#pragma once

#include "object/method_table.h"

namespace adv {

#define COMMON_METHODS(X)                                                                         \
  X(kCommonGetName, "getname", "", "push the object's name")                                      \
  X(kCommonAddMethod, "addmethod", "", "new name, method name: add a method to this object")      \
  X(kCommonGetIdObj, "getidobj", "", "push the object's creation serial")                         \
  X(kCommonAddToGameVars, "addtogamevars", "", "name: enter this object in the game's variables") \
  X(kCommonGetBuilderName, "getbuildername", "", "push the builder's name, or null")              \
  X(kCommonGetFullName, "getfullname", "", "push the names of the builder chain")                 \
  X(kCommonBuildFullName, "buildfullname", "",                                                    \
    "enter this object in the game's variables under its full name")                              \
  X(kCommonSetName, "setname", "", "name: rename the object")                                     \
  X(kCommonPrintVars, "printvars", "", "write the names of the object's variables")               \
  X(kCommonPrintMethods, "printmethods", "", "write the names of the object's methods")           \
  X(kCommonHasVar, "hasvar", "", "name: push 1 if the object has that variable")                  \
  X(kCommonGetType, "gettype", "", "push the type or class name")                                 \
  X(kCommonMethodName, "methodname", "", "push the name of the running script method")            \
  X(kCommonHasMet, "hasmet", "", "name: push 1 if the class defines the method")                  \
  X(kCommonHasAddedMet, "hasaddedmet", "", "name: push 1 if the method was added to the object")

enum CommonMethod { COMMON_METHODS(METHOD_ENUM) kCommonMethodCount };

}  // namespace adv
