// The waiting flow commands over a running play scene: the game wait, the
// message that holds the game until the confirm key (and the one that
// continues it), windows kept under a message ID, a message shown until the
// stage ends, item lists of messages, and the run-effect command's size and
// wait.
#include <cstdint>
#include <vector>

#include "draw/anim_seq_db.h"
#include "flow/flow_exec.h"
#include "play/hero.h"
#include "records/database.h"
#include "records/flow_cmd.h"
#include "scene_run_fixture.h"

namespace play_cmd_wait_test {

class CmdWait : public SceneRun {
 protected:
  cSceneStage& Playing() {
    Start(3, 3);
    EXPECT_GT(RunUntilState(2, 30), 0);
    return *Scene();
  }
  static cHero& Hero() { return Players.front(); }
  // A message of the text "Hi" at the screen's centre.
  static cFlowCmd Message(int nDuration, int nTenths, int bStop, int set = 0) {
    cFlowCmd c;
    c.m_nSet = static_cast<int8_t>(set);
    c.m_nType = static_cast<int8_t>(set ? kCmdMessage - 15 : kCmdMessage);
    c.m_vParam.assign(18, 0);
    c.m_vParam[6] = nDuration;
    c.m_vParam[7] = nTenths;
    c.m_vParam[8] = bStop;
    c.m_strText = "Hi";
    return c;
  }
  // Button 1 down on every 20th poll from `start` + 15 on.
  static void PressEvery20(long start) {
    gRunInput = [start](long poll) { return (poll - start) % 20 == 15 ? ScriptedInput{0, 1} : ScriptedInput{}; };
  }
};

TEST_F(CmdWait, GameWaitDrawsItsFramesAndLeavesNoWindow) {
  cSceneStage& s = Playing();
  cFlowCmd wait;
  wait.m_nType = kCmdGameWait;
  wait.m_vParam.assign(1, 5);
  const long before = PresentedFrames();
  CmdGameWait(Hero(), wait);
  EXPECT_EQ(PresentedFrames() - before, 30);
  EXPECT_TRUE(s.m_MesWindows.empty());
}

// Times in tenths of a second beyond what frames can count in an int: the
// frames saturate (400,000,000 x 6 and -400,000,000 x 6 are past either end)
// instead of overflowing; the game wait of the most negative time ends at once.
TEST_F(CmdWait, HugeTimesSaturateAsFrames) {
  cSceneStage& s = Playing();
  struct Case {
    int tenths, frames;
  } cases[] = {{357913941, 2147483646}, {400000000, INT32_MAX}, {-400000000, INT32_MIN}};
  for (const Case& c : cases) {
    cFlowCmd m = Message(2, c.tenths, 0);
    CmdMessage(Hero(), m, 0);
    ASSERT_FALSE(s.m_MesWindows.empty());
    EXPECT_EQ(s.m_MesWindows.back().m_nCountdown, c.frames) << c.tenths;
    s.m_MesWindows.clear();

    int colour[8] = {1, 2, 3, 4, 0, c.tenths, 0, 0};
    cScreenColor sc;
    sc.Set(colour);
    EXPECT_EQ(sc.m_nDuration, c.frames) << c.tenths;
  }
  cFlowCmd wait;
  wait.m_nType = kCmdGameWait;
  wait.m_vParam.assign(1, INT32_MIN);
  CmdGameWait(Hero(), wait);
  EXPECT_TRUE(s.m_MesWindows.empty());
}

// Two waiting messages in a row: only the first asks for sound 11 and is
// guarded; each closes on a fresh confirm (sound 12) and leaves no window.
TEST_F(CmdWait, WaitingMessagesAndTheirContinuation) {
  cSceneStage& s = Playing();
  cFlowCmd m = Message(0, 0, 1);
  gRunSounds.clear();
  PressEvery20(gRunPolls);
  CmdMessage(Hero(), m, 0);
  EXPECT_EQ(gRunSounds, (std::vector<int>{11, 12}));
  EXPECT_TRUE(s.m_MesWindows.empty());
  EXPECT_EQ(s.m_bKeyConsumed, 1);
  gRunSounds.clear();
  PressEvery20(gRunPolls);
  const long before = PresentedFrames();
  CmdMessage(Hero(), m, 1);
  EXPECT_EQ(gRunSounds, std::vector<int>{12});
  EXPECT_EQ(PresentedFrames() - before, 14);  // no guard: the first press
  EXPECT_TRUE(s.m_MesWindows.empty());
}

// An item's list of two waiting messages: the second continues the first.
TEST_F(CmdWait, ItemMessagesContinueEachOther) {
  Playing();
  cVector<cFlowCmd> list;
  list.push_back(Message(0, 0, 1, 1));
  list.push_back(Message(0, 0, 1, 1));
  for (int round = 0; round < 2; ++round) {  // every list starts afresh
    gRunSounds.clear();
    PressEvery20(gRunPolls);
    EXPECT_EQ(Hero().RunCmdList(list), 0);
    EXPECT_EQ(gRunSounds, (std::vector<int>{11, 12, 12})) << round;
  }
}

// Timed and stage-long messages do not stop the game unless asked; a message
// shown until the stage ends has nothing to wait for, so it never holds the
// game; windows kept under an ID are found, replaced and closed by it.
TEST_F(CmdWait, WindowsByIdAndDurations) {
  cSceneStage& s = Playing();
  const long before = PresentedFrames();
  cFlowCmd stageLong = Message(1, 0, 1);
  CmdMessage(Hero(), stageLong, 0);
  EXPECT_EQ(PresentedFrames(), before);
  ASSERT_EQ(s.m_MesWindows.size(), 1u);
  EXPECT_EQ(s.m_MesWindows.front().m_nDurationMode, 1);

  cFlowCmd keep = Message(2, 5, 0);
  keep.m_vParam[12] = 1;
  keep.m_vParam[13] = 4;
  keep.m_vParam[17] = 1;  // no display time: a countdown of 1
  CmdMessage(Hero(), keep, 0);
  ASSERT_EQ(s.m_MesWindows.size(), 2u);
  EXPECT_EQ(s.m_MesWindows.back().m_nCountdown, 1);
  const cMesWindow* kept = &s.m_MesWindows.back();
  // The same text again under ID 4: the same window, set up in place.
  keep.m_vParam[17] = 0;
  CmdMessage(Hero(), keep, 0);
  ASSERT_EQ(s.m_MesWindows.size(), 2u);
  EXPECT_EQ(&s.m_MesWindows.back(), kept);
  EXPECT_EQ(kept->m_nCountdown, 30);
  // Closing ID 5 (none) changes nothing; closing ID 4 removes it.
  cFlowCmd close = keep;
  close.m_vParam[15] = 1;
  close.m_vParam[13] = 5;
  CmdMessage(Hero(), close, 0);
  EXPECT_EQ(s.m_MesWindows.size(), 2u);
  close.m_vParam[13] = 4;
  CmdMessage(Hero(), close, 0);
  ASSERT_EQ(s.m_MesWindows.size(), 1u);
  EXPECT_EQ(s.m_MesWindows.front().m_nDurationMode, 1);
  // Closing without an ID does nothing.
  close.m_vParam[12] = 0;
  CmdMessage(Hero(), close, 0);
  EXPECT_EQ(s.m_MesWindows.size(), 1u);
}

// 150 % of a 32 x 32 effect is 48 x 48; a waiting effect holds the game for
// the sum of its frames (2 + 3 tenths: 30 frames).
TEST_F(CmdWait, EffectSizeAndWait) {
  cSceneStage& s = Playing();
  const auto savedEffects = Database.m_vEffect;
  Database.m_vEffect.resize(2);
  cEffectDef& def = Database.m_vEffect[1];
  def.m_nWidth = def.m_nHeight = 32;
  def.m_vFrame.resize(2);
  def.m_vFrame[0].m_nTime = 2;
  def.m_vFrame[1].m_nTime = 3;
  BuildEffectSeqs(AnimSeqEffect);
  cFlowCmd fx;
  fx.m_nType = kCmdEffect;
  fx.m_vParam = {1, 0, 0, 0, 0, 0, 150, 0};
  CmdEffect(Hero(), fx);
  ASSERT_EQ(s.m_Effects.size(), 1u);
  EXPECT_EQ(s.m_Effects.back().m_nWidth, 48);
  EXPECT_EQ(s.m_Effects.back().m_nHeight, 48);
  fx.m_vParam[7] = 1;
  const long before = PresentedFrames();
  CmdEffect(Hero(), fx);
  EXPECT_EQ(PresentedFrames() - before, 30);
  fx.m_vParam = {0, 0, 0, 0, 0, 0, 100, 0};  // number 0 empties the list
  CmdEffect(Hero(), fx);
  EXPECT_TRUE(s.m_Effects.empty());
  Database.m_vEffect = savedEffects;
  BuildEffectSeqs(AnimSeqEffect);
}

}  // namespace play_cmd_wait_test
