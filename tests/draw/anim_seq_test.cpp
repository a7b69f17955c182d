// Animation sequences: hold, loop, switch, end, locks.
#include "draw/anim_seq.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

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

TEST(AnimSeq, EndValuesAndDegenerateSequencesNeverLeaveTheSequence) {
  const AnimSeqSource effect[] = {{2, 1, 0}, {-4, 0, 0}};
  const AnimSeqSource onlyControl[] = {{-1, 0, 0}};
  const AnimSeqSource onlyLoop[] = {{-2, 0, 0}};
  const AnimSeqSource* tables[] = {effect, onlyControl, onlyLoop, nullptr};
  cAnimSeq a;
  a.Create(tables);
  EXPECT_EQ(a.Update(), -4);  // the call that reaches the end value returns it
  EXPECT_EQ(Steps(a, 3), (std::vector<int>{-4, -4, -4}));
  EXPECT_EQ(a.GetValue(), -4);
  a.SetSeq(1, 1);
  EXPECT_EQ(Steps(a, 3), (std::vector<int>{-1, -1, -1}));
  a.SetSeq(2, 1);
  EXPECT_EQ(Steps(a, 3), (std::vector<int>{-2, -2, -2}));
  cAnimSeq empty;
  EXPECT_EQ(empty.Update(), 0);
  EXPECT_EQ(empty.GetValue(), 0);
  empty.Create(nullptr);
  EXPECT_TRUE(empty.m_vSeq.empty());
}

}  // namespace
