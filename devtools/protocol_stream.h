// Messages of the debug adapter and language server protocols: a header block
// ("Content-Length: N", other headers ignored), an empty line, then N bytes of JSON. Both
// speak over standard input and output; the reader refuses what it cannot frame and says why,
// so that a client's fault becomes a protocol error answer, not a crash.
#pragma once

#include <cstdio>
#include <istream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

namespace adv {

using Json = nlohmann::json;

// The largest message body accepted (a whole script sent by an editor stays far below).
constexpr size_t kMaxProtocolMessage = 64u << 20;

enum class ProtocolRead {
  kMessage,    // `message` holds a JSON object
  kEnd,        // the stream ended between messages
  kMalformed,  // `error` says what was wrong; the stream stays usable when it could resync
};

class ProtocolReader {
 public:
  explicit ProtocolReader(std::istream& in) : In(in) {}
  ProtocolRead Next(Json& message, std::string& error);

 private:
  std::istream& In;
};

// Writes whole messages; several threads may write at once.
class ProtocolWriter {
 public:
  explicit ProtocolWriter(FILE* out) : Out(out) {}
  void Send(const Json& message);

 private:
  FILE* Out;
  std::mutex Lock;
};

}  // namespace adv
