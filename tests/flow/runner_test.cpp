// The flow runner, loop expansion and the preparation of run states.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "draw/anim_seq_db.h"
#include "flow/flow_loops.h"
#include "flow/flow_prepare.h"
#include "flow_fixture.h"
#include "records/database.h"

namespace flow_runner_test {

// Commands named by their time, so a list reads as letters.
cFlowCmd Named(int id) { return FlowStage::Cmd(kCmdWait, id); }
cFlowCmd Loop(int count, int length) { return FlowStage::Cmd(kCmdLoop, 0, 0, {count, length}); }

std::vector<int> Times(const cVector<cFlowCmd>& v) {
  std::vector<int> t;
  for (const auto& c : v) t.push_back(c.m_nType == kCmdLoop ? -1 : c.m_nTime);
  return t;
}

TEST(FlowLoops, Expansion) {
  struct Case {
    std::vector<cFlowCmd> in;
    std::vector<int> out;
  } cases[] = {
      {{Named(1), Loop(3, 2), Named(2), Named(3), Named(4)}, {1, 2, 3, 2, 3, 2, 3, 4}},
      {{Loop(3, 5), Named(2), Named(3)}, {2, 3, 2, 3, 2, 3}},  // cut to what follows
      {{Loop(0, 2), Named(2), Named(3)}, {2, 3}},
      {{Loop(1, 2), Named(2), Named(3)}, {2, 3}},
      {{Loop(-5, 2), Named(2)}, {2}},
      {{Loop(2, 3), Named(1), Loop(2, 1), Named(2), Named(3)}, {1, 2, 2, 1, 2, 2, 3}},
      // The copies carry the inner loop; each copy unrolls in its turn.
      {{Loop(2, 2), Loop(2, 1), Named(1), Named(2)}, {1, 1, 1, 1, 2}},
      {{Named(1), Loop(3, 1), Named(2), Loop(2, 2), Named(3), Loop(0, 1), Named(4)}, {1, 2, 2, 2, 3, 3, 4}},
  };
  for (auto& c : cases) {
    cVector<cFlowCmd> v(c.in.begin(), c.in.end());
    ExpandAllLoops(v);
    EXPECT_EQ(Times(v), c.out);
  }
}

TEST(FlowLoops, ExpansionStopsAtTheLimit) {
  // Nested loops that would multiply without bound stop at the limit.
  cVector<cFlowCmd> v{Loop(1000000, 3), Named(1), Loop(1000000, 1), Named(2)};
  ExpandAllLoops(v);
  EXPECT_LE(v.size(), static_cast<size_t>(kMaxExpandedCmds));
  for (const auto& c : v) EXPECT_NE(c.m_nType, kCmdLoop);
  cVector<cFlowCmd> huge{Loop(INT_MAX, INT_MAX), Named(1)};
  ExpandAllLoops(huge);
  EXPECT_LE(huge.size(), static_cast<size_t>(kMaxExpandedCmds));
}

// What a stage read counts of a definition's flows: the commands they hold
// once unrolled plus the loops taken, worked out by hand; a flow that
// re-creates its loops costs the most loops a walk takes.
TEST(FlowLoops, UnrolledCostCountsCommandsAndLoopsTaken) {
  struct Case {
    std::vector<std::vector<cFlowCmd>> flows;
    int64_t cost;
  } cases[] = {
      {{{Named(1), Named(2), Named(3)}}, 3},
      {{{Named(1), Loop(3, 2), Named(2), Named(3), Named(4)}}, 8 + 1},
      {{{Loop(2, 2), Loop(2, 1), Named(1), Named(2)}}, 5 + 3},
      {{{Loop(0, 2), Named(2)}, {Named(1)}}, 1 + 1 + 1},
      {{{Loop(2, 1), Loop(2, 1), Named(1)}}, 1 + kMaxExpandedCmds + 1},
      {{{Loop(65000, 1), Named(1)}, {Loop(65000, 1), Named(1)}}, 2 * (65000 + 1)},
  };
  for (const Case& c : cases) {
    cCharaDef d;
    for (const auto& f : c.flows) {
      d.m_vFlow.emplace_back();
      d.m_vFlow.back().m_vCmd.assign(f.begin(), f.end());
    }
    EXPECT_EQ(UnrolledCost(d, INT64_MAX), c.cost);
  }
  // Counting stops past the budget given, with a result above it.
  cCharaDef d;
  for (int i = 0; i < 1000; ++i) {
    d.m_vFlow.emplace_back();
    d.m_vFlow.back().m_vCmd.assign({Loop(65000, 1), Named(1)});
  }
  const int64_t cost = UnrolledCost(d, 100000);
  EXPECT_GT(cost, 100000);
  EXPECT_LE(cost, 100000 + 65001);
}

// Loops whose blocks are only loops re-create themselves: [loop 2 x 1,
// loop 2 x 1, wait] gives the same three commands after every step of the
// outermost-first unrolling. The walk ends at the limit of loops taken and
// keeps what is not a loop.
TEST(FlowLoops, LoopsThatReCreateThemselvesEnd) {
  struct Case {
    std::vector<cFlowCmd> in;
    std::vector<int> out;
  } cases[] = {
      {{Loop(2, 1), Loop(2, 1), Named(1)}, {1}},
      {{Named(1), Loop(3, 1), Loop(2, 1), Named(2)}, {1, 2}},
      {{Loop(2, 2), Loop(2, 1), Loop(2, 1), Named(1)}, {1}},
  };
  for (auto& c : cases) {
    cVector<cFlowCmd> v(c.in.begin(), c.in.end());
    ExpandAllLoops(v);
    EXPECT_EQ(Times(v), c.out);
  }
}

// Random short flows against a plain model of the unrolling (the first loop's
// block copied in after it count - 1 times, the loop erased, until no loop is
// left): every flow ends, and where the model ends within the limit the
// results agree.
TEST(FlowLoops, RandomShortFlowsEndAndAgreeWithTheModel) {
  struct M {
    int count, length, id;  // id 0: a loop
  };
  auto model = [](std::vector<M> v, std::vector<int>& out) {
    for (int step = 0; step < 2000; ++step) {
      const auto it = std::find_if(v.begin(), v.end(), [](const M& m) { return m.id == 0; });
      if (it == v.end()) {
        out.clear();
        for (const M& m : v) out.push_back(m.id);
        return true;
      }
      const size_t k = static_cast<size_t>(it - v.begin());
      const int count = it->count;
      const size_t g = std::min<size_t>(static_cast<size_t>(std::max(it->length, 0)), v.size() - k - 1);
      const std::vector<M> block(v.begin() + static_cast<std::ptrdiff_t>(k + 1),
                                 v.begin() + static_cast<std::ptrdiff_t>(k + 1 + g));
      for (int n = 1; n < count; ++n)
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(k + 1), block.begin(), block.end());
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(k));
      if (v.size() > static_cast<size_t>(kMaxExpandedCmds)) return false;
    }
    return false;
  };
  uint32_t seed = 12345;
  auto next = [&](int n) {
    seed = seed * 214013u + 2531011u;
    return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
  };
  int agreed = 0, endless = 0;
  for (int flow = 0; flow < 150; ++flow) {
    std::vector<M> in;
    cVector<cFlowCmd> v;
    const int size = 1 + next(6);
    for (int i = 0; i < size; ++i) {
      if (next(2) == 0) {
        in.push_back({next(4), next(4), 0});
        v.push_back(Loop(in.back().count, in.back().length));
      } else {
        in.push_back({0, 0, i + 1});
        v.push_back(Named(i + 1));
      }
    }
    ExpandAllLoops(v);
    const std::vector<int> got = Times(v);
    ASSERT_LE(got.size(), static_cast<size_t>(kMaxExpandedCmds)) << flow;
    std::vector<int> want;
    if (model(in, want)) {
      EXPECT_EQ(got, want) << flow;
      ++agreed;
    } else {
      EXPECT_EQ(std::count(got.begin(), got.end(), -1), 0) << flow;
      ++endless;
    }
  }
  // Both kinds were met (each endless one walks to the limit: they are few).
  EXPECT_GT(agreed, 120);
  EXPECT_GE(endless, 4);
}

class Runner : public FlowStage {};

TEST_F(Runner, SimultaneousCommandBesideANormalOne) {
  cStageChara& c = MakeChara({Flow(kTrigNone, {Cmd(kCmdWait, 5, 1), Cmd(kCmdWait, 1)})});
  // 30 sub-steps at N = 1 (time in tenths x 6), then 10.
  ASSERT_EQ(c.m_vFlowRun[0].m_vCmdRun[0].m_nTime, 30);
  c.m_vFlowRun[0].m_vCmdRun[1].m_nTime = 10;
  FlowCurrent().m_lpChara = &c;
  c.m_vFlowRun[0].Start();
  int steps = 0;
  while (!c.m_vFlowRun[0].Update() && steps < 100) ++steps;
  EXPECT_EQ(steps + 1, 10);
  EXPECT_EQ(c.m_vFlowRun[0].m_vCmdRun[0].m_nRemain, 20);
}

TEST_F(Runner, TimesZeroAndOneEndInTheFirstStepAndUnknownTypesOnlyLast) {
  for (int t : {0, 1}) {
    Charas.clear();
    cStageChara& c = MakeChara({Flow(kTrigNone, {Cmd(kCmdWait, 0)})});
    c.m_vFlowRun[0].m_vCmdRun[0].m_nTime = t;
    FlowCurrent().m_lpChara = &c;
    c.m_vFlowRun[0].Start();
    EXPECT_EQ(c.m_vFlowRun[0].Update(), 1) << t;
  }
  // A type outside the table does nothing for its time.
  cStageChara& c = MakeChara({Flow(kTrigNone, {Cmd(-5, 1), Cmd(77, 1)})});
  for (auto& r : c.m_vFlowRun[0].m_vCmdRun) r.m_nTime = 1;
  FlowCurrent().m_lpChara = &c;
  c.m_vFlowRun[0].Start();
  EXPECT_EQ(c.m_vFlowRun[0].Update(), 0);
  EXPECT_EQ(c.m_vFlowRun[0].Update(), 1);
}

TEST_F(Runner, PauseKeepsTheRemainingTime) {
  cStageChara& c = MakeChara({Flow(kTrigAlways, {Cmd(kCmdWait, 1)})});
  Act(c);
  Act(c);
  cFlowRun& run = c.m_vFlowRun[0];
  ASSERT_TRUE(run.m_bRunning);
  EXPECT_EQ(run.m_vCmdRun[0].m_nRemain, 4);
  run.Pause();
  for (int i = 0; i < 3; ++i) Act(c);
  EXPECT_EQ(run.m_vCmdRun[0].m_nRemain, 4);
  run.Resume();
  Act(c);
  EXPECT_EQ(run.m_vCmdRun[0].m_nRemain, 3);
}

TEST_F(Runner, BeforeStartFlowRunsOnlyItsSimultaneousLaterCommands) {
  // A movement command (type 2) that is simultaneous is below 16 and is
  // skipped; the simultaneous stop command (8) of time 0 is below 16 too.
  cFlowCmd move = MoveCmd(kCmdStraight, 0, 10);
  move.m_bSimul = 1;
  cFlowCmd pending = Cmd(kCmdSetTarget, 0, 1, std::vector<int32_t>(16, 0));
  cStageChara& c = MakeChara({Flow(kTrigBeforeStart, {move, pending, Cmd(kCmdWait, 0)})});
  const double x = c.m_dX;
  c.StartFlowsOnTrigger(kTrigBeforeStart);
  const cFlowRun& run = c.m_vFlowRun[0];
  EXPECT_FALSE(run.m_bRunning);
  EXPECT_FALSE(run.m_vCmdRun[0].m_bDone);
  EXPECT_TRUE(run.m_vCmdRun[1].m_bDone);
  EXPECT_FALSE(run.m_vCmdRun[2].m_bDone);
  EXPECT_EQ(c.m_dSpeedX, 0);
  EXPECT_EQ(c.m_dX, x);
  EXPECT_EQ(FlowCurrent().m_lpChara, nullptr);
}

TEST_F(Runner, CurrentPointersComeBackAfterANestedTrigger) {
  cStageChara& c = MakeChara({Flow(kTrigBlockDown, {Cmd(kCmdWait, 1)})});
  cFlowRun outer;
  cFlowCmdRun outerCmd;
  FlowCurrent() = {&c, &outer, &outerCmd};
  c.StartFlowsOnTrigger(kTrigBlockDown);
  EXPECT_TRUE(c.m_vFlowRun[0].m_bRunning);
  EXPECT_EQ(FlowCurrent().m_lpRun, &outer);
  EXPECT_EQ(FlowCurrent().m_lpCmdRun, &outerCmd);
}

TEST_F(Runner, CalcMoveDistanceAndTime) {
  cFlowCmd cmd = MoveCmd(kCmdStraight, 0, 0);
  cEdMove& m = *cmd.m_pMove;
  MoveDistance(m) = 48;
  MoveTimingMode(m) = 2;
  cFlowCmdRun run;
  run.m_dSpeed = -0.5;
  MoveDistUnit(m) = 1;
  run.CalcMove(cmd, 0);
  EXPECT_EQ(run.m_nTime, 96);
  SystemData.m_bOldMoveTime = 1;
  run.CalcMove(cmd, 0);
  EXPECT_EQ(run.m_nTime, -96);
  SystemData.m_bOldMoveTime = 0;
  MoveDistUnit(m) = 0;  // half blocks: 768 px
  run.m_dSpeed = 1;
  run.CalcMove(cmd, 0);
  EXPECT_EQ(run.m_nTime, 768);
  // No speed: time 0, not an undefined conversion of an infinity.
  run.m_dSpeed = 0;
  run.CalcMove(cmd, 0);
  EXPECT_EQ(run.m_nTime, 0);
  MoveTimingMode(m) = 1;
  run.m_nTime = 0;
  run.CalcMove(cmd, 0);
  EXPECT_EQ(run.m_dSpeed, 0);
  run.m_nTime = 24;
  run.CalcMove(cmd, 0);
  EXPECT_EQ(run.m_dSpeed, 32);
}

TEST_F(Runner, CirclePreparation) {
  cFlowCmd cmd = MoveCmd(kCmdCircle, 10, 10);
  cEdMove& m = *cmd.m_pMove;
  CircleMirror1(m) = 1;
  CircleMirror2(m) = 1;
  MoveDirCode(m) = 1;
  CircleStartAngle(m) = 10;
  CircleEndAngle(m) = 100;
  CircleRadius(m) = 25;
  SetLevel(2, 0.4);  // N = 2
  cStageChara& c = MakeChara({Flow(kTrigNone, {cmd})}, 5, 5, 1, /*dir=*/1);
  const cFlowCmdRun& r = c.m_vFlowRun[0].m_vCmdRun[0];
  EXPECT_EQ(r.m_nDirMode, 1);                 // flipped twice
  EXPECT_EQ(r.m_nStartAngle, (180 + 10) * 2);  // 180 added all the same
  EXPECT_EQ(r.m_nEndAngle, (180 + 100) * 2);
  EXPECT_EQ(r.m_nRadius, 20 * 16 * 2);         // clamped to 20 half blocks
  // Time 0 in mode 0 gives no angular speed instead of an infinite one.
  cFlowCmd zero = cmd;
  zero.m_nTime = 0;
  cStageChara& z = MakeChara({Flow(kTrigNone, {zero})}, 5, 5, 1, 1);
  EXPECT_EQ(z.m_vFlowRun[0].m_vCmdRun[0].m_dSpeed, 0);
}

TEST_F(Runner, JumpTimeIsItsRiseTimeWrittenBack) {
  cFlowCmd jump = Cmd(kCmdJump, 99, 0, {0, 0, 4, 0, 0});
  cStageChara& c = MakeChara({Flow(kTrigNone, {jump})});
  const cFlowCmd& stored = c.m_Def.m_vFlow[0].m_vCmd[0];
  EXPECT_NE(stored.m_nTime, 99);
  EXPECT_EQ(c.m_vFlowRun[0].m_vCmdRun[0].m_nTime, stored.m_nTime * 6);
  EXPECT_LT(c.m_vFlowRun[0].m_vCmdRun[0].m_dSpeed, 0);
}

TEST_F(Runner, GivenFlowsAreNotChanged) {
  cVector<cFlow> palette{Flow(kTrigNone, {Loop(2, 1), Cmd(kCmdJump, 99, 0, {0, 0, 4, 0, 0})})};
  cStageChara& c = MakeChara({});
  c.SetFlows(palette, 1, -1);
  EXPECT_EQ(palette[0].m_vCmd.size(), 2u);
  EXPECT_EQ(palette[0].m_vCmd[1].m_nTime, 99);
  EXPECT_EQ(c.m_Def.m_vFlow[0].m_vCmd.size(), 2u);
}

TEST_F(Runner, InsertingFlowsKeepsOlderRunStates) {
  cStageChara& c = MakeChara({Flow(kTrigAlways, {Cmd(kCmdWait, 5)}), Flow(kTrigNone, {Cmd(kCmdWait, 1)})});
  Act(c);
  const int serial = c.m_vFlowRun[0].m_nSerial;
  cVector<cFlow> more{Flow(kTrigNone, {Cmd(kCmdWait, 2)})};
  c.SetFlows(more, 1, 0);
  ASSERT_EQ(c.m_vFlowRun.size(), 3u);
  EXPECT_EQ(c.m_vFlowRun[1].m_nSerial, serial);
  EXPECT_TRUE(c.m_vFlowRun[1].m_bRunning);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(c.m_vFlowRun[i].m_lpFlow, &c.m_Def.m_vFlow[i]);
    EXPECT_EQ(c.m_vFlowRun[i].m_vCmdRun[0].m_lpCmd, &c.m_Def.m_vFlow[i].m_vCmd[0]);
  }
  EXPECT_EQ(c.m_vFlowRun[0].m_bKeyEdge, 1);  // no key repeat: held keys do not start it
  EXPECT_EQ(c.DeleteFlowsById(0), 0);
  EXPECT_TRUE(c.m_vFlowRun.empty());
}

TEST_F(Runner, AnimationRequests) {
  // One animation of 12 frames up to its hold frame: 2 tenths.
  cDatabase saved = Database;
  Database.m_vAnime.assign(2, cAnimeDef());
  Database.m_vAnime[1].m_vFrame.assign(2, cAnimeFrame());
  Database.m_vAnime[1].m_vFrame[0].m_nTime = 2;
  Database.m_vAnime[1].m_vFrame[1].m_nFlag = 1;
  cFlowCmd anim = Cmd(kCmdWait, 1);
  anim.m_nAnime = 1;
  struct Case {
    int before;  // time in tenths of the command before, -1 none
    int start, skip, length;
  } cases[] = {{5, 18, 0, 12}, {-1, 0, 12, 0}};
  for (const auto& k : cases) {
    std::vector<cFlowCmd> cmds;
    if (k.before >= 0) cmds.push_back(Cmd(kCmdWait, k.before));
    cmds.push_back(anim);
    cStageChara& c = MakeChara({Flow(kTrigNone, cmds)});
    ASSERT_EQ(c.m_vFlowRun[0].m_vAnimeReq.size(), 1u);
    const FlowAnimeReq& r = c.m_vFlowRun[0].m_vAnimeReq[0];
    EXPECT_EQ(r.nStart, k.start);
    EXPECT_EQ(r.nSkip, k.skip);
    EXPECT_EQ(r.nLength, k.length);
  }
  // After a command of 5 sub-steps: start 0, skip 7, length 5.
  cStageChara& c = MakeChara({Flow(kTrigNone, {Cmd(kCmdWait, 1), anim})});
  c.m_vFlowRun[0].m_vCmdRun[0].m_nTime = 5;
  PlanFlowAnimes(c.m_vFlowRun[0]);
  const FlowAnimeReq& r = c.m_vFlowRun[0].m_vAnimeReq[0];
  EXPECT_EQ(r.nStart, 0);
  EXPECT_EQ(r.nSkip, 7);
  EXPECT_EQ(r.nLength, 5);
  Database = saved;
}

TEST_F(Runner, EmptyAnimationSetListOnlyKeepsTheIndex) {
  cDatabase saved = Database;
  Database.m_vAnimeSet.clear();
  cStageChara& c = MakeChara({});
  c.SetAnimeSet(3, 1);
  EXPECT_EQ(c.m_Def.m_nAnimeSet, 3);
  EXPECT_TRUE(c.m_Anim.m_vSeq.empty());
  Database = saved;
}

}  // namespace flow_runner_test
