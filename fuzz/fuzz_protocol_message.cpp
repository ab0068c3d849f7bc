// The message reader of the debug adapter and the language server: any bytes from a client
// become messages or refusals, never a crash or an endless read.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "devtools/protocol_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  adv::ProtocolReader reader(in);
  adv::Json message;
  std::string error;
  for (int i = 0; i < 64; ++i)
    if (reader.Next(message, error) == adv::ProtocolRead::kEnd) break;
  return 0;
}
