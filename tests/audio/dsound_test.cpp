// The sound table: WAV loading with the system's messages, copies played in
// turn, volumes, and the silent run without an output.
#include "audio/dsound.h"

#include <thread>

#include "audio_test_util.h"
#include "fixtures/proc_self.h"
#include "host/message_queue.h"

namespace audio_dsound_test {

using namespace audiotest;

class DsTest : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    dir.StartLog();
    ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
  }
  void TearDown() override {
    DS_Release();
    AudioTest::TearDown();
  }
  ScratchDir dir;
};

Bytes Tone(int frames) {
  std::vector<int16_t> s;
  for (int i = 0; i < frames; ++i) s.push_back(static_cast<int16_t>(1000 + i));
  return MakeWav({}, Pcm16(s));
}

TEST_F(DsTest, CopiesPlayInTurnAndTheFourthPlayRestartsCopyZero) {
  dir.Write("wave/a.wav", Tone(2000));
  DSSOUNDDATA s;
  ASSERT_TRUE(DS_CreateSound(s, "wave\\a.wav", 3, 0));
  ASSERT_EQ(s.nCount, 3);
  host::Mixer& m = host::GetMixer();
  for (int i = 0; i < 3; ++i) {
    DS_Play(s, 0);
    EXPECT_EQ(s.nNext, (i + 1) % 3);
    Render(100);
  }
  // Copy 0 has played 300 mixer frames (150 of its own 22050 Hz frames).
  EXPECT_EQ(m.GetPosition(s.vBuffers[0]), 150);
  EXPECT_TRUE(m.IsPlaying(s.vBuffers[0]));
  DS_Play(s, 0);
  EXPECT_EQ(m.GetPosition(s.vBuffers[0]), 0) << "the fourth play restarts copy 0";
  EXPECT_EQ(s.nNext, 1);
  // Copy 0 from its start, copy 1 at its own frame 100, copy 2 at frame 50.
  EXPECT_EQ(Render(1)[0], 1000 + 1100 + 1050);
  DS_ReleaseSound(s);
  EXPECT_EQ(m.VoiceCount(), 0);
}

TEST_F(DsTest, VolumeStepsSoundAtTheirGain) {
  EXPECT_EQ(SoundVolumeTable[kDefaultSoundVolumeStep], -150);
  dir.Write("f.wav", MakeWav({}, Pcm16(std::vector<int16_t>(64, 20000))));
  const int expect[11] = {0, 632, 2000, 4477, 7962, 11247, 14159, 16828, 18240, 19321, 20000};  // 20000 × 10^(mB / 2000)
  for (int step = 0; step < 11; ++step) {
    DSSOUNDDATA s;
    ASSERT_TRUE(DS_CreateSound(s, "f.wav", 1, SoundVolumeTable[step]));
    DS_Play(s, 0);
    EXPECT_EQ(Render(1)[0], expect[step]) << step;
    DS_ReleaseSound(s);
  }
}

TEST_F(DsTest, VolumeIsSetOnEveryCopyAndClamped) {
  dir.Write("b.wav", Tone(100));
  DSSOUNDDATA s;
  ASSERT_TRUE(DS_CreateSound(s, "b.wav", 2, -150));
  EXPECT_EQ(DS_GetVolume(s, 0), -150);
  EXPECT_EQ(DS_GetVolume(s, 1), -150);
  EXPECT_EQ(DS_SetVolume(s, 0, -20000, 0), -10000);
  EXPECT_EQ(DS_SetVolume(s, 0, 500, 0), 0);
  EXPECT_EQ(DS_SetVolume(s, 1, -300, 1), -450) << "relative adds to the copy's volume";
  EXPECT_EQ(DS_SetVolume(s, 1, -9600, 1), -10000);
  EXPECT_EQ(DS_SetVolume(s, 1, 20000, 1), 0);
  EXPECT_EQ(DS_SetVolume(s, 2, -100, 0), 0) << "no such copy";
  DS_ReleaseSound(s);
}

TEST_F(DsTest, TheTableLoadsMissingEntriesWithTheGivenOrOwnVolume) {
  dir.Write("c.wav", Tone(100));
  cVector<DSSOUNDDATA> sounds(3);
  cVector<DSSOUNDINFO> names(3);
  names[0] = {"c.wav", 1, -500, 1};
  names[1] = {"missing.wav", 1, 0, 1};
  names[2] = {"c.wav", 2, -500, 1};
  EXPECT_EQ(DS_LoadSoundTable(sounds, names, -80), 1);
  EXPECT_EQ(DS_GetVolume(sounds[0], 0), -80);
  EXPECT_EQ(sounds[1].nCount, 0);
  EXPECT_EQ(sounds[2].nCount, 2);
  DS_LoadSoundTable(sounds, names, 0);  // only the missing entry is tried again
  EXPECT_EQ(DS_GetVolume(sounds[0], 0), -80);
  DS_Release();  // releases the table it was given
  EXPECT_EQ(sounds[0].nCount, 0);
  EXPECT_EQ(host::GetMixer().VoiceCount(), 0);
}

// A table whose files were read ahead on a worker loads as one read at its
// turn: the same voices and sound, and each failing entry's messages in table
// order, when the table loads, naming the file with '/' between folders.
TEST_F(DsTest, APreparedTableLoadsAsAnUnpreparedOne) {
  const std::string readFailed = " の読み込みに失敗しました！\r\n";
  const std::string head = " の読み込みに失敗しました…\r\n";
  Bytes noRiff = MakeWav({}, Pcm16({1, 2, 3, 4}));
  noRiff[8] = 'X';
  dir.Write("c.wav", Tone(300));
  dir.Write("wave/noriff.wav", noRiff);
  cVector<DSSOUNDINFO> names(4);
  names[0] = {"c.wav", 2, -500, 1};
  names[1] = {"wave\\noriff.wav", 1, 0, 1};
  names[2] = {"missing.wav", 1, 0, 1};
  names[3] = {"c.wav", 1, 0, 1};
  const std::string log = "wave/noriff.wav" + head + "不正なファイルです。\r\n" + "wave/noriff.wav" + readFailed +
                          "missing.wav" + readFailed;
  std::vector<std::vector<int16_t>> played;
  for (bool prepared : {false, true}) {
    cVector<DSSOUNDDATA> sounds(4);
    if (prepared) DS_PrepareSoundTable(names);
    dir.StartLog();
    EXPECT_EQ(dir.Log(), "") << "nothing is said before the table loads";
    DS_LoadSoundTable(sounds, names, 0);
    EXPECT_EQ(dir.Log(), log) << prepared;
    EXPECT_EQ(sounds[0].nCount, 2);
    EXPECT_EQ(DS_GetVolume(sounds[0], 1), -500);
    EXPECT_EQ(sounds[1].nCount + sounds[2].nCount, 0);
    EXPECT_EQ(sounds[3].nCount, 1);
    DS_Play(sounds[3], 0);
    played.push_back(Render(300));
    DS_Release();
    ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
  }
  EXPECT_EQ(played[0], played[1]);
}

TEST_F(DsTest, DamagedWavFilesFailWithTheSystemsMessagesAndNeverPlay) {
  const std::string readFailed = " の読み込みに失敗しました！\r\n";
  const std::string head = " の読み込みに失敗しました…\r\n";
  const std::string pcmOnly = "本ソフトではPCM形式のみ再生できます。\r\n";
  Bytes tone = Pcm16({1, 2, 3, 4});
  WavSpec adpcm;
  adpcm.tag = 2;
  WavSpec fmt20;
  fmt20.fmtSize = 20;
  WavSpec fmt14;
  fmt14.fmtSize = 14;
  WavSpec bits24;
  bits24.bits = 24;
  Bytes pastEnd = MakeWav({}, tone);
  pastEnd[pastEnd.size() - tone.size() - 4] = 0xFF;  // data size runs past the file
  Bytes noRiff = MakeWav({}, tone);
  noRiff[8] = 'X';
  struct Case {
    const char* name;
    Bytes bytes;
    std::string log;
  } cases[] = {
      {"adpcm.wav", MakeWav(adpcm, tone), head + "PCM形式以外の形式です。\r\n" + pcmOnly},
      {"fmt20.wav", MakeWav(fmt20, tone), head + "対応していない形式か、不正なwavファイルです。\r\n" + pcmOnly},
      {"fmt14.wav", MakeWav(fmt14, tone), head + "対応していない形式か、不正なwavファイルです。\r\n" + pcmOnly},
      {"noriff.wav", noRiff, head + "不正なファイルです。\r\n"},
      {"short.wav", Bytes{'R', 'I', 'F'}, head + "不正なファイルです。\r\n"},
      {"pastend.wav", pastEnd, ""},
      {"empty.wav", MakeWav({}, {}), ""},
      {"missing.wav", {}, ""},
  };
  for (const Case& c : cases) {
    dir.StartLog();
    if (std::string(c.name) != "missing.wav") dir.Write(c.name, c.bytes);
    DSSOUNDDATA s;
    EXPECT_FALSE(DS_CreateSound(s, c.name, 2, -100)) << c.name;
    EXPECT_EQ(s.nCount, 0) << c.name;
    EXPECT_TRUE(s.vBuffers.empty()) << c.name;
    EXPECT_EQ(dir.Log(), (c.log.empty() ? "" : c.name + c.log) + c.name + readFailed) << c.name;
    DS_Play(s, 0);
    EXPECT_EQ(s.nNext, 0);
  }
  // A PCM file the card would not take fails silently in the report log.
  dir.StartLog();
  dir.Write("b24.wav", MakeWav(bits24, Bytes(12, 0)));
  DSSOUNDDATA s;
  EXPECT_FALSE(DS_CreateSound(s, "b24.wav", 1, 0));
  EXPECT_EQ(dir.Log(), "");
  EXPECT_EQ(host::GetMixer().VoiceCount(), 0) << "nothing is left behind";
}

TEST_F(DsTest, ChunksAreWalkedWithPadBytesAndAnExtendedHeader) {
  // An odd-sized chunk before "fmt " with its pad byte, an 18-byte format,
  // 8-bit stereo data.
  Bytes b;
  Put(b, "RIFF");
  Le32(b, 0);
  Put(b, "WAVE");
  Put(b, "LIST");
  Le32(b, 3);
  b.insert(b.end(), {'a', 'b', 'c', 0});
  Put(b, "fmt ");
  Le32(b, 18);
  Le16(b, 1);
  Le16(b, 2);
  Le32(b, 44100);
  Le32(b, 88200);
  Le16(b, 2);
  Le16(b, 8);
  Le16(b, 0);
  Put(b, "data");
  Le32(b, 4);
  b.insert(b.end(), {0x80 + 10, 0x80 - 10, 0x80 + 20, 0x80 - 20});
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>((b.size() - 8) >> (8 * i));
  dir.Write("x.wav", b);
  DSSOUNDDATA s;
  ASSERT_TRUE(DS_CreateSound(s, "x.wav", 1, 0));
  DS_Play(s, 0);
  auto out = Render(3);
  EXPECT_EQ(out[0], 10 * 256);
  EXPECT_EQ(out[1], -10 * 256);
  EXPECT_EQ(out[2], 20 * 256);
  EXPECT_EQ(out[4], 0);
  DS_ReleaseSound(s);
}

// A thread asked to quit (the program closing) stops a long sound's read
// within a few MB: the 24 MB file is neither read whole nor converted, and
// the load given up says nothing.
TEST_F(DsTest, ALongSoundsReadStopsOnAThreadAskedToQuit) {
  dir.Write("long.wav", MakeWav({}, Bytes(24u << 20, 0x40)));
  dir.StartLog();
  bool made = true;
  long long read = -1;
  std::thread loader([&] {
    host::MessageQueue queue;
    queue.BindToCurrentThread();
    queue.PostQuit();
    const long long before = fixture::BytesRead();
    DSSOUNDDATA s;
    made = DS_CreateSound(s, "long.wav", 1, 0);
    read = fixture::BytesRead() - before;
    queue.Unbind();
  });
  loader.join();
  EXPECT_FALSE(made);
  EXPECT_EQ(dir.Log(), "");
  EXPECT_GE(read, 0);
  EXPECT_LT(read, 8 << 20);
  EXPECT_EQ(host::GetMixer().VoiceCount(), 0);
}

TEST_F(DsTest, WithoutAnOutputEveryOperationIsANoOpThatSucceeds) {
  DS_Release();
  dir.Write("a.wav", Tone(10));
  DSSOUNDDATA s;
  EXPECT_TRUE(DS_CreateSound(s, "a.wav", 2, -100));
  EXPECT_EQ(s.nCount, 0);
  DS_Play(s, 0);
  EXPECT_EQ(DS_SetVolume(s, 0, -100, 0), 0);
  EXPECT_EQ(host::GetMixer().VoiceCount(), 0);
  ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
}

}  // namespace audio_dsound_test
