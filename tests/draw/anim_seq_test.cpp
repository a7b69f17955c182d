// Animation sequences: hold, loop, switch, end, locks.
#include "draw/anim_seq.h"
#include "draw/anim_seq_db.h"
#include "host/close_request.h"
#include "records/database.h"

#include <gtest/gtest.h>

#include <vector>

namespace draw_anim_seq_test {

std::vector<int> Steps(cAnimSeq& a, int n) {
  std::vector<int> r;
  for (int i = 0; i < n; ++i) r.push_back(a.Update());
  return r;
}

TEST(AnimSeq, LoopHoldAndTheShortFirstFrame) {
  const AnimSeqSource loop[] = {{5, 3, 0}, {6, 2, 0}, {-2, 0, 0}};
  const AnimSeqSource hold[] = {{7, 4, 0}, {-1, 0, 0}};
  const AnimSeqSource* tables[] = {loop, hold, nullptr};
  cAnimSeq a;
  a.Create(tables);
  ASSERT_EQ(a.m_vSeq.size(), 2u);
  EXPECT_EQ(a.m_vSeq.At(0).size(), 3u);
  EXPECT_EQ(Steps(a, 12), (std::vector<int>{5, 5, 6, 6, 5, 5, 5, 6, 6, 5, 5, 5}));
  ASSERT_EQ(a.SetSeq(1, 0), 1);
  EXPECT_EQ(Steps(a, 20), std::vector<int>(20, 7));
}

TEST(AnimSeq, SwitchStartsTheOtherSequenceAtItsFirstFrame) {
  const AnimSeqSource s0[] = {{1, 2, 0}, {-3, 4, 0}};
  const AnimSeqSource other[] = {{0, 1, 0}, {-1, 0, 0}};
  const AnimSeqSource s4[] = {{40, 5, 0}, {41, 1, 0}, {-1, 0, 0}};
  const AnimSeqSource* tables[] = {s0, other, other, other, s4, nullptr};
  cAnimSeq a;
  a.Create(tables);
  EXPECT_EQ(a.Update(), 1);
  EXPECT_EQ(a.Update(), 40);
  EXPECT_EQ(a.m_nSeq, 4);
  EXPECT_EQ(a.m_nFrame, 0);
  EXPECT_EQ(a.m_nTimer, 0);
}

TEST(AnimSeq, LocksRefuseUnforcedChanges) {
  const AnimSeqSource locked[] = {{3, 10, 1}, {-1, 0, 0}};
  const AnimSeqSource free[] = {{9, 10, 0}, {-1, 0, 0}};
  const AnimSeqSource* tables[] = {locked, free, free, nullptr};
  cAnimSeq a;
  a.Create(tables);
  a.Update();
  EXPECT_EQ(a.SetSeq(2, 0), 0);
  EXPECT_EQ(a.m_nSeq, 0);
  EXPECT_EQ(a.m_nTimer, 1);
  EXPECT_EQ(a.ChangeSeq(0, 0), 1);  // already current: no restart
  EXPECT_EQ(a.m_nTimer, 1);
  EXPECT_EQ(a.ChangeSeq(1, 0), 0);
  EXPECT_EQ(a.SetSeq(2, 1), 1);
  EXPECT_EQ(a.GetValue(), 9);
}

TEST(AnimSeq, UpdatingPastAnEndValueTakesTheCheckedAccessError) {
  const AnimSeqSource effect[] = {{2, 1, 0}, {-4, 0, 0}};
  const AnimSeqSource onlyHold[] = {{-1, 0, 0}};
  const AnimSeqSource* tables[] = {effect, onlyHold, nullptr};
  cAnimSeq a;
  a.Create(tables);
  int closes = host::CloseRequestCount();
  EXPECT_EQ(a.Update(), -4);  // the call that reaches the end value returns it
  EXPECT_EQ(a.GetValue(), -4);
  EXPECT_EQ(host::CloseRequestCount(), closes);
  // One more step leaves the sequence: the bad index is reported, the program
  // is asked to close, and the access goes on with frame 0.
  EXPECT_EQ(a.Update(), 2);
  EXPECT_GT(host::CloseRequestCount(), closes);
  // A sequence of only a hold steps onto frame 1, which does not exist.
  closes = host::CloseRequestCount();
  a.SetSeq(1, 1);
  EXPECT_EQ(a.Update(), -1);
  EXPECT_GT(host::CloseRequestCount(), closes);
  cAnimSeq empty;
  EXPECT_EQ(empty.Update(), 0);
  EXPECT_EQ(empty.GetValue(), 0);
  empty.Create(nullptr);
  EXPECT_TRUE(empty.m_vSeq.empty());
}

// The database's animations become sequences in game frames, replacing any
// earlier table; the none entry loops on its locked, timeless frames.
TEST(AnimSeqDatabase, AnimationsBecomeSequencesInGameFrames) {
  const cVector<cAnimeDef> saved = Database.m_vAnime;
  Database.m_vAnime.resize(2);
  Database.m_vAnime[0].m_vFrame.resize(1);
  Database.m_vAnime[0].m_vFrame[0].m_nValue = 7;
  Database.m_vAnime[1].m_vFrame.resize(2);
  Database.m_vAnime[1].m_vFrame[0].m_nValue = 3;
  Database.m_vAnime[1].m_vFrame[0].m_nTime = 2;
  Database.m_vAnime[1].m_vFrame[1].m_nValue = 4;
  Database.m_vAnime[1].m_vFrame[1].m_nTime = 1;
  Database.m_vAnime[1].m_vFrame[1].m_nFlag = 1;

  cAnimSeq seq;
  seq.m_vSeq.resize(5);
  BuildAnimeSeqs(seq);
  Database.m_vAnime = saved;

  ASSERT_EQ(seq.m_vSeq.size(), 2u);
  const auto& none = seq.m_vSeq[0];
  ASSERT_EQ(none.size(), 2u);
  EXPECT_EQ((std::vector<int>{none[0].nValue, none[0].nTime, none[0].bLock}), (std::vector<int>{7, 0, 1}));
  EXPECT_EQ((std::vector<int>{none[1].nValue, none[1].nTime, none[1].bLock}), (std::vector<int>{-2, 0, 1}));
  const auto& walk = seq.m_vSeq[1];
  ASSERT_EQ(walk.size(), 3u);
  EXPECT_EQ((std::vector<int>{walk[0].nValue, walk[0].nTime, walk[0].bLock}), (std::vector<int>{3, 12, 0}));
  EXPECT_EQ((std::vector<int>{walk[1].nValue, walk[1].nTime, walk[1].bLock}), (std::vector<int>{4, 6, 1}));
  EXPECT_EQ(walk[2].nValue, -4);

  seq.SetSeq(1, 1);
  std::vector<int> expected(11, 3);  // 12 frames, the first shown at the switch
  expected.insert(expected.end(), 6, 4);
  expected.push_back(-4);
  EXPECT_EQ(Steps(seq, 18), expected);
}

}  // namespace draw_anim_seq_test
