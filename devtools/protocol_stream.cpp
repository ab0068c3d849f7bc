/*
 * Reads and writes framed protocol messages. The reader collects header lines up to a blank line,
 * takes the body size from a Content-Length header, then reads that many bytes and parses them as
 * a JSON object. Every refusal fills `error` and returns kMalformed, while a stream that ends
 * before any header gives kEnd. The writer serializes first, then writes the header, body and
 * flush under its mutex, so concurrent senders cannot interleave.
 */
#include "devtools/protocol_stream.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace adv {

namespace {

// One header line without its "\r\n" (a bare "\n" is accepted too); false at the end.
bool ReadHeaderLine(std::istream& in, std::string& line) {
  line.clear();
  int c;
  while ((c = in.get()) != EOF) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    // Once 4097 characters are kept, the rest up to the newline is read and dropped, so the line
    // end is still found.
    if (line.size() > 4096) continue;  // an endless header line is cut, not kept
    line.push_back(static_cast<char>(c));
  }
  // A final line without "\n" still counts when it is not empty.
  return !line.empty();
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i)
    if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) !=
                                std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

}  // namespace

ProtocolRead ProtocolReader::Next(Json& message, std::string& error) {
  std::string line;
  long long length = -1;
  bool sawHeader = false;
  for (;;) {
    if (!ReadHeaderLine(In, line)) {
      if (!sawHeader) return ProtocolRead::kEnd;
      error = "the stream ended inside a message header";
      return ProtocolRead::kMalformed;
    }
    if (line.empty()) {
      if (!sawHeader) continue;  // blank lines between messages
      break;
    }
    sawHeader = true;
    // When several Content-Length lines appear, the last one wins.
    if (StartsWithNoCase(line, "content-length:")) {
      // 15 is the length of "content-length:".
      const char* digits = line.c_str() + 15;
      while (*digits == ' ' || *digits == '\t') ++digits;
      char* end = nullptr;
      length =
          std::isdigit(static_cast<unsigned char>(*digits)) ? std::strtoll(digits, &end, 10) : -1;
      // Characters after the digits other than a space reject the value, so "12abc" gives -1 and
      // "12 " gives 12.
      if (length >= 0 && *end != '\0' && *end != ' ') length = -1;
    }
  }
  if (length < 0) {
    error = "a message without a valid Content-Length header";
    return ProtocolRead::kMalformed;
  }
  if (static_cast<unsigned long long>(length) > kMaxProtocolMessage) {
    // Skip the body so that the next message can still be read.
    In.ignore(length);
    error = "a message of " + std::to_string(length) + " bytes is larger than the limit";
    return ProtocolRead::kMalformed;
  }
  std::string body(static_cast<size_t>(length), '\0');
  In.read(body.data(), length);
  if (In.gcount() != length) {
    error = "the stream ended inside a message body";
    return ProtocolRead::kMalformed;
  }
  // With exceptions off, bad JSON yields a discarded value instead of a throw.
  message = Json::parse(body, nullptr, false);
  if (message.is_discarded()) {
    error = "a message body that is not JSON";
    return ProtocolRead::kMalformed;
  }
  if (!message.is_object()) {
    error = "a message body that is not a JSON object";
    return ProtocolRead::kMalformed;
  }
  return ProtocolRead::kMessage;
}

void ProtocolWriter::Send(const Json& message) {
  // Invalid UTF-8 in a script's strings is replaced, never thrown about.
  const std::string body = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  // Locked only after dumping, so serialization never holds the mutex.
  std::lock_guard<std::mutex> hold(Lock);
  std::fprintf(Out, "Content-Length: %zu\r\n\r\n", body.size());
  std::fwrite(body.data(), 1, body.size(), Out);
  std::fflush(Out);
}

}  // namespace adv
