// Arrangements: pending changes applied to the next command, clamped to the
// parameter-range table.
#include "flow/arrange.h"
#include "flow/value_op.h"
#include "flow_fixture.h"

namespace {

class Arrange : public FlowStage {
 protected:
  void SetUp() override {
    FlowStage::SetUp();
    InitArrangeTable();
  }
  // {target type, row, operator, operand kind, variable}
  static cFlowCmd ArrangeCmd(int type, int row, int op, int kind, int var) {
    return Cmd(kCmdArrange, 0, 1, {type, row, op, kind, var});
  }
};

TEST_F(Arrange, TableShape) {
  ASSERT_EQ(ArrangeTable.size(), 40u);
  EXPECT_EQ(ArrangeTable[11].size(), 29u);
  EXPECT_EQ(ArrangeTable[3].size(), 0u);
  EXPECT_EQ(ArrangeTable[33][3].m_nMax, 100);
}

TEST_F(Arrange, ValuesClampedToTheirRows) {
  cStageChara& c = MakeChara({});
  SaveData.m_vVars[1] = 10;
  SaveData.m_vVars[2] = 2;
  cFlowCmd msg = Cmd(kCmdMessage, 1, 0, std::vector<int32_t>(18, 0));
  msg.m_vParam[13] = 995;
  ApplyArrange(msg, {19, 0, 1, 0, 1}, &c);
  EXPECT_EQ(msg.m_vParam[13], 999);

  cFlowCmd shot = Cmd(kCmdShot);
  NewEdShot(shot.m_pShot);
  ShotPerRow(*shot.m_pShot) = 100;
  ApplyArrange(shot, {11, 5, 3, 0, 2}, &c);
  EXPECT_EQ(ShotPerRow(*shot.m_pShot), 127);

  // The second formation row: 1..50 for kind 3, forced to 0 for kind 0.
  ShotFormation(*shot.m_pShot) = 3;
  ApplyArrange(shot, {11, 3, 0, 0, 1}, &c);
  EXPECT_EQ(ShotFormParam(*shot.m_pShot, 1), 10);
  SaveData.m_vVars[3] = 80;
  ApplyArrange(shot, {11, 3, 0, 0, 3}, &c);
  EXPECT_EQ(ShotFormParam(*shot.m_pShot, 1), 50);
  ShotFormation(*shot.m_pShot) = 0;
  ApplyArrange(shot, {11, 3, 0, 0, 1}, &c);
  EXPECT_EQ(ShotFormParam(*shot.m_pShot, 1), 0);

  // Kinds outside the formation (0-5) and movement (0-9) tables: 0..0.
  for (int kind : {-1, 6, 127}) {
    ShotFormation(*shot.m_pShot) = static_cast<int8_t>(kind);
    ShotMoveType(*shot.m_pShot) = static_cast<int8_t>(kind == 6 ? 10 : kind);
    ApplyArrange(shot, {11, 2, 0, 0, 1}, &c);
    ApplyArrange(shot, {11, 15, 0, 0, 1}, &c);
    EXPECT_EQ(ShotFormParam(*shot.m_pShot, 0), 0) << kind;
    EXPECT_EQ(ShotMoveParam(*shot.m_pShot, 0), 0) << kind;
  }
  ShotMoveType(*shot.m_pShot) = 8;  // wave: the third row is 0..359
  ApplyArrange(shot, {11, 17, 0, 0, 3}, &c);
  EXPECT_EQ(ShotMoveParam(*shot.m_pShot, 2), 80);

  // Common variable 0, another type, a row past the table: nothing.
  ShotPerRow(*shot.m_pShot) = 5;
  ApplyArrange(shot, {11, 5, 0, 0, 0}, &c);
  ApplyArrange(shot, {12, 5, 0, 0, 1}, &c);
  ApplyArrange(shot, {11, 99, 0, 0, 1}, &c);
  EXPECT_EQ(ShotPerRow(*shot.m_pShot), 5);
}

TEST_F(Arrange, PendingEntriesApplyInOrderToTheNextCommandOnly) {
  SaveData.m_vVars[1] = 7;
  stageVars_[1] = 3;
  cFlowCmd shot = Cmd(kCmdShot);
  NewEdShot(shot.m_pShot);
  cFlowCmd move = MoveCmd(kCmdStraight, 1, 10);
  // Set the angle to C1, then add S1; an arrangement of the shot's angle
  // before the move is dropped when the move starts.
  cStageChara& c = MakeChara({Flow(kTrigNone, {ArrangeCmd(11, 7, 0, 0, 1), ArrangeCmd(11, 7, 1, 1, 1), shot,
                                               ArrangeCmd(11, 7, 0, 0, 1), move, shot})});
  FlowCurrent().m_lpChara = &c;
  cFlowRun& run = c.m_vFlowRun[0];
  run.Start();
  for (int i = 0; i < 200 && !run.Update(); ++i) {
  }
  const auto& cmds = c.m_Def.m_vFlow[0].m_vCmd;
  EXPECT_EQ(ShotAngle(*cmds[2].m_pShot), 10);
  EXPECT_EQ(ShotAngle(*cmds[5].m_pShot), 0);
  EXPECT_TRUE(run.m_lArrange.empty());
}

TEST(ValueOp, Operators) {
  struct Case {
    int t, v, op, lo, hi, stored;
  } cases[] = {
      {5, 3, 0, 0, 10, 3},   {5, 3, 1, 0, 10, 8},   {5, 9, 2, 0, 10, 0},     {100, 2, 3, 1, 127, 127},
      {7, 0, 4, 0, 10, 7},   {7, 2, 4, 0, 10, 3},   {-7, 2, 5, -10, 10, -1}, {7, 0, 5, 0, 10, 7},
      {7, 50, 6, 0, 10, 4},  {7, 1, 9, 0, 10, 7},   {70000, 70000, 3, 0, 999999, 999999},
  };
  for (const auto& k : cases) {
    int32_t t = k.t;
    ApplyValueOp(t, k.v, k.op, k.lo, k.hi);
    EXPECT_EQ(t, k.stored) << k.t << " " << k.op << " " << k.v;
  }
}

}  // namespace

namespace {

TEST_F(Arrange, ItemArrangementsWaitInPlayerOnesList) {
  Players.clear();
  cHero& hero = Players.emplace_back();
  cCharaDef d;
  d.m_nControl = 0;
  hero.InitFromData(0, d, 15 * 32, 15 * 32);
  SaveData.m_vVars[1] = 42;
  // An item command's arrangement of the status command's random minimum
  // (type 22 row 0), then the item's status command (item type 7).
  cFlowCmd arrange = ArrangeCmd(22, 0, 0, 0, 1);
  arrange.m_nSet = 1;
  arrange.m_nType = 23;
  EXPECT_EQ(CmdArrange(hero, arrange), 0);
  ASSERT_EQ(hero.m_lArrange.size(), 1u);
  cVector<cFlowCmd> list(1, Cmd(7, 0, 0, std::vector<int32_t>(18, 0)));
  list[0].m_nSet = 1;
  hero.RunCmdList(list);
  EXPECT_EQ(list[0].m_vParam[8], 42);
  EXPECT_TRUE(hero.m_lArrange.empty());
  // The flow's own list is untouched by item arrangements, and an entry
  // whose operand kind is outside 0-2 does nothing.
  ApplyArrange(list[0], {22, 0, 0, 3, 1}, &hero);
  ApplyArrange(list[0], {22, 0, 0, -1, 1}, &hero);
  EXPECT_EQ(list[0].m_vParam[8], 42);
  Players.clear();
}

}  // namespace
