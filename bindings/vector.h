// The script type "vector" (VectorObject): a growable list of ints, reals or texts. The
// object keeps one typed vector of each kind; the script picks the current one with "type",
// and switching never touches the elements of the others.
#pragma once

#include <cstddef>

#include "core/string.h"
#include "core/typed_vector.h"
#include "object/method_table.h"
#include "object/script_object.h"
#include "script/variables.h"

namespace adv {

// The method table: constant, name, alias, what it does (arguments in push order).
#define VECTOR_METHODS(X)                                                                         \
  X(kVectorGet, "get", "", vector_get, "index: push the element at index")                        \
  X(kVectorSet, "set", "", vector_set, "index, value: the element at index becomes value")        \
  X(kVectorAdd, "add", "", vector_add, "value: append value")                                     \
  X(kVectorFind, "find", "", vector_find, "value: push the first index holding value, or -1")     \
  X(kVectorType, "type", "", vector_type,                                                         \
    "\"int\", \"real\" or \"string\": choose the current element type")                           \
  X(kVectorRemove, "remove", "", vector_remove, "value: remove the first element equal to value") \
  X(kVectorSize, "size", "", vector_size, "push the number of elements")                          \
  X(kVectorRemoveAt, "removeat", "", vector_removeat, "index: remove the element at index")       \
  X(kVectorSort, "sort", "", vector_sort,                                                         \
    "order: sort, ascending when order is not 0, else descending")                                \
  X(kVectorLoad, "load", "", vector_load,                                                         \
    "path: replace the elements by those of the vector file; sets fileok")                        \
  X(kVectorSave, "save", "", vector_save,                                                         \
    "path: write the vector file; fileok tells whether it was written")                           \
  X(kVectorContains, "contains", "", vector_contains,                                             \
    "value: push 1 if an element equals value, else 0")                                           \
  X(kVectorFree, "free", "", vector_free, "clear the int, real and string elements")              \
  X(kVectorBeginAdd, "beginadd", "", vector_beginadd,                                             \
    "\"begin\", values...: insert the values at the front, in push order")                        \
  X(kVectorHash, "hash", "", vector_hash, "shuffle the elements")                                 \
  X(kVectorPrint, "print", "", vector_print, "write the elements")                                \
  X(kVectorResize, "resize", "", vector_resize, "n, value: exactly n copies of value")            \
  X(kVectorSwap, "swap", "", vector_swap, "i, j: exchange two elements")                          \
  X(kVectorLast, "last", "", vector_last, "push the last element")                                \
  X(kVectorFindFrom, "findfrom", "", vector_findfrom,                                             \
    "value, from: push the first index >= from holding value")                                    \
  X(kVectorAddBegin, "addbegin", "", vector_addbegin,                                             \
    "value: insert value before the first element")                                               \
  X(kVectorEmpty, "empty", "", vector_empty, "push 1 if there is no element, else 0")             \
  X(kVectorGetVecType, "getvectype", "", vector_getvectype,                                       \
    "push \"int\", \"real\" or \"string\"")                                                       \
  X(kVectorPop, "pop", "", vector_pop, "push the last element and remove it")                     \
  X(kVectorFirst, "first", "", vector_first, "push the first element")                            \
  X(kVectorCopy, "copy", "", vector_copy,                                                         \
    "name: copy the named vector's elements of the current type")                                 \
  X(kVectorFileOk, "fileok", "", object_fileok,                                                   \
    "push 1 when the last load or save worked (load: the file exists), else 0 (0 before any)")

enum VectorMethod { VECTOR_METHODS(METHOD_ENUM) kVectorMethodCount };

class VectorObject : public ScriptObject {
 public:
  enum ElemKind { kElemInt = 0, kElemReal = 1, kElemString = 2 };
  // "resize" refuses more elements than this.
  static constexpr int kMaxResize = 1 << 22;

  VectorObject(ScriptClass* cls, const char* name);
  explicit VectorObject(const char* name = "") : VectorObject(Methods, name) {}

  static void RegisterMethods();
  static void FreeMethods();
  static ScriptClass* Methods;

  // "load": the vector file into the current vector (texts one per line, see below); a
  // missing file gives an empty vector, with no message.
  void Load(const char* path);

  int ElemType = kElemInt;
  TypedVector<String> Strings;
  TypedVector<int> Ints;
  TypedVector<float> Reals;

  // For the method handlers.
  template <class Fn>
  void OnCurrent(Fn&& fn);
  void BeginAdd();
  void Print();
  void CopyFrom(const char* name);
};

// The vector named `name` in the running code's lookup; a missing name stops with "no such
// var:", an object of another type with "<who>: <name> is not a vector".
VectorObject* FindVector(const char* name, const char* who);

// Reads the text elements of a vector file held in memory: the count on the first line, then
// one element per line, the whole line (blanks included, a final carriage return dropped), so
// that texts with blanks come back as they were saved. A file with fewer lines than its count
// gives the elements it has. Returns the number of elements read.
int VectorReadStrings(TypedVector<String>& out, const char* data, size_t length);

// Enters "vector" among the interpreter's built-in types (done once at start-up).
void RegisterVectorType();

}  // namespace adv
