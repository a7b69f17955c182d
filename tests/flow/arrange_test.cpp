// Arrangements: pending changes applied to the next command, clamped to the
// parameter-range table.
#include "flow/arrange.h"
#include "flow/value_op.h"
#include "host/cp932.h"
#include "flow_fixture.h"

namespace flow_arrange_test {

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

// The whole table, row by row: label, range and, for the rows that name an
// integer parameter, that parameter. The formation and movement rows take
// their range from the shot's kinds: here a "落雷" shot (formation 3) with
// the wave movement (8).
TEST_F(Arrange, TableRowByRow) {
  constexpr int F = -2;  // a field of the move or shot part
  struct Row {
    int type;
    const char* label;  // UTF-8
    int lo, hi;
    int param;  // the integer parameter written, or F
  } rows[] = {
      {2, "目標X(bl)", -640, 640, F}, {2, "目標X(dot)", -640, 640, F}, {2, "目標Y(bl)", -640, 640, F},
      {2, "目標Y(dot)", -640, 640, F}, {2, "角度", -7200, 7200, F}, {2, "分身値による増加角度", -7200, 7200, F},
      {5, "目標X(bl)", -640, 640, F}, {5, "目標X(dot)", -640, 640, F}, {5, "目標Y(bl)", -640, 640, F},
      {5, "目標Y(dot)", -640, 640, F}, {5, "角度", -7200, 7200, F}, {5, "分身値による増加角度", -7200, 7200, F},
      {6, "誘導性能の悪さ", 0, 10, F}, {6, "分身値による増加誘導性能の悪さ", 0, 10, F},
      {6, "目標X(bl)", -640, 640, F}, {6, "目標X(dot)", -640, 640, F}, {6, "目標Y(bl)", -640, 640, F},
      {6, "目標Y(dot)", -640, 640, F},
      {11, "グラフィック", 1, 120, F}, {11, "Z座標", 0, 7, F}, {11, "フォーメーション固有1", 0, 40, F},
      {11, "フォーメーション固有2", 1, 50, F}, {11, "フォーメーション固有3", 0, 40, F}, {11, "発射数", 1, 127, F},
      {11, "発射数に対する分身数", 0, 20, F}, {11, "角度のズレ", -7200, 7200, F},
      {11, "分身値による角度のズレ", -7200, 7200, F}, {11, "分散角度", 0, 180, F},
      {11, "発射位置のズレX(dot)", -640, 640, F}, {11, "分身値による発射位置のズレX(dot)", -640, 640, F},
      {11, "発射位置のズレY(dot)", -640, 640, F}, {11, "分身値による発射位置のズレY(dot)", -640, 640, F},
      {11, "勢力", 0, 7, F}, {11, "移動タイプ固有1", 0, 100, F}, {11, "移動タイプ固有2", 0, 100, F},
      {11, "移動タイプ固有3", 0, 359, F}, {11, "速度", -200, 200, F}, {11, "分身値による増加速度", -200, 200, F},
      {11, "加速度", -200, 200, F}, {11, "分身値による増加加速度", -200, 200, F}, {11, "飛距離(hbl)", 0, 64, F},
      {11, "分身値による増加飛距離", -40, 40, F}, {11, "存在時間(1/10s)", 1, 999, F},
      {11, "分身値よる増加存在時間", -99, 99, F}, {11, "消滅値", 1, 9, F}, {11, "威力", -999999, 999999, F},
      {11, "衝撃", -20, 20, F},
      {12, "勢力", 0, 7, F}, {12, "Z座標", 0, 7, F}, {12, "威力", -999999, 999999, F}, {12, "衝撃", -20, 20, F},
      {13, "フォーメーション固有1", 0, 40, F}, {13, "フォーメーション固有2", 1, 50, F},
      {13, "フォーメーション固有3", 0, 40, F}, {13, "数", 1, 127, F}, {13, "召喚位置のズレX(dot)", -640, 640, F},
      {13, "召喚位置のズレY(dot)", -640, 640, F},
      {14, "存在時間(1/10s)", 1, 9999, F}, {14, "勢力", 0, 7, F}, {14, "フォーメーション固有1", 0, 40, F},
      {14, "フォーメーション固有2", 1, 50, F}, {14, "フォーメーション固有3", 0, 40, F}, {14, "数", 1, 127, F},
      {14, "召喚位置のズレX(dot)", -640, 640, F}, {14, "召喚位置のズレY(dot)", -640, 640, F},
      {15, "存在時間(1/10s)", 1, 9999, F}, {15, "フォーメーション固有1", 0, 40, F},
      {15, "フォーメーション固有2", 1, 50, F}, {15, "フォーメーション固有3", 0, 40, F}, {15, "数", 1, 127, F},
      {15, "召喚位置のズレX(dot)", -640, 640, F}, {15, "召喚位置のズレY(dot)", -640, 640, F},
      {17, "次のステージの番号", 1, 99, 1}, {17, "次のステージの初期位置X(bl)", 0, 999, 6},
      {17, "次のステージの初期位置Y(bl)", 0, 999, 7}, {17, "クリア後のワールドマップの位置X", 0, 999, 3},
      {17, "クリア後のワールドマップの位置Y", 0, 999, 4},
      {19, "メッセージID", 0, 999, 13}, {19, "座標X(bl)", 0, 20, 1}, {19, "座標Y(bl)", 0, 15, 2},
      {19, "表示位置のズレX(dot)", -999, 999, 3}, {19, "表示位置のズレY(dot)", -999, 999, 4},
      {20, "距離(hbl)", 0, 64, F}, {20, "分身値による増加距離(hbl)", -40, 40, F}, {20, "目標X(bl)", -640, 640, F},
      {20, "目標Y(bl)", -640, 640, F}, {20, "目標Xのズレ(dot)", -640, 640, F},
      {20, "目標Yのズレ(dot)", -640, 640, F},
      {21, "対象勢力", 0, 7, 2}, {21, "対象キャラID", 0, 99, 10}, {21, "キャラ変数と比較する数値", -999999, 999999, 13},
      {22, "乱数の最小値", -999999, 999999, 8}, {22, "乱数の最大値", -999999, 999999, 9},
      {24, "対象勢力", 0, 7, 1},
      {26, "グラフィック", 1, 119, 1}, {26, "ズレ", -999, 999, 2},
      {29, "座標X(bl)", 0, 511, 2}, {29, "座標Y(bl)", 0, 511, 3}, {29, "表示位置のズレX(dot)", -999, 999, 4},
      {29, "表示位置のズレY(dot)", -999, 999, 5}, {29, "表示倍率(%)", 1, 1000, 6},
      {32, "ピクチャーID", 0, 999, 13}, {32, "座標X(bl)", 0, 511, 2}, {32, "座標Y(bl)", 0, 511, 3},
      {32, "表示位置のズレX(dot)", -999, 999, 4}, {32, "表示位置のズレY(dot)", -999, 999, 5},
      {32, "表示倍率(%)", 1, 1000, 7},
      {33, "R", 0, 255, 0}, {33, "G", 0, 255, 1}, {33, "B", 0, 255, 2}, {33, "%", 0, 100, 3},
      {34, "背景番号", 1, 8, 0},
  };
  ASSERT_EQ(std::size(rows), 112u);
  ASSERT_EQ(ArrangeTable.size(), 40u);
  std::vector<int> count(40, 0);
  for (const Row& r : rows) {
    const int row = count[static_cast<size_t>(r.type)]++;
    SCOPED_TRACE(testing::Message() << "type " << r.type << " row " << row);
    ASSERT_LT(static_cast<size_t>(row), ArrangeTable[static_cast<size_t>(r.type)].size());
    std::string label;
    ASSERT_TRUE(host::Utf8ToCp932(r.label, label));
    EXPECT_EQ(ArrangeTable[static_cast<size_t>(r.type)][static_cast<size_t>(row)].m_strLabel, label);
    cFlowCmd cmd = Cmd(r.type, 1, 0, std::vector<int32_t>(18, 0));
    NewEdMove(cmd.m_pMove);
    NewEdShot(cmd.m_pShot);
    ShotFormation(*cmd.m_pShot) = 3;
    ShotMoveType(*cmd.m_pShot) = 8;
    int lo = 0, hi = 0;
    ASSERT_TRUE(ArrangeRange(cmd, r.type, row, lo, hi));
    EXPECT_EQ(lo, r.lo);
    EXPECT_EQ(hi, r.hi);
    // The row's field takes a value and gives it back; a parameter row
    // writes its parameter and no other.
    ASSERT_NE(ArrangeSetTable[r.type], nullptr);
    ArrangeSetTable[r.type](cmd, row, 5);
    EXPECT_EQ(ArrangeGetTable[r.type](cmd, row), 5);
    if (r.param != F) {
      std::vector<int32_t> want(18, 0);
      want[static_cast<size_t>(r.param)] = 5;
      EXPECT_EQ(std::vector<int32_t>(cmd.m_vParam.begin(), cmd.m_vParam.end()), want);
    }
  }
  // No type has more rows than those; 3, 4 and 7 have empty accessors and
  // no rows, the rest none at all.
  for (int type = 0; type < 40; ++type) {
    EXPECT_EQ(ArrangeTable[static_cast<size_t>(type)].size(), static_cast<size_t>(count[static_cast<size_t>(type)]))
        << type;
    const bool empty = type == 3 || type == 4 || type == 7;
    EXPECT_EQ(ArrangeSetTable[type] != nullptr, count[static_cast<size_t>(type)] > 0 || empty) << type;
  }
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

}  // namespace flow_arrange_test
