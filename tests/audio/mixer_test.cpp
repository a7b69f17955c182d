// The mixer: voices over shared data, with copies, restarts, volume, pan,
// frequency and looping, rendered directly.
#include "audio_test_util.h"

#include <cmath>

namespace audio_mixer_test {

using namespace audiotest;

// Renders known samples through the shared mixer and compares the interleaved 16-bit output value
// by value. The helper here makes mono data whose frame i holds 100 * (i + 1), so an output value
// tells which source frame it came from. The tests create a voice, set it up, play it and call
// Render, which moves the playing voices forward, so the order of Render calls decides each
// expected number. The last test goes through the frame pump and the capture instead, and reads
// its samples back from a WAV file.
std::shared_ptr<const host::SoundData> Ramp(int frames, int rate) {
  std::vector<int16_t> s;
  // The cast holds the value up to 327 frames (32700); frame 328 would need 32800, past the
  // int16_t range.
  for (int i = 0; i < frames; ++i) s.push_back(static_cast<int16_t>(100 * (i + 1)));
  Bytes b = Pcm16(s);
  return host::ConvertPcm(b.data(), b.size(), 1, 16, rate);
}

class MixerTest : public AudioTest {};

TEST_F(MixerTest, VoiceAtMixRatePlaysBitExactThenStops) {
  host::Mixer& m = host::GetMixer();
  const int id = m.CreateVoice(Ramp(10, host::kMixRate));
  ASSERT_NE(id, 0);
  EXPECT_TRUE(Peak(Render(16)) == 0) << "a voice is silent until played";
  m.Play(id, false);
  auto out = Render(16);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(out[i * 2], 100 * (i + 1));
    EXPECT_EQ(out[i * 2 + 1], 100 * (i + 1));
  }
  // The data has 10 frames, so the last 6 of the 16 are silent, and reaching the end clears the
  // playing state without a call to Stop.
  for (int i = 10; i < 16; ++i) EXPECT_EQ(out[i * 2], 0);
  EXPECT_FALSE(m.IsPlaying(id));
}

TEST_F(MixerTest, VolumeAndPanFollowMillibels) {
  // 2000 millibels are a factor of ten in amplitude, so the formula alone would give 0.00001 at
  // -10000; the bottom of the range is exactly zero instead.
  EXPECT_EQ(host::GainOfMillibels(-10000), 0.0f);
  EXPECT_EQ(host::GainOfMillibels(0), 1.0f);
  EXPECT_NEAR(host::GainOfMillibels(-2000), 0.1f, 1e-6);
  host::Mixer& m = host::GetMixer();
  std::vector<int16_t> flat(64, 10000);
  Bytes b = Pcm16(flat);
  const int id = m.CreateVoice(host::ConvertPcm(b.data(), b.size(), 1, 16, host::kMixRate));
  struct Case {
    int volume, pan, left, right;
  } cases[] = {{0, 0, 10000, 10000},      {-2000, 0, 1000, 1000}, {-10000, 0, 0, 0},
               {0, 2000, 1000, 10000},    {0, -4000, 10000, 100}, {-20000, 0, 0, 0}};
  // Pan attenuates the opposite side only: 2000 leaves the right at 10000 and takes the left to
  // 10000 * 0.1 = 1000, while -4000 takes the right to 10000 * 0.01 = 100. The last row sets
  // -20000, which the clamp check after the loop relies on.
  for (const Case& c : cases) {
    m.SetVolume(id, c.volume);
    m.SetPan(id, c.pan);
    m.SetPosition(id, 0);
    m.Play(id, false);
    auto out = Render(4);
    EXPECT_EQ(out[0], c.left) << c.volume << " " << c.pan;
    EXPECT_EQ(out[1], c.right) << c.volume << " " << c.pan;
  }
  EXPECT_EQ(m.GetVolume(id), -10000) << "volumes are clamped to -10000..0";
}

TEST_F(MixerTest, DuplicatesShareDataButPlayIndependentlyAndSum) {
  host::Mixer& m = host::GetMixer();
  const int a = m.CreateVoice(Ramp(8, host::kMixRate));
  m.SetVolume(a, -2000);
  const int b = m.DuplicateVoice(a);
  ASSERT_NE(b, 0);
  EXPECT_EQ(m.GetVolume(b), -2000) << "a duplicate keeps the volume";
  // The duplicate has its own volume from here on: raising b must leave a at gain 0.1, or the sum
  // below would not be 150.
  m.SetVolume(b, 0);
  m.Play(a, false);
  Render(4);
  m.Play(b, false);
  auto out = Render(2);
  // a is at frame 4 (500 * 0.1 = 50), b at frame 0 (100).
  EXPECT_EQ(out[0], 50 + 100);
  EXPECT_EQ(m.GetPosition(a), 6);
  // Restart: stop, rewind, play again.
  m.Stop(a);
  m.SetPosition(a, 0);
  m.Play(a, false);
  out = Render(1);
  // The rewound a gives frame 0 at gain 0.1, which is 10; b has already played 2 frames and gives
  // frame 2, which is 300.
  EXPECT_EQ(out[0], 10 + 300);
  m.ReleaseVoice(a);
  m.ReleaseVoice(b);
  EXPECT_EQ(m.VoiceCount(), 0);
  EXPECT_FALSE(m.Play(a, false)) << "a released voice is gone";
}

TEST_F(MixerTest, LoopingWrapsAndFullScaleClamps) {
  host::Mixer& m = host::GetMixer();
  const int id = m.CreateVoice(Ramp(3, host::kMixRate));
  m.Play(id, true);
  auto out = Render(7);
  const int expect[] = {100, 200, 300, 100, 200, 300, 100};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(out[i * 2], expect[i]);
  EXPECT_TRUE(m.IsPlaying(id));
  std::vector<int16_t> loud(8, 30000);
  Bytes b = Pcm16(loud);
  const int x = m.CreateVoice(host::ConvertPcm(b.data(), b.size(), 1, 16, host::kMixRate));
  const int y = m.DuplicateVoice(x);
  m.Stop(id);
  m.Play(x, false);
  m.Play(y, false);
  // The two voices sum to 60000, which saturates at 32767; plain 16-bit wrapping would give -5536.
  EXPECT_EQ(Render(1)[0], 32767);
}

TEST_F(MixerTest, FormatsAreConvertedAtLoadAndFrequencyRescales) {
  // 8-bit unsigned stereo at half the mixer's rate: twice the frames, centred.
  Bytes b = {0x80 + 64, 0x80 - 32, 0x80 + 64, 0x80 - 32};
  auto d = host::ConvertPcm(b.data(), b.size(), 2, 8, host::kMixRate / 2);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Frames(), 4);
  EXPECT_EQ(d->samples[0], 64 * 256);
  EXPECT_EQ(d->samples[1], -32 * 256);
  // Three channels and, on the next line, 24-bit samples are refused with a null result.
  EXPECT_FALSE(host::ConvertPcm(b.data(), b.size(), 3, 8, 22050));
  EXPECT_FALSE(host::ConvertPcm(b.data(), b.size(), 1, 24, 22050));

  // Doubling the frequency plays the data in half the time.
  host::Mixer& m = host::GetMixer();
  const int id = m.CreateVoice(Ramp(8, host::kMixRate));
  m.SetFrequency(id, host::kMixRate * 2);
  m.Play(id, false);
  auto out = Render(6);
  // Each output frame steps 2 source frames, so outputs 0 to 3 read frames 0, 2, 4 and 6 (100,
  // 300, 500, 700), and output frame 4, at index 8, is past the end.
  EXPECT_EQ(out[0], 100);
  EXPECT_EQ(out[2], 300);
  EXPECT_EQ(out[6], 700);
  EXPECT_EQ(out[8], 0);
}

TEST_F(MixerTest, PumpRecordsWhatWasPlayedIntoAWavFile) {
  ScratchDir dir;
  ASSERT_TRUE(host::AudioStart());
  ASSERT_TRUE(host::AudioCaptureBegin(dir.Path() + "/out.wav"));
  const int id = host::GetMixer().CreateVoice(Ramp(4, host::kMixRate));
  host::GetMixer().Play(id, false);
  host::AudioPumpFrame();
  host::AudioPumpFrame();
  host::AudioCaptureEnd();
  host::AudioStop();
  std::ifstream f(dir.Path() + "/out.wav", std::ios::binary);
  Bytes bytes((std::istreambuf_iterator<char>(f)), {});
  host::WavPcm pcm;
  ASSERT_EQ(host::ParseWav(bytes.data(), bytes.size(), pcm), host::WavError::kNone);
  EXPECT_EQ(pcm.rate, host::kMixRate);
  EXPECT_EQ(pcm.channels, 2);
  // Two pumps of kMixRate / 60 frames each, at 4 bytes a frame: two channels of two bytes.
  EXPECT_EQ(pcm.data.size(), static_cast<size_t>(2 * (host::kMixRate / 60) * 4));
  EXPECT_EQ(pcm.data[0] | (pcm.data[1] << 8), 100);
  // Byte 12 is 3 frames * 4 bytes, the low byte of the left sample of the fourth frame.
  EXPECT_EQ(pcm.data[12] | (pcm.data[13] << 8), 400);
}

}  // namespace audio_mixer_test
