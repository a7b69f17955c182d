// Status operations: the operand, the value operators on variables,
// statuses and system values, their ranges and after-effects, and the
// on/off states of the second status command.
#include "flow/value_op.h"
#include "flow_fixture.h"
#include "host/random.h"
#include "play/hero.h"

namespace flow_status_test {

class Status : public FlowStage {
 protected:
  void TearDown() override {
    Players.clear();
    FlowStage::TearDown();
  }
  // The 18 parameters of the status command; the keys name the ones a case sets.
  static cFlowCmd Op(std::initializer_list<std::pair<int, int>> set) {
    cFlowCmd c = Cmd(kCmdStatus, 0, 0, std::vector<int32_t>(18, 0));
    for (auto [i, v] : set) c.m_vParam[static_cast<size_t>(i)] = v;
    return c;
  }
  // Status s of the running character (object 0) by operator op with a
  // constant operand.
  static cFlowCmd SetStatus(int s, int op, int v, std::initializer_list<std::pair<int, int>> more = {}) {
    cFlowCmd c = Op({{0, 0}, {3, 0}, {4, s}, {5, op}, {6, 0}, {7, v}});
    for (auto [i, x] : more) c.m_vParam[static_cast<size_t>(i)] = x;
    return c;
  }
  static void St(cChara& c, cFlowCmd cmd) { CmdStatus(c, cmd); }
  static void St2(cChara& c, cFlowCmd cmd) { CmdStatus2(c, cmd); }
  static cHero& MakeHero() {
    Players.clear();
    cHero& h = Players.emplace_back();
    cCharaDef d;
    d.m_nControl = 0;
    d.m_nTeam = 0;
    d.m_nMaxHP = 100;
    h.InitFromData(0, d, 15 * 32, 15 * 32);
    h.m_nHP = 100;
    return h;
  }
};

TEST(ValueOpWidths, SumsWrapBeforeTheClampAndProductsSaturate) {
  struct Case {
    int t, v, op, lo, hi, stored, returned;
  } cases[] = {
      {50000, 50000, 3, -999999, 999999, 999999, 2147483647},
      {50000, -50000, 3, -999999, 999999, -999999, -2147483647 - 1},
      {65536, 65536, 3, -999999, 999999, 999999, 2147483647},  // wraps to 0 in 32 bits
      {5000, 0, 4, 0, 100, 100, 5000},                          // unchanged, still clamped
      {5000, 0, 5, 0, 100, 100, 5000},
      {-7, 3, 5, -10, 10, -1, -1},
      {-2147483647 - 1, -1, 4, -999999, 999999, 999999, 2147483647},
      {2147483647, 1, 1, -999999, 999999, 999999, 2147483647},
      {-7, 50, 6, -10, 10, -4, -4},
  };
  for (const auto& k : cases) {
    int32_t t = k.t;
    EXPECT_EQ(ApplyValueOp(t, k.v, k.op, k.lo, k.hi), k.returned) << k.t << " op " << k.op << " " << k.v;
    EXPECT_EQ(t, k.stored) << k.t << " op " << k.op << " " << k.v;
  }
  int8_t id = 50;
  EXPECT_EQ(ApplyValueOp8(id, 100, 1, 0, 99), -106);
  EXPECT_EQ(id, 0);
  int8_t imp = 10;
  ApplyValueOp8(imp, 16, 3, -20, 20);  // 160 leaves the byte: like signs, the top
  EXPECT_EQ(imp, 20);
  imp = -16;
  ApplyValueOp8(imp, 16, 3, -20, 20);  // -256 would wrap to 0: unlike signs, the bottom
  EXPECT_EQ(imp, -20);
  int16_t mark = 100;
  EXPECT_EQ(ApplyValueOp16(mark, 32700, 1, 0, 119), -32736);
  EXPECT_EQ(mark, 0);
  mark = 7;
  ApplyValueOp16(mark, 65538, 1, 0, 119);  // the operand is taken at 16 bits: +2
  EXPECT_EQ(mark, 9);
}

TEST_F(Status, VariablesStatusesAndSystemValues) {
  cStageChara& c = MakeChara({});
  c.m_Def.m_nMaxHP = 100;
  c.m_nHP = 50;
  // A common and a stage variable, with and without the percentage flag.
  SaveData.m_vVars[5] = 40;
  St(c, Op({{0, 1}, {1, 0}, {2, 5}, {5, 1}, {7, 2}}));
  EXPECT_EQ(SaveData.m_vVars[5], 42);
  stageVars_[9] = 200;
  St(c, Op({{0, 1}, {1, 1}, {2, 9}, {5, 2}, {7, 25}, {14, 1}}));  // 200 - 25% of 200
  EXPECT_EQ(stageVars_[9], 150);
  St(c, Op({{0, 1}, {1, 2}, {2, 9}, {5, 0}, {7, 1}}));  // a third kind changes nothing
  EXPECT_EQ(stageVars_[9], 150);

  // A character variable multiplied past the range.
  c.m_vCharaVar[2] = 50000;
  St(c, SetStatus(0, 3, 50000, {{2, 2}}));
  EXPECT_EQ(c.m_vCharaVar[2], 999999);

  // Maximum HP below the HP lowers the HP.
  St(c, SetStatus(3, 0, 10));
  EXPECT_EQ(c.m_Def.m_nMaxHP, 10);
  EXPECT_EQ(c.m_nHP, 10);

  // HP by percent of the maximum, with the gauge.
  c.m_Def.m_nMaxHP = 200;
  St(c, SetStatus(1, 0, 50, {{15, 1}, {16, 1}}));
  EXPECT_EQ(c.m_nHP, 100);
  EXPECT_GT(c.m_HPGauge.nFrames, 0);

  // HP set to 0 on an invincible character: forced, unless P17.
  c.m_Def.m_nInvincible = 1;
  St(c, SetStatus(1, 0, 0, {{17, 1}}));
  EXPECT_EQ(c.m_nHP, 100);
  St(c, SetStatus(1, 0, 0));
  EXPECT_EQ(c.m_nHP, 0);

  // Byte statuses wrap in their width before the clamp.
  c.m_Def.m_nCharaId = 50;
  St(c, SetStatus(5, 1, 100));
  EXPECT_EQ(c.m_Def.m_nCharaId, 0);
  St(c, SetStatus(5, 0, 256 + 7));  // the operand is narrowed to a byte
  EXPECT_EQ(c.m_Def.m_nCharaId, 7);
  St(c, SetStatus(13, 0, 500));
  EXPECT_EQ(c.m_Def.m_nStopEase, 200);

  // The sight range of a stage character does not change.
  St(c, SetStatus(8, 0, 5));
  EXPECT_EQ(c.m_Def.m_nViewRange, 0);

  // System values: unlimited lives stay unlimited, others are clamped.
  SaveData.m_nLife = kUnlimitedLives;
  St(c, Op({{0, 0}, {3, 5}, {4, 4}, {5, 1}, {7, 1}}));
  EXPECT_EQ(SaveData.m_nLife, kUnlimitedLives);
  SaveData.m_nLife = 98;
  St(c, Op({{0, 0}, {3, 5}, {4, 4}, {5, 1}, {7, 5}}));
  EXPECT_EQ(SaveData.m_nLife, 99);
  timeLeft_ = 10;
  St(c, Op({{0, 0}, {3, 5}, {4, 0}, {5, 1}, {7, 5000}}));
  EXPECT_EQ(timeLeft_, 999);
  StageData.m_bAutoScrollX = 1;
  St(c, Op({{0, 0}, {3, 5}, {4, 1}, {5, 0}, {7, -900}}));
  EXPECT_EQ(StageData.m_nScrollSpeedX, -480);
  EXPECT_LT(PlayScrollX().m_dSpeed, 0);  // the axis scrolls at the new speed
}

TEST_F(Status, Operands) {
  cStageChara& c = MakeChara({});
  cStageChara& other = MakeChara({}, 8, 5);
  other.m_Def.m_nDefence = 33;
  // A status of target slot 2 as the operand; an empty slot 3 ends the command.
  SetCharaTarget(c, 1, &other, 1);
  St(c, Op({{0, 1}, {1, 0}, {2, 1}, {6, 2}, {12, 2}, {13, 11}}));
  EXPECT_EQ(SaveData.m_vVars[1], 33);
  SaveData.m_vVars[1] = 5;
  St(c, Op({{0, 1}, {1, 0}, {2, 1}, {6, 2}, {12, 3}, {13, 11}}));
  EXPECT_EQ(SaveData.m_vVars[1], 5);
  // The sight range of a stage character ends it too.
  St(c, Op({{0, 1}, {1, 0}, {2, 1}, {6, 2}, {12, 0}, {13, 8}}));
  EXPECT_EQ(SaveData.m_vVars[1], 5);
  // A variable operand, then an unknown operand kind, which gives 0.
  stageVars_[4] = -12;
  St(c, Op({{0, 1}, {1, 0}, {2, 1}, {6, 3}, {10, 1}, {11, 4}}));
  EXPECT_EQ(SaveData.m_vVars[1], -12);
  St(c, Op({{0, 1}, {1, 0}, {2, 1}, {6, 7}, {7, 9}}));
  EXPECT_EQ(SaveData.m_vVars[1], 0);
  // A random operand over a reversed range, drawn from the active context:
  // the full int span needs 64 bits and must not fault.
  host::RandContext ctx;
  host::ScopedRandContext use(ctx);
  for (int i = 0; i < 50; ++i) {
    St(c, Op({{0, 1}, {1, 0}, {2, 1}, {6, 1}, {8, 6}, {9, 1}}));
    EXPECT_GE(SaveData.m_vVars[1], 1);
    EXPECT_LE(SaveData.m_vVars[1], 6);
  }
  St(c, Op({{0, 1}, {1, 0}, {2, 1}, {6, 1}, {8, -2147483647 - 1}, {9, 2147483647}}));
  EXPECT_GE(SaveData.m_vVars[1], -999999);
  EXPECT_LE(SaveData.m_vVars[1], 999999);
}

TEST_F(Status, PlayerSightAndTheSecondStatusCommand) {
  cHero& h = MakeHero();
  St(h, SetStatus(8, 0, 3));
  EXPECT_EQ(h.m_Def.m_nViewRange, 3);
  EXPECT_EQ(h.m_nViewRadius, 48);

  cStageChara& c = MakeChara({});
  cStageChara& other = MakeChara({}, 8, 5);
  SetCharaTarget(c, 0, &other, 1);
  auto state = [](int obj, int which, int value) { return Cmd(kCmdStatus2, 0, 0, {obj, which, value}); };
  St2(c, state(0, 1, 1));
  St2(c, state(0, 2, 0));
  St2(c, state(0, 4, 1));
  St2(c, state(0, 6, 1));
  EXPECT_EQ(c.m_Def.m_bTransparent, 1);
  EXPECT_EQ(c.m_Def.m_bFixDir, 0);
  EXPECT_EQ(c.m_Def.m_nInvincible, 1);
  EXPECT_EQ(c.m_bScrollSync, 1);
  St2(c, state(0, 5, 3));
  EXPECT_EQ(c.m_Def.m_nScale, 3);
  EXPECT_EQ(c.m_nWidth, 3 * c.m_nBaseWidth);
  // Vanishing another character: flagged, and the scene's sweep is asked for.
  St2(c, state(1, 0, 1));
  EXPECT_EQ(other.m_bVanish, 1);
  // An empty slot, an unknown state: nothing.
  St2(c, state(2, 1, 0));
  St2(c, state(0, 9, 0));
  EXPECT_EQ(c.m_Def.m_bTransparent, 1);
  // The hero's flying setting; the vanish of a player takes its HP.
  St2(h, state(0, 3, 1));
  EXPECT_EQ(h.m_Def.m_nFlight, 1);
  St2(h, state(0, 0, 1));
  EXPECT_EQ(h.m_nHP, 0);
  // The auto-scroll switch of the vertical axis.
  StageData.m_nScrollSpeedY = 30;
  St2(c, state(5, 1, 1));
  EXPECT_EQ(StageData.m_bAutoScrollY, 1);
  EXPECT_GT(PlayScrollY().m_dSpeed, 0);
}

}  // namespace flow_status_test
