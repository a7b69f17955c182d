// The real player, headless, recording what its mixer played.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/minimal_project.h"
#include "player_process.h"

namespace {

using e2e::PlayerProcess;
using e2e::ReadFile;
using e2e::TempDir;

uint32_t Le32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
  return v;
}

TEST(AudioOutE2E, TheRecordingIsAFinishedWavOfWholeFrames) {
  TempDir dir;
  fixture::WriteMinimalProject(dir.path());
  PlayerProcess p(dir.path(), {"--headless", "--frames", "30", "--audio-out", "out.wav"});
  ASSERT_EQ(p.Wait(), 0) << p.Stderr();
  const std::string wav = ReadFile(dir / "out.wav");
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Le32(wav, 24), 44100u);
  EXPECT_EQ(Le32(wav, 20), 0x00020001u);  // PCM, stereo
  // The header was finished at the end: its sizes match the file.
  EXPECT_EQ(Le32(wav, 4), wav.size() - 8);
  const uint32_t data = Le32(wav, 40);
  EXPECT_EQ(data, wav.size() - 44);
  // Exactly one game frame of 16-bit stereo per frame shown.
  EXPECT_EQ(data, 30u * 735 * 4);
}

// A recording into a folder that is not there, or past the file-size limit
// (ulimit -f: a failed write, never the signal that ends a process).
TEST(AudioOutE2E, ARecordingThatCannotBeWrittenIsReportedAndTheRunGoesOn) {
  const struct {
    const char* file;
    unsigned long long fileSizeMax;  // RLIMIT_FSIZE of the run; 0 for none
    int frames;
  } cases[] = {
      {"no/such/folder/out.wav", 0, 3},
      // 60 frames of 16-bit stereo are 176,400 bytes.
      {"out.wav", 100 * 1024, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    fixture::WriteMinimalProject(dir.path());
    std::vector<e2e::ResourceLimit> limits;
    if (c.fileSizeMax) limits.push_back({RLIMIT_FSIZE, c.fileSizeMax});
    PlayerProcess p(dir.path(), {"--headless", "--frames", std::to_string(c.frames), "--audio-out", c.file}, {},
                    limits);
    // The run plays to its end, and its status tells that an output failed.
    ASSERT_EQ(p.Wait(), 1) << p.Stderr();
    EXPECT_NE(p.Stderr().find("cannot write " + (dir / c.file)), std::string::npos) << p.Stderr();
    EXPECT_EQ(p.Frames(), c.frames);
  }
}

TEST(AudioOutE2E, TheTitleMusicIsRecordedAudibleFromTheStart) {
  const std::string game = std::string(TW_BUILD_DIR) + "/sample-game";
  if (!std::filesystem::exists(game + "/data/System.dat")) GTEST_SKIP() << "the sample game was not built";
  TempDir dir;
  std::filesystem::copy(game, dir.path(), std::filesystem::copy_options::recursive);
  constexpr int kFrames = 120;
  PlayerProcess p(dir.path(), {"--headless", "--frames", std::to_string(kFrames), "--audio-out", "out.wav"});
  ASSERT_EQ(p.Wait(), 0) << p.Stderr();
  const std::string wav = ReadFile(dir / "out.wav");
  ASSERT_GE(wav.size(), 44u);
  ASSERT_EQ(Le32(wav, 40), static_cast<uint32_t>(kFrames) * 735 * 4);  // two seconds of whole frames
  ASSERT_EQ(Le32(wav, 40), wav.size() - 44);
  // The level of each half second: the title's music sounds through the
  // recording, below full scale.
  const size_t samples = (wav.size() - 44) / 2;
  auto sample = [&](size_t k) {
    return static_cast<int16_t>(static_cast<uint8_t>(wav[44 + 2 * k]) | static_cast<uint8_t>(wav[45 + 2 * k]) << 8);
  };
  const size_t part = samples / 4;
  for (size_t q = 0; q < 4; ++q) {
    double sum = 0;
    int peak = 0;
    for (size_t k = q * part; k < (q + 1) * part; ++k) {
      sum += static_cast<double>(sample(k)) * sample(k);
      peak = std::max(peak, std::abs(static_cast<int>(sample(k))));
    }
    const double rms = std::sqrt(sum / static_cast<double>(part));
    EXPECT_GT(rms, 1000.0) << "quarter " << q;
    EXPECT_LT(peak, 32767) << "quarter " << q;
  }
}

}  // namespace
