// The replay recorder: run-length recording, playback and its end, the
// recorder part of the file and its damage checks, and the default name.
#include <gtest/gtest.h>

#include "records/replay_data.h"
#include "records/save_data.h"
#include "user_file_env.h"

namespace records_replay_test {

using fixture::ByteBuilder;

// Ten identical frames collapse into one value and one run of 10 in each stream, so the saved size
// depends on the number of runs, not of frames.
TEST(ReplayRecorder, EqualFramesMakeOneRun) {
  cReplayData rec;
  rec.m_nSeed = 1234;
  for (int i = 0; i < 10; ++i) rec.Record(0x0004, 0x0001);
  EXPECT_EQ(rec.m_vDir, cVector<uint16_t>{4});
  EXPECT_EQ(rec.m_vDirRun, cVector<int32_t>{10});
  EXPECT_EQ(rec.m_vBtnRun, cVector<int32_t>{10});
  cWriter w;
  rec.Save(w);
  EXPECT_EQ(w.Data().size(), 40u);
  // The bytes are three int32s (1, the seed 1234 as D2 04, and 0), then each value list and each
  // run list behind its own count: 12 + 6 + 6 + 8 + 8 = 40. The explicit length is needed because
  // the literal holds zero bytes.
  const std::string expected("\x01\0\0\0\xD2\x04\0\0\0\0\0\0"
                             "\x01\0\0\0\x04\0"
                             "\x01\0\0\0\x01\0"
                             "\x01\0\0\0\x0A\0\0\0"
                             "\x01\0\0\0\x0A\0\0\0",
                             40);
  EXPECT_TRUE(w.Data() == expected);
}

// A change in one stream starts a new run there alone: the directions split into runs of 2, 3 and
// 1, the buttons into 1, 3 and 2.
TEST(ReplayRecorder, StreamsAreIndependentAndPlaybackEndsWithEither) {
  cReplayData rec;
  const uint16_t dirs[] = {1, 1, 2, 2, 2, 3};
  const uint16_t btns[] = {0, 5, 5, 5, 0, 0};
  for (int i = 0; i < 6; ++i) rec.Record(dirs[i], btns[i]);
  EXPECT_EQ(rec.m_vDir.size(), 3u);
  EXPECT_EQ(rec.m_vBtn.size(), 3u);
  EXPECT_EQ(rec.m_vBtnRun, (cVector<int32_t>{1, 3, 2}));
  for (int i = 0; i < 6; ++i) {
    uint16_t d = 0, b = 0;
    ASSERT_EQ(rec.Play(d, b), 0) << i;
    EXPECT_EQ(d, dirs[i]);
    EXPECT_EQ(b, btns[i]);
  }
  uint16_t d = 0, b = 0;
  EXPECT_EQ(rec.Play(d, b), 1);

  // The button stream used up first ends playback at that frame.
  rec.m_vBtnRun = {1, 1, 1};
  // Playback already stands at its end, so it must be rewound. The button runs now cover 3 frames
  // while the directions still cover 6.
  rec.Rewind();
  int frames = 0;
  while (rec.Play(d, b) == 0) ++frames;
  EXPECT_EQ(frames, 3);
}

TEST(ReplayRecorder, DamagedRecorderPartsFail) {
  // Value counts are passed apart from the run lists, so a case can make them disagree.
  auto part = [](std::vector<int> dirRuns, std::vector<int> btnRuns, int dirs, int btns) {
    ByteBuilder b;
    b.I32(1).I32(7).I32(0);
    b.I32(dirs);
    for (int i = 0; i < dirs; ++i) b.I16(i);
    b.I32(btns);
    for (int i = 0; i < btns; ++i) b.I16(i);
    b.I32(static_cast<int>(dirRuns.size()));
    for (int n : dirRuns) b.I32(n);
    b.I32(static_cast<int>(btnRuns.size()));
    for (int n : btnRuns) b.I32(n);
    return b;
  };
  struct Case {
    const char* what;
    ByteBuilder bytes;
    bool ok;
  };
  // The good part is 46 bytes long with both streams covering 5 frames; cutting it at 30 ends it
  // right after the direction run count, before the runs themselves.
  for (const Case& c : {Case{"good", part({2, 3}, {5}, 2, 1), true},
                        Case{"run counts differ", part({2}, {5}, 2, 1), false},
                        Case{"zero run", part({2, 0}, {5}, 2, 1), false},
                        Case{"negative run", part({2, 3}, {-1}, 2, 1), false},
                        Case{"short", part({2, 3}, {5}, 2, 1).Truncated(30), false}}) {
    cReplayData rec;
    cReader r(c.bytes.Data().data(), c.bytes.Size(), 816);
    EXPECT_EQ(rec.Load(r) && r.Ok(), c.ok) << c.what;
  }
}

class ReplayNameTest : public fixture::UserFileTest {
 protected:
  void SetUp() override {
    fixture::UserFileTest::SetUp();
    // The names contain the local time, so a fixed clock makes them predictable.
    SetLocalTimeSource([] {
      cSysTime t;
      t.wYear = 2026; t.wMonth = 12; t.wDay = 10; t.wHour = 14; t.wMinute = 5;
      return t;
    });
  }
  void TearDown() override {
    SetLocalTimeSource(nullptr);
    fixture::UserFileTest::TearDown();
  }
};

TEST_F(ReplayNameTest, DefaultNameAndNumbering) {
  EXPECT_EQ(MakeReplayFileName("c01.", 0, 0, 0), "user_data\\rpl4\\c01__2026__12_10__14_05.rpl4_816");
  EXPECT_EQ(MakeReplayFileName("c01.", 1, 5, 2), "user_data\\rpl4\\c01_c005_2__2026__12_10__14_05.rpl4_816");
  EXPECT_EQ(MakeReplayFileName("", 0, 0, 0), "");
  // Numbering starts at (2) once the plain name exists on disk, and moves to (3) when that is
  // taken too.
  Write("user_data/rpl4/c01__2026__12_10__14_05.rpl4_816", ByteBuilder().I32(816));
  EXPECT_EQ(MakeReplayFileName("c01.", 0, 0, 0), "user_data\\rpl4\\c01__2026__12_10__14_05 (2).rpl4_816");
  Write("user_data/rpl4/c01__2026__12_10__14_05 (2).rpl4_816", ByteBuilder().I32(816));
  EXPECT_EQ(MakeReplayFileName("c01.", 0, 0, 0), "user_data\\rpl4\\c01__2026__12_10__14_05 (3).rpl4_816");
}

}  // namespace records_replay_test
