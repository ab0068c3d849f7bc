/*
 * Publishes VectorObject to scripts as a list of ints, reals or texts. Each handler that touches
 * elements goes through OnCurrent, which picks Ints, Reals or Strings by ElemType and runs a
 * generic lambda on it; ElemOf recovers that vector's element type, so PopValue converts the
 * popped script value to it. "type" changes only ElemType and "free" clears all three vectors.
 * Load and VectorReadStrings read vector files, FindVector and CopyFrom fetch another vector by
 * name, and the save pair writes the kind and all three vectors, restoring into temporaries so a
 * bad save changes nothing.
 */
#include "bindings/vector.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "bindings/save_state.h"
#include "core/files.h"
#include "core/log.h"
#include "core/save_format.h"
#include "script/interpreter.h"
#include "script/stack.h"
#include "script/variables.h"

namespace adv {

ScriptClass* VectorObject::Methods = nullptr;

namespace {

std::unique_ptr<ScriptClass> VectorTable;

// Indexed by ElemKind (0 int, 1 real, 2 string): vector_type stores the matching index and
// getvectype reads the word back.
const char* const kTypeWords[] = {"int", "real", "string"};

// Only TypedVector<T> is specialised, so using ElemOf on any other type fails to compile.
template <class V>
struct ElemOf;
template <class T>
struct ElemOf<TypedVector<T>> {
  using type = T;
};

// A script may pass any type; the value is converted to the current element type.
template <class T>
T PopValue() {
  if constexpr (std::is_same_v<T, int>)
    return PopInt();
  else if constexpr (std::is_same_v<T, float>)
    return PopReal();
  else
    return String(PopString());
}

// Does for a value already popped into a register what PopValue does for the stack; BeginAdd needs
// it because it has to look at the value before it chooses to store it.
template <class T>
T RegValue(RegisterVar* reg) {
  if constexpr (std::is_same_v<T, int>)
    return reg->GetInt();
  else if constexpr (std::is_same_v<T, float>)
    return reg->GetReal();
  else
    return String(reg->GetString());
}

// The overload is chosen at compile time from the element type of each lambda instance, so get,
// last, first and pop push an int, a real or a text to match.
void PushValue(int n) {
  PushInt(n);
}
void PushValue(float x) {
  PushReal(x);
}
void PushValue(const String& s) {
  PushString(s);
}

// ---- the methods, in table order ------------------------------------------------------

void vector_get(VectorObject& self) {
  self.OnCurrent([](auto& v) { PushValue(v.At(PopInt())); });
}

void vector_set(VectorObject& self) {
  self.OnCurrent([](auto& v) {
    // The value sits on top of the index and is popped in its own statement, because the two pops
    // written as arguments of one call could run in either order.
    auto value = PopValue<typename ElemOf<std::decay_t<decltype(v)>>::type>();
    v.Set(PopInt(), value);
  });
}

void vector_add(VectorObject& self) {
  self.OnCurrent(
      [](auto& v) { v.PushBack(PopValue<typename ElemOf<std::decay_t<decltype(v)>>::type>()); });
}

void vector_find(VectorObject& self) {
  self.OnCurrent([](auto& v) {
    PushInt(v.IndexOf(PopValue<typename ElemOf<std::decay_t<decltype(v)>>::type>(), 0));
  });
}

void vector_type(VectorObject& self) {
  String word(PopString());
  int kind = -1;
  // The three words differ, so at most one matches; the loop needs no break.
  for (int k = 0; k < 3; ++k)
    if (word.Equals(kTypeWords[k])) kind = k;
  // An unknown word stops the script before ElemType changes.
  if (kind < 0) ScriptFatal("vector unknown type %s", word.CStr() ? word.CStr() : "");
  self.ElemType = kind;
}

void vector_remove(VectorObject& self) {
  self.OnCurrent(
      [](auto& v) { v.Remove(PopValue<typename ElemOf<std::decay_t<decltype(v)>>::type>()); });
}

void vector_size(VectorObject& self) {
  self.OnCurrent([](auto& v) { PushInt(v.Count()); });
}

void vector_removeat(VectorObject& self) {
  self.OnCurrent([](auto& v) { v.RemoveAt(PopInt()); });
}

void vector_sort(VectorObject& self) {
  // The vector sorts ascending for order 1 only; the script asks for any non-zero order.
  self.OnCurrent([](auto& v) { v.Sort(PopInt() != 0 ? 1 : 0); });
}

void vector_load(VectorObject& self) {
  String path(PopString());
  // A missing file gives an empty vector, with no message; fileok tells the script.
  self.FileOk = FileExists(path.CStr());
  self.Load(path.CStr());
}

void vector_save(VectorObject& self) {
  String path(PopString());
  // A failed write is reported by the vector itself and keeps the old file.
  self.OnCurrent([&](auto& v) { self.FileOk = v.WriteFile(path.CStr()); });
}

void vector_contains(VectorObject& self) {
  self.OnCurrent([](auto& v) {
    PushInt(v.Contains(PopValue<typename ElemOf<std::decay_t<decltype(v)>>::type>()) ? 1 : 0);
  });
}

void vector_free(VectorObject& self) {
  // All three are cleared, whatever ElemType is.
  self.Ints.Clear();
  self.Reals.Clear();
  self.Strings.Clear();
}

void vector_beginadd(VectorObject& self) {
  self.BeginAdd();
}

void vector_hash(VectorObject& self) {
  self.OnCurrent([](auto& v) { v.Shuffle(); });
}

void vector_print(VectorObject& self) {
  self.Print();
}

void vector_resize(VectorObject& self) {
  self.OnCurrent([](auto& v) {
    auto value = PopValue<typename ElemOf<std::decay_t<decltype(v)>>::type>();
    // n is popped after the value, so the script pushes n first; n must lie within 0 to kMaxResize
    // (4194304).
    int n = PopInt();
    if (n < 0) ScriptFatal("vector resize negative size %d", n);
    if (n > VectorObject::kMaxResize) ScriptFatal("vector resize size too large %d", n);
    v.Fill(n, value);
  });
}

void vector_swap(VectorObject& self) {
  self.OnCurrent([](auto& v) {
    // j is popped first because it was pushed last: swap 2 5 exchanges elements 2 and 5.
    int j = PopInt();
    int i = PopInt();
    v.Swap(i, j);
  });
}

void vector_last(VectorObject& self) {
  self.OnCurrent([](auto& v) { PushValue(v.Back()); });
}

void vector_findfrom(VectorObject& self) {
  self.OnCurrent([](auto& v) {
    // from is on top, so the script pushes the value and then from.
    int from = PopInt();
    PushInt(v.IndexOf(PopValue<typename ElemOf<std::decay_t<decltype(v)>>::type>(), from));
  });
}

void vector_addbegin(VectorObject& self) {
  self.OnCurrent(
      [](auto& v) { v.PushFront(PopValue<typename ElemOf<std::decay_t<decltype(v)>>::type>()); });
}

void vector_empty(VectorObject& self) {
  self.OnCurrent([](auto& v) { PushInt(v.Count() == 0 ? 1 : 0); });
}

void vector_getvectype(VectorObject& self) {
  // ElemType stays within 0 to 2, because vector_type and RestoreVectorValues are the only places
  // here that set it.
  PushString(kTypeWords[self.ElemType]);
}

void vector_pop(VectorObject& self) {
  self.OnCurrent([](auto& v) {
    // The value is pushed while it is still an element, and only then removed.
    PushValue(v.Back());
    v.RemoveAt(v.Count() - 1);
  });
}

void vector_first(VectorObject& self) {
  self.OnCurrent([](auto& v) { PushValue(v.At(0)); });
}

void vector_copy(VectorObject& self) {
  String name(PopString());
  // A null name is passed on as an empty string.
  self.CopyFrom(name.CStr() ? name.CStr() : "");
}

void vector_unknown(int number) {
  ScriptFatal("vector unknown built in method %d", number);
}

constexpr MethodRow kVectorRows[] = {VECTOR_METHODS(METHOD_ROWS)};
// Scripts store method numbers: every row keeps its place, new ones go at the end.
static_assert(kVectorCopy == 25 && kVectorFileOk == 26);
constexpr MethodSet kVectorMethods = MakeMethodSet(kVectorRows, vector_unknown);
}  // namespace

VectorObject::VectorObject(ScriptClass* cls, const char* name) : ScriptObject(cls) {
  // Calls to built-in methods by number are served from this constant set.
  Builtins = &kVectorMethods;
  SetName(name);
}

void VectorObject::RegisterMethods() {
  VectorTable = BuildMethodTable("vector", kVectorRows);
  Methods = VectorTable.get();
}

void VectorObject::FreeMethods() {
  Methods = nullptr;
  VectorTable.reset();
}

template <class Fn>
void VectorObject::OnCurrent(Fn&& fn) {
  // Any ElemType other than 0 or 1 goes to Strings.
  switch (ElemType) {
    case kElemInt:
      fn(Ints);
      break;
    case kElemReal:
      fn(Reals);
      break;
    default:
      fn(Strings);
      break;
  }
}

void VectorObject::BeginAdd() {
  // Values come back last pushed first, so inserting each at the front leaves the vector
  // starting with them in push order. The accumulator carries each popped value, as it does
  // for other methods that take a value of any type.
  for (;;) {
    RegisterVar* reg = PopToReg(0);
    // The loop ends at the first popped value whose text is "begin", and that value is not stored.
    if (std::strcmp(reg->GetString(), "begin") == 0) return;
    OnCurrent([&](auto& v) {
      v.PushFront(RegValue<typename ElemOf<std::decay_t<decltype(v)>>::type>(reg));
    });
  }
}

void VectorObject::Print() {
  if (ElemType == kElemString) {
    Strings.Print();
    return;
  }
  // Each number is followed by a blank after a leading line feed: the ints 3 and 7 give "\n3 7 ".
  std::string out = "\n";
  char number[64];
  if (ElemType == kElemInt) {
    for (int i = 0; i < Ints.Count(); ++i) {
      std::snprintf(number, sizeof number, "%d ", Ints.At(i));
      out += number;
    }
  } else {
    // "%g" is the default stream form of a floating-point number: six significant digits.
    for (int i = 0; i < Reals.Count(); ++i) {
      std::snprintf(number, sizeof number, "%g ", static_cast<double>(Reals.At(i)));
      out += number;
    }
  }
  EngineMessage("%s", out.c_str());
}

void VectorObject::Load(const char* path) {
  if (ElemType != kElemString) {
    OnCurrent([&](auto& v) { v.ReadFile(path); });
    return;
  }
  size_t length = 0;
  // A missing or unreadable file gives no data, so the vector is left empty.
  std::unique_ptr<char[]> data = ReadWholeFile(path, &length);
  Strings.Clear();
  if (data) VectorReadStrings(Strings, data.get(), length);
}

int VectorReadStrings(TypedVector<String>& out, const char* data, size_t length) {
  out.Clear();
  std::string_view rest(data, length);
  // Yields each line without its line feed, and a final line with no feed is the rest of the data:
  // "2\nab\ncd" gives "2", "ab", "cd".
  auto nextLine = [&rest](std::string_view& line) {
    if (rest.empty()) return false;
    const size_t feed = rest.find('\n');
    line = rest.substr(0, feed);
    rest.remove_prefix(feed == std::string_view::npos ? rest.size() : feed + 1);
    return true;
  };
  std::string_view line;
  if (!nextLine(line)) return 0;
  const int count = TextToInt(line.data(), line.data() + line.size());
  // Never more than the lines that follow, whatever the count says.
  const auto lines = static_cast<size_t>(std::count(rest.begin(), rest.end(), '\n')) + 1;
  out.Reserve(static_cast<int>(std::min(lines, static_cast<size_t>(std::max(count, 0)))));
  for (int i = 0; i < count && nextLine(line); ++i) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = line.substr(0, line.find('\0'));  // the text ends at a zero byte
    String text;
    text.AppendBytes(line.data(), static_cast<int>(line.size()));  // assigned even when empty
    out.PushBack(std::move(text));
  }
  return out.Count();
}

void VectorObject::CopyFrom(const char* name) {
  // FindVector stops the script on failure, so src is never null past this line.
  VectorObject* src = FindVector(name, "vector copy");
  switch (ElemType) {
    case kElemInt:
      // Only the current kind is copied; this vector's other two kinds keep their elements.
      Ints.Assign(src->Ints);
      break;
    case kElemReal:
      Reals.Assign(src->Reals);
      break;
    default:
      Strings.Assign(src->Strings);
      break;
  }
}

VectorObject* FindVector(const char* name, const char* who) {
  ScriptObject* obj = GetVar(name);
  // A missing name or an object of another type gives null here.
  auto* vec = dynamic_cast<VectorObject*>(obj);
  if (!vec) ScriptFatal("%s: %s is not a vector", who, name);
  return vec;
}

void RegisterVectorType() {
  RegisterBuiltinClass<VectorObject>("vector", kKindVector);
}

// ---- saves: the element kind and every element ---------------------------------------------

void SaveVectorValues(ScriptObject& obj, SaveBytesWriter& out) {
  auto& v = static_cast<VectorObject&>(obj);
  out.U8(static_cast<uint8_t>(v.ElemType));
  // All three kinds are written, each as a count and then its elements, whatever ElemType is.
  out.U32(static_cast<uint32_t>(v.Ints.Count()));
  for (int i = 0; i < v.Ints.Count(); ++i) out.I32(v.Ints.At(i));
  out.U32(static_cast<uint32_t>(v.Reals.Count()));
  for (int i = 0; i < v.Reals.Count(); ++i) out.F32(v.Reals.At(i));
  out.U32(static_cast<uint32_t>(v.Strings.Count()));
  for (int i = 0; i < v.Strings.Count(); ++i) out.Str(v.Strings.At(i).CStr());
}

bool RestoreVectorValues(ScriptObject* obj, SaveBytesReader& in) {
  const uint8_t type = in.U8();
  TypedVector<int> ints;
  TypedVector<float> reals;
  TypedVector<String> strings;
  // Each loop ends early once the reader fails, so a short save stops the reading.
  for (uint32_t i = 0, n = in.Count(4); i < n && in.Ok(); ++i) ints.PushBack(in.I32());
  for (uint32_t i = 0, n = in.Count(4); i < n && in.Ok(); ++i) reals.PushBack(in.F32());
  for (uint32_t i = 0, n = in.Count(4); i < n && in.Ok(); ++i)
    strings.PushBack(String(in.Str().c_str()));
  // The kind is checked only after everything is read, and a bad value leaves the vector as it
  // was.
  if (!in.Ok() || type > VectorObject::kElemString) return false;
  // With a null object the save data is only checked, not applied.
  if (auto* v = static_cast<VectorObject*>(obj)) {
    v->ElemType = type;
    v->Ints = std::move(ints);
    v->Reals = std::move(reals);
    v->Strings = std::move(strings);
  }
  return true;
}

}  // namespace adv
