// The RIFF/WAVE and AIFF structure check that stands in front of SDL_mixer.
#include "platform/sound_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/media_fixture.h"
#include "support/temp_dir.h"

using namespace adv;
using namespace testmedia;

namespace {

// A named sound file and the exact reason the check must give, or null when the file must be
// accepted.
struct Case {
  const char* Name;
  std::string Data;
  const char* Why;  // null: accepted
};

std::vector<Case> WavCases() {
  const std::string good = GoodWav();
  const std::string data = RiffChunk("data", Samples16(100));
  // Starts from the default format (PCM, mono, 22050 Hz, 16 bits, 16-byte fmt chunk) and applies
  // one change to it.
  auto fmt = [](auto change) {
    WavFormat f;
    change(f);
    return FmtChunk(f);
  };
  std::string longData = WavOf(FmtChunk({}) + data);
  // 12 bytes of RIFF header and 24 of fmt chunk (8 of header, 16 of body) come first; the next 4
  // are the data id, so this overwrites the data chunk's length field.
  SetLe32(longData, 12 + 24 + 4, 0x7FFFFFF0u);
  std::string hugeList = good;
  // The LIST chunk's id sits at 12, so its length is at 16. Even a length above 2^31 is reported
  // as running past the end.
  SetLe32(hugeList, 16, 0xFFFFFFF0u);
  // A 3-byte LIST followed by its pad byte. Read without skipping that pad, the next header
  // becomes "\0fmt" with a length of 0x1020 = 4128 bytes, more than the 224 bytes left.
  std::string odd = WavOf(RiffChunk("LIST", "abc") + std::string(1, '\0') + FmtChunk({}) + data);
  return {
      {"good", good, nullptr},
      {"fmt after a fact chunk", WavOf(RiffChunk("fact", "abcd") + FmtChunk({}) + data), nullptr},
      {"fmt after an unknown chunk", WavOf(RiffChunk("junk", "ab") + FmtChunk({}) + data),
       "fmt is not the first chunk"},
      // SDL_mixer's stream loader freed that first chunk twice.
      {"data before fmt", WavOf(RiffChunk("data", "INFO") + FmtChunk({}) + data),
       "fmt is not the first chunk"},
      {"whatever follows data is not visited", WavOf(FmtChunk({}) + data + "zz"), nullptr},
      {"8-bit stereo at 44100",
       WavOf(fmt([](WavFormat& f) {
               // Values that must still be accepted: 8 bits, 2 channels, 44100 Hz.
               f.Bits = 8;
               f.Channels = 2;
               f.Rate = 44100;
             }) +
             data),
       nullptr},
      {"cut inside the header", good.substr(0, 10), "truncated RIFF header"},
      {"cut inside the samples", good.substr(0, good.size() - 7),
       "chunk runs past the end of the file"},
      {"cut before data", WavOf(FmtChunk({})), "no data chunk"},
      {"cut inside a chunk header", WavOf(FmtChunk({}) + "da"), "no data chunk"},
      {"data length far past the end", longData, "chunk runs past the end of the file"},
      {"LIST length past 2^31", hugeList, "chunk runs past the end of the file"},
      {"no fmt", WavOf(RiffChunk("LIST", "ab")), "no fmt chunk"},
      // The libraries do not skip pad bytes, so an odd chunk puts them out of step.
      {"pad byte after an odd chunk", odd, "chunk runs past the end of the file"},
      {"fmt too short", WavOf(fmt([](WavFormat& f) { f.Length = 14; }) + data),
       "fmt chunk too short"},
      {"ADPCM", WavOf(fmt([](WavFormat& f) { f.Tag = 2; }) + data), "not PCM data"},
      {"no channels", WavOf(fmt([](WavFormat& f) { f.Channels = 0; }) + data),
       "channel count out of range"},
      {"nine channels", WavOf(fmt([](WavFormat& f) { f.Channels = 9; }) + data),
       "channel count out of range"},
      {"24-bit", WavOf(fmt([](WavFormat& f) { f.Bits = 24; }) + data),
       "sample size is not 8 or 16 bits"},
      {"rate 0", WavOf(fmt([](WavFormat& f) { f.Rate = 0; }) + data), "sample rate out of range"},
      {"rate 999", WavOf(fmt([](WavFormat& f) { f.Rate = 999; }) + data),
       "sample rate out of range"},
      {"rate 192001", WavOf(fmt([](WavFormat& f) { f.Rate = 192001; }) + data),
       "sample rate out of range"},
      {"RIFF of another kind", std::string("RIFF\4\0\0\0AVI ", 12), "not a RIFF/WAVE file"},
      {"WAVE magic first", "WAVEWAVE" + FmtChunk({}) + data, "not a RIFF/WAVE file"},
      // SDL's reader would walk from the second "WAVE", into a chunk of a huge length.
      {"RIFF size reading WAVE", "RIFFWAVEWAVELIST" + std::string(4, '\0') + FmtChunk({}) + data,
       "bad RIFF size"},
  };
}

// Cases are built from a 100-frame mono 16-bit COMM and SSND pair.
std::vector<Case> AiffCases() {
  const std::string good = GoodAiff(1000);
  const std::string comm = AiffChunk("COMM", Comm(1, 100, 16));
  const std::string ssnd = AiffChunk("SSND", Ssnd(100));
  std::string longSsnd = AiffOf(comm + ssnd);
  // The 12-byte FORM header and the 8 + 18 bytes of COMM come first; after the 4-byte SSND id lies
  // its length field.
  SetBe32(longSsnd, 12 + 8 + 18 + 4, 0x7FFFFFF0u);
  const std::string rate1 = std::string("\x3F\xFF\x80\0\0\0\0\0\0\0", 10);
  const std::string rateHuge = std::string("\x41\x00\x80\0\0\0\0\0\0\0", 10);
  return {
      {"good", good, nullptr},
      // SDL_mixer's stream reader does not skip the pad byte its sample reader skips.
      {"odd chunk with its pad byte", AiffOf(AiffChunk("NAME", "odd") + comm + ssnd),
       "odd chunk length"},
      {"cut inside the samples", good.substr(0, good.size() - 3),
       "chunk runs past the end of the file"},
      {"SSND length far past the end", longSsnd, "chunk runs past the end of the file"},
      {"no SSND", AiffOf(comm), "no SSND chunk"},
      {"no COMM", AiffOf(ssnd), "no COMM chunk"},
      {"empty chunk", AiffOf(AiffChunk("NAME", "") + comm + ssnd), "empty chunk"},
      {"COMM too short", AiffOf(AiffChunk("COMM", Comm(1, 100, 16).substr(0, 12)) + ssnd),
       "COMM chunk too short"},
      {"no channels", AiffOf(AiffChunk("COMM", Comm(0, 100, 16)) + ssnd),
       "channel count out of range"},
      {"rate below one", AiffOf(AiffChunk("COMM", Comm(1, 100, 16, rate1)) + ssnd),
       "sample rate out of range"},
      {"rate far too high", AiffOf(AiffChunk("COMM", Comm(1, 100, 16, rateHuge)) + ssnd),
       "sample rate out of range"},
      {"more frames than samples", AiffOf(AiffChunk("COMM", Comm(1, 101, 16)) + ssnd),
       "samples run past the SSND chunk"},
      {"8SVX",
       std::string("FORM\4\0\0\0"
                   "8SVX",
                   12),
       "not an AIFF file"},
  };
}

// Every WAV case is checked in memory, with the same accepted-or-refused pattern as the PNG test.
TEST(SoundCheck, WalksWavChunksAsTheLibrariesDo) {
  for (const Case& c : WavCases()) {
    const char* why =
        CheckSoundData(reinterpret_cast<const uint8_t*>(c.Data.data()), c.Data.size());
    if (!c.Why)
      EXPECT_EQ(why, nullptr) << c.Name << ": " << why;
    else
      EXPECT_STREQ(why, c.Why) << c.Name;
  }
}

// The same pattern for AIFF. For "more frames than samples", 101 mono 16-bit frames need 202
// bytes, but the SSND chunk holds 200 after its 8-byte header.
TEST(SoundCheck, WalksAiffChunksAsTheLibrariesDo) {
  for (const Case& c : AiffCases()) {
    const char* why =
        CheckSoundData(reinterpret_cast<const uint8_t*>(c.Data.data()), c.Data.size());
    if (!c.Why)
      EXPECT_EQ(why, nullptr) << c.Name << ": " << why;
    else
      EXPECT_STREQ(why, c.Why) << c.Name;
  }
}

// One path is rewritten for each case, so the file check must give exactly the reason the memory
// check gives.
TEST(SoundCheck, FilesAreCheckedLikeMemory) {
  TempDir dir;
  const std::string path = dir.File("s.wav");
  std::vector<Case> cases = WavCases();
  for (const Case& c : AiffCases()) cases.push_back(c);
  for (const Case& c : cases) {
    WriteFile(path, c.Data);
    const char* why = CheckSoundFile(path.c_str());
    if (!c.Why)
      EXPECT_EQ(why, nullptr) << c.Name << ": " << why;
    else
      EXPECT_STREQ(why, c.Why) << c.Name;
  }
  // A file that cannot be opened has its own reason.
  EXPECT_STREQ(CheckSoundFile(dir.File("none.wav").c_str()), "cannot open the file");
  // Other formats are the libraries' own business.
  WriteFile(path, "OggS and more");
  // Data that is neither WAV nor AIFF is accepted and left to the libraries.
  EXPECT_EQ(CheckSoundFile(path.c_str()), nullptr);
}

}  // namespace
