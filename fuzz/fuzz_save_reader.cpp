// libFuzzer target: save files. The first byte picks what the rest is:
//   0: a whole save file. One that reads is written again and must read back the same.
//   1: chunks without their frame and CRCs (name and payload, length-prefixed), checked by the
//      loader's check pass as if they came from a sound file, so the payload parsers of every
//      type are reached without forging CRCs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bindings/save_state.h"
#include "core/save_format.h"

using namespace adv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  const size_t length = size - 1;
  SaveData save;
  SaveFault fault;
  if (data[0] == 0) {
    if (!DecodeSave(bytes, length, save, fault)) {
      if (fault.Chunk.empty() || fault.Fault.empty()) std::abort();  // a refusal names both
      return 0;
    }
    const std::string again = EncodeSave(save);
    SaveData second;
    if (!DecodeSave(again.data(), again.size(), second, fault)) std::abort();
    if (second.Chunks.size() != save.Chunks.size() || EncodeSave(second) != again) std::abort();
    CheckGameState(save, fault);
    return 0;
  }
  SaveBytesReader in(bytes, length);
  while (in.Ok() && !in.AtEnd()) {
    SaveChunk chunk;
    chunk.Name = in.Str();
    chunk.Data = in.Str();
    if (in.Ok()) save.Chunks.push_back(std::move(chunk));
  }
  if (!CheckGameState(save, fault) && fault.Chunk.empty()) std::abort();
  return 0;
}
