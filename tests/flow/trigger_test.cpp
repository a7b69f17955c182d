// Key sequences matched through the input history, and the start of flows
// by trigger.
#include "flow/key_match.h"
#include "flow_fixture.h"
#include "records/cond.h"
#include "records/key_step.h"

namespace flow_trigger_test {

// Sets list `l` of the direction (or button) events to the given entries,
// newest first; the rest of the 32 entries are {0, 0}.
void History(int l, std::vector<InputEvent> entries, bool button = false) {
  auto& list = button ? KeyStates[0].m_vButtonEvents[l] : KeyStates[0].m_vDirEvents[l];
  list.assign(cKeyState::kEvents, InputEvent{});
  for (size_t i = 0; i < entries.size(); ++i) list[i] = entries[i];
}


class Keys : public FlowStage {
 protected:
  static cKeyStep Step(std::vector<std::pair<int, int>> keys, int join = 0, int min = 1, int max = 10) {
    cKeyStep s;
    for (auto [k, v] : keys) s.m_vKey[k] = static_cast<uint8_t>(v);
    s.m_nKeyJoin = static_cast<int8_t>(join);
    s.m_nMinFrames = static_cast<int16_t>(min);
    s.m_nMaxFrames = static_cast<int16_t>(max);
    return s;
  }
};

TEST_F(Keys, CursorsMoveThroughTheHistory) {
  History(2, {{1, 5}, {0, 3}, {1, 10}});
  KeyCursors cur;
  InitKeyCursors(cur, KeyStates[0]);
  EXPECT_EQ(cur.dir[2].e, 0);
  EXPECT_EQ(cur.dir[2].r, 5);
  StepKeyHistory(cur, KeyStates[0], -7);
  EXPECT_EQ(cur.dir[2].e, 1);
  EXPECT_EQ(cur.dir[2].r, 1);
  StepKeyHistory(cur, KeyStates[0], 7);
  EXPECT_EQ(cur.dir[2].e, 0);
  EXPECT_EQ(cur.dir[2].r, 5);
  StepKeyHistory(cur, KeyStates[0], -5);
  EXPECT_EQ(cur.dir[2].e, 1);
  EXPECT_EQ(cur.dir[2].r, 3);
}

TEST_F(Keys, StepsWindowsMirrorAndJoins) {
  cKeyStep press = Step({{2, 1}});
  EXPECT_TRUE(KeyEventMatches(1, 5, press, 1));
  EXPECT_FALSE(KeyEventMatches(1, 11, press, 1));
  EXPECT_FALSE(KeyEventMatches(0, 5, press, 1));
  EXPECT_TRUE(KeyEventMatches(0, 5, press, 2));
  press.m_bAnyLength = 1;
  EXPECT_TRUE(KeyEventMatches(1, 11, press, 1));

  // Right held: a mirrored "right" step matches a left-facing character only
  // when left is held.
  History(2, {{1, 5}});
  KeyCursors cur;
  InitKeyCursors(cur, KeyStates[0]);
  int d = -1;
  cKeyStep right = Step({{2, 1}});
  right.m_bMirror = 1;
  EXPECT_TRUE(MatchKeyStep(right, cur, d, KeyStates[0], 0));
  EXPECT_EQ(d, 5);
  EXPECT_FALSE(MatchKeyStep(right, cur, d, KeyStates[0], 1));
  History(1, {{1, 4}});
  InitKeyCursors(cur, KeyStates[0]);
  EXPECT_TRUE(MatchKeyStep(right, cur, d, KeyStates[0], 1));

  // Every key "--" under join 0: a match of duration 0.
  cKeyStep none = Step({});
  EXPECT_TRUE(MatchKeyStep(none, cur, d, KeyStates[0], 0));
  EXPECT_EQ(d, 0);
  // Join 2: exactly one of the keys.
  cKeyStep one = Step({{1, 1}, {2, 1}}, 2);
  EXPECT_FALSE(MatchKeyStep(one, cur, d, KeyStates[0], 0));  // both held
  History(1, {{0, 4}});
  InitKeyCursors(cur, KeyStates[0]);
  EXPECT_TRUE(MatchKeyStep(one, cur, d, KeyStates[0], 0));
}

TEST_F(Keys, Sequences) {
  // Down held 4 frames, then right held 2 frames up to now.
  History(4, {{0, 2}, {1, 4}});
  History(2, {{1, 2}, {0, 4}});
  cKeyStep down = Step({{4, 1}});
  cKeyStep right = Step({{2, 1}});
  cVector<cKeyStep*> seq{&down, &right};
  EXPECT_TRUE(MatchKeySequence(seq, 0, KeyStates[0], 0, 0));
  cVector<cKeyStep*> wrong{&right, &down};
  EXPECT_FALSE(MatchKeySequence(wrong, 3, KeyStates[0], 0, 0));
  // Three frames of nothing between the two need the tolerance.
  History(4, {{0, 5}, {1, 4}});
  History(2, {{1, 2}, {0, 7}});
  EXPECT_FALSE(MatchKeySequence(seq, 0, KeyStates[0], 0, 0));
  EXPECT_TRUE(MatchKeySequence(seq, 3, KeyStates[0], 0, 0));
  EXPECT_EQ(GetInputDirIndex(KeyStates[0]), 2);

  // A pattern that needs more than the 32 recorded entries never matches.
  std::vector<InputEvent> many;
  for (int i = 0; i < 32; ++i) many.push_back({i % 2, 1});
  History(3, many);
  std::vector<cKeyStep> steps(34, Step({{3, 2}}, 0, 1, 1));
  cKeyStep any = Step({});
  cVector<cKeyStep*> tooLong;
  for (auto& s : steps) tooLong.push_back(&s);
  EXPECT_FALSE(MatchKeySequence(tooLong, 1, KeyStates[0], 0, 0));
  (void)any;
}

class Triggers : public FlowStage {};

// Two hits in one frame on a damage flow that ends in its first step, then
// one hit in the next frame. A flow started in a frame is not started again
// in it, with or without the every-hit switch; what the switch changes is the
// tried mark: without it a flow whose start conditions failed at the first
// hit is not tried again in that frame.
TEST_F(Triggers, OncePerFrameUnlessEveryHit) {
  struct Case {
    int everyHit;
    int heldAtFirst;  // the start condition (C1 = 1) at the first hit
    int startsNow, startsNext;
  } cases[] = {{0, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, {1, 0, 1, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "every hit " << k.everyHit << ", held at first " << k.heldAtFirst);
    Charas.clear();
    SystemData.m_bOldTrigger525 = k.everyHit;
    cFlow f = Flow(kTrigDamaged, {Cmd(kCmdWait, 0)});
    cCond c1;
    c1.m_nKind = 4;
    c1.m_nLeftKind = 1;
    c1.m_nVar = 1;
    c1.m_nValue = 1;
    f.m_vCond.push_back(c1);
    cStageChara& c = MakeChara({f});
    cFlowRun& run = c.m_vFlowRun[0];
    auto hit = [&] {
      c.StartFlowsOnTrigger(kTrigDamaged);
      const int started = run.m_bRunning;
      c.StepFlows(0);  // the flow ends in its first step
      EXPECT_FALSE(run.m_bRunning);
      return started;
    };
    c.ResetTriggerMarks();
    SaveData.m_vVars[1] = k.heldAtFirst;
    int now = hit();
    SaveData.m_vVars[1] = 1;
    now += hit();
    EXPECT_EQ(now, k.startsNow);
    c.ResetTriggerMarks();
    EXPECT_EQ(hit(), k.startsNext);
  }
}

TEST_F(Triggers, ExclusiveGroupWaitsForTheNextAct) {
  cFlow a = Flow(kTrigAlways, {Cmd(kCmdWait, 0)});
  a.m_nAttackGroup = 3;
  cFlow b = a;
  cStageChara& c = MakeChara({a, b});
  c.m_vFlowRun[0].m_vCmdRun[0].m_nTime = 2;
  c.ResetTriggerMarks();
  Act(c);
  EXPECT_TRUE(c.m_vFlowRun[0].m_bRunning);
  EXPECT_FALSE(c.m_vFlowRun[1].m_bRunning);
  // The first ends in this act; the second may not start before the next.
  c.ResetTriggerMarks();
  Act(c);
  EXPECT_FALSE(c.m_vFlowRun[0].m_bRunning);
  EXPECT_FALSE(c.m_vFlowRun[1].m_bRunning);
  c.ResetTriggerMarks();
  c.StartFlowsOnTrigger(kTrigAlways);
  EXPECT_TRUE(c.m_vFlowRun[0].m_bRunning != c.m_vFlowRun[1].m_bRunning);
}

TEST_F(Triggers, PartnerTargetRestoredWhenConditionsFail) {
  cFlow f = Flow(kTrigDamaged, {Cmd(kCmdWait, 1)});
  f.m_bStoreOther = 1;
  f.m_nOtherSlot = 1;
  cCond never;
  never.m_nKind = 2;
  never.m_nVar = 1;
  never.m_nValue = 1;
  f.m_vCond.push_back(never);
  cStageChara& c = MakeChara({f});
  cStageChara& keep = MakeChara({}, 6, 5);
  cStageChara& partner = MakeChara({}, 7, 5);
  c.m_vTarget[1] = &keep;
  keep.m_vLinkedBy.push_back({&c, 1});
  c.ResetTriggerMarks();
  c.StartFlowsByTrigger(kTrigDamaged, &partner, 0);
  EXPECT_FALSE(c.m_vFlowRun[0].m_bRunning);
  EXPECT_EQ(c.m_vTarget[1], &keep);
  EXPECT_TRUE(partner.m_vLinkedBy.empty());
  stageVars_[1] = 1;
  c.ResetTriggerMarks();
  c.StartFlowsByTrigger(kTrigDamaged, &partner, 0);
  EXPECT_TRUE(c.m_vFlowRun[0].m_bRunning);
  EXPECT_EQ(c.m_vTarget[1], &partner);
}

TEST_F(Triggers, EdgeModeStartsOncePerPress) {
  cFlow f = Flow(kTrigAlways, {Cmd(kCmdWait, 0)});
  cKeyStep b1;
  b1.m_vKey[11] = 1;
  b1.m_bAnyLength = 1;
  f.m_vKeyStep.push_back(b1);
  cStageChara& c = MakeChara({f});
  auto frame = [&](int pressed, int frames) {
    History(1, {{pressed, frames}}, true);
    c.ResetTriggerMarks();
    c.StartFlowsOnTrigger(kTrigAlways);
    const int started = c.m_vFlowRun[0].m_bRunning;
    c.StepFlows(0);
    return started;
  };
  EXPECT_EQ(frame(1, 1), 1);
  EXPECT_EQ(frame(1, 2), 0);  // still held
  EXPECT_EQ(frame(1, 3), 0);
  EXPECT_EQ(frame(0, 1), 0);  // released
  EXPECT_EQ(frame(1, 1), 1);  // pressed again
}

}  // namespace flow_trigger_test
