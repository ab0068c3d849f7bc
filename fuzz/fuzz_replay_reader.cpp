// libFuzzer target: recorded sessions. Arbitrary bytes are read as a recording; a session that
// reads is written back line by line and read again, which must give the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/session_file.h"

using namespace adv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Session session;
  std::string error;
  if (!ReadSession(reinterpret_cast<const char*>(data), size, session, error)) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  std::string text =
      "advengine-session 1\nengine e\ngame g\nscripts 0000000000000000\nseed 1\n"
      "screen 1 1 0 0\nstart 0\n";
  for (const SessionRecord& r : session.Records) text += FrameLine(r) + "\n";
  Session again;
  if (!ReadSession(text.data(), text.size(), again, error)) std::abort();
  if (again.Records.size() != session.Records.size()) std::abort();
  for (size_t i = 0; i < session.Records.size(); ++i)
    if (FrameLine(again.Records[i]) != FrameLine(session.Records[i])) std::abort();
  return 0;
}
