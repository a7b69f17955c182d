// The real player, headless, recording what its mixer played.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fixtures/minimal_project.h"
#include "player_process.h"

namespace {

using e2e::PlayerProcess;
using e2e::ReadFile;
using e2e::TempDir;

constexpr int kTimeoutMs = 30000;

uint32_t Le32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
  return v;
}

TEST(AudioOutE2E, TheRecordingIsAFinishedWavOfWholeFrames) {
  TempDir dir;
  fixture::WriteMinimalProject(dir.path());
  PlayerProcess p(dir.path(), {"--headless", "--frames", "30", "--audio-out", "out.wav"});
  ASSERT_EQ(p.Wait(kTimeoutMs), 0) << p.Stderr();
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

TEST(AudioOutE2E, ARecordingThatCannotBeWrittenIsReportedAndTheRunGoesOn) {
  TempDir dir;
  fixture::WriteMinimalProject(dir.path());
  PlayerProcess p(dir.path(), {"--headless", "--frames", "3", "--audio-out", "no/such/folder/out.wav"});
  ASSERT_EQ(p.Wait(kTimeoutMs), 0) << p.Stderr();
  EXPECT_NE(p.Stderr().find("cannot write"), std::string::npos) << p.Stderr();
}

}  // namespace
