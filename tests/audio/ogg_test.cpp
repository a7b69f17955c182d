// OGG pieces: decoding into the mixer, loop counts, resampling, damaged files,
// and the player slots' volume and stop rules.
#include "audio/ogg_player.h"
#include "audio_test_util.h"
#include "host/ogg_stream.h"

namespace audio_ogg_test {

using namespace audiotest;

class OggTest : public AudioTest {
 protected:
  ScratchDir dir;
};

// Frames rendered until the stream stops (capped), one at a time.
int PlayedFrames(host::OggStream& s, int cap) {
  int n = 0;
  while (s.Playing() && n < cap) {
    Render(1);
    ++n;
  }
  return n;
}

TEST_F(OggTest, PlaysOnceLoopsAndResamples) {
  dir.Write("a.ogg", MakeOgg(0.2));
  host::OggStream s;
  ASSERT_TRUE(s.Load(dir.Path() + "/a.ogg"));
  ASSERT_TRUE(s.Play(0));
  const auto first = Render(4410);
  EXPECT_GT(Peak(first), 12000);
  EXPECT_LT(Peak(first), 20000);
  EXPECT_EQ(PlayedFrames(s, 100000), 8820 - 4410) << "0.2 s, then silence";
  EXPECT_EQ(Peak(Render(100)), 0);

  ASSERT_TRUE(s.Play(1));  // twice
  EXPECT_EQ(PlayedFrames(s, 100000), 17640);
  ASSERT_TRUE(s.Play(kOggLoopForever));
  EXPECT_EQ(PlayedFrames(s, 44100), 44100) << "still playing after five passes";
  EXPECT_GT(Peak(Render(441)), 12000);

  // 22050 Hz mono lasts as long at the mixer's rate: twice the frames.
  dir.Write("b.ogg", MakeOgg(0.2, 22050, 1));
  ASSERT_TRUE(s.Load(dir.Path() + "/b.ogg"));
  ASSERT_TRUE(s.Play(0));
  auto out = Render(2000);
  EXPECT_EQ(out[1000], out[1001]) << "mono feeds both sides";
  EXPECT_EQ(PlayedFrames(s, 100000), 8820 - 2000);
}

TEST_F(OggTest, DamagedFilesFailToLoadOrEndEarlyWithoutHarm) {
  host::OggStream s;
  EXPECT_FALSE(s.Load(dir.Path() + "/missing.ogg"));
  Bytes ogg = MakeOgg(0.5);
  dir.Write("noise.ogg", Bytes(3000, 0x5A));
  EXPECT_FALSE(s.Load(dir.Path() + "/noise.ogg"));
  dir.Write("head.ogg", Bytes(ogg.begin(), ogg.begin() + 40));
  EXPECT_FALSE(s.Load(dir.Path() + "/head.ogg"));
  EXPECT_FALSE(s.Play(0)) << "nothing loaded";
  // Headers intact, audio cut and then scrambled: plays what it can, ends.
  Bytes cut(ogg.begin(), ogg.begin() + static_cast<long>(ogg.size() / 2));
  for (size_t i = cut.size() * 3 / 4; i < cut.size(); i += 7) cut[i] ^= 0xA5;
  dir.Write("cut.ogg", cut);
  if (s.Load(dir.Path() + "/cut.ogg") && s.Play(kOggLoopForever)) {
    Render(44100 * 2);
  }
  SUCCEED();
}

// An empty file as music: the decoder's reads get nothing, and nothing is
// copied from the empty buffer (which has no address to copy from).
TEST_F(OggTest, AnEmptyFileAsMusicIsRefused) {
  dir.Write("bgm/empty.ogg", Bytes{});
  cOggPlayer p;
  ASSERT_EQ(p.Init(), 1);
  p.Create(1);
  OGGINFO row{"bgm\\empty.ogg", 100};
  EXPECT_EQ(p.Play(0, &row, 1, 100), 0);
  EXPECT_EQ(p.GetCurrent(), -1);
  EXPECT_EQ(Peak(Render(441)), 0);
}

TEST_F(OggTest, PlayerSlotsApplyVolumeAndKeepPlayingOnAnEmptyRow) {
  dir.Write("bgm/t.ogg", MakeOgg(1.0));
  cOggPlayer p;
  ASSERT_EQ(p.Init(), 1);
  p.Create(1);
  OGGINFO row{"bgm\\T.ogg", 100};  // found whatever the case on disk
  ASSERT_EQ(p.Play(0, &row, 1, 100), 1);
  EXPECT_EQ(p.GetCurrent(), 0);
  Render(2000);
  const int full = Peak(Render(4410));
  ASSERT_EQ(p.Play(0, &row, 1, 50), 1);
  Render(2000);
  EXPECT_NEAR(Peak(Render(4410)), full / 2, full / 20) << "volume 50 gives gain 0.5";
  ASSERT_EQ(p.Play(0, &row, 1, 150), 1);
  Render(2000);
  EXPECT_NEAR(Peak(Render(4410)), full, full / 20) << "a new piece starts at full gain";

  OGGINFO empty{"", 100};
  EXPECT_EQ(p.Play(0, &empty, 1, 100), 0);
  EXPECT_EQ(p.Play(0, nullptr, 1, 100), 0);
  EXPECT_EQ(p.GetCurrent(), 0) << "the current piece plays on";
  EXPECT_GT(Peak(Render(4410)), 0);
  OGGINFO bad{"bgm\\none.ogg", 100};
  EXPECT_EQ(p.Play(0, &bad, 1, 100), 0);
  EXPECT_EQ(p.GetCurrent(), -1);
  EXPECT_EQ(Peak(Render(4410)), 0) << "a failed load leaves nothing playing";
  ASSERT_EQ(p.Play(0, &row, 0, 100), 1);
  p.Stop();
  EXPECT_EQ(p.GetCurrent(), -1);
  EXPECT_EQ(Peak(Render(441)), 0);
  EXPECT_EQ(p.Play(1, &row, 0, 100), 0) << "no such slot";
}

}  // namespace audio_ogg_test
