// The debug adapter's request handling: any messages a client sends, in any order and with any
// arguments, get answers (error answers for what makes no sense), never a crash. No game runs,
// so requests about a stopped game are refused; the framing is fuzz_protocol_message's.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "devtools/dap_adapter.h"
#include "devtools/protocol_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One adapter for the whole run: what a message leaves behind (breakpoints, a pending pause
  // or end) is state the next messages meet.
  static adv::DebugAdapter* adapter = new adv::DebugAdapter(-1, std::fopen("/dev/null", "w"));
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  adv::ProtocolReader reader(in);
  adv::Json message;
  std::string error;
  for (int i = 0; i < 64; ++i) {
    const adv::ProtocolRead read = reader.Next(message, error);
    if (read == adv::ProtocolRead::kEnd) break;
    if (read == adv::ProtocolRead::kMessage) adapter->Receive(message);
  }
  return 0;
}
