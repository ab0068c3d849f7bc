// libFuzzer target: the TypedVector text-file reader for texts, floats and ints.
// Reads arbitrary bytes as each element type, then writes the vector back and checks the
// round trips that the format guarantees.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/typed_vector.h"

using namespace adv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);

  TypedVector<int> ints;
  int n = ints.ReadText(text, size);
  if (n != ints.Count() || n < 0) __builtin_trap();
  std::string written;
  ints.FormatText(written);
  TypedVector<int> intsBack;
  intsBack.ReadText(written.data(), written.size());
  if (intsBack.Count() != ints.Count()) __builtin_trap();
  for (int i = 0; i < ints.Count(); ++i)
    if (intsBack.At(i) != ints.At(i)) __builtin_trap();

  TypedVector<float> floats;
  floats.ReadText(text, size);
  written.clear();
  floats.FormatText(written);
  TypedVector<float> floatsBack;
  if (floatsBack.ReadText(written.data(), written.size()) != floats.Count()) __builtin_trap();
  floats.Sort(1);
  floats.Sort(0);

  TypedVector<String> words;
  words.ReadText(text, size);
  bool allNonEmpty = true;
  for (int i = 0; i < words.Count(); ++i) allNonEmpty = allNonEmpty && words.At(i).Length() > 0;
  written.clear();
  words.FormatText(written);
  TypedVector<String> wordsBack;
  wordsBack.ReadText(written.data(), written.size());
  // Words hold no white space, so each one comes back as itself (an empty one, cut at a zero
  // byte, is an empty line that reads as nothing).
  if (allNonEmpty) {
    if (wordsBack.Count() != words.Count()) __builtin_trap();
    for (int i = 0; i < words.Count(); ++i)
      if (!wordsBack.At(i).Equals(words.At(i))) __builtin_trap();
  }
  words.Sort(1);
  if (words.Count() > 0) {
    words.Remove(words.At(0));
    words.AppendAll(words);
  }
  return 0;
}
