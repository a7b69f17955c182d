// Volleys: bursts and their spawn order, the angle rules (direction codes,
// mirror, spread, explosion), the random spread's draws, the lightning and
// surround positions, and summons placed by a formation.
#include "app/app_init.h"
#include "flow/flow_loops.h"
#include "host/random.h"
#include "play/map_block.h"
#include "records/palette_data.h"
#include "records/stage_data.h"
#include "shot_fixture.h"

namespace play_volley_test {

using Volley = ShotStage;

std::vector<int> DegreesOf(const std::vector<cShot*>& v) {
  std::vector<int> d;
  for (const cShot* s : v) d.push_back(ShotStage::Degrees(*s));
  return d;
}

TEST_F(Volley, DirectionCodesAndAngles) {
  cStageChara& owner = Owner();
  struct Dir {
    int code, deg;
  } dirs[] = {{2, 0}, {3, 180}, {6, 90}, {7, 270}, {8, 45}, {9, 315}, {10, 135}, {11, 225}, {13, 0}};
  Straight(4, 1, 100);  // one shot of an explosion flies at the code's degrees
  for (const Dir& d : dirs) {
    EXPECT_EQ(DirCodeDegrees(d.code), d.deg);
    scene_.m_lShot.clear();
    ShotDirCode(Shot()) = static_cast<int8_t>(d.code);
    Fire(owner);
    ASSERT_EQ(scene_.m_lShot.size(), 1u);
    const cShot& s = scene_.m_lShot.front();
    EXPECT_EQ(Degrees(s), d.deg) << d.code;
    EXPECT_NEAR(std::hypot(s.m_dVelX, s.m_dVelY), 10.0, 1e-12);
  }

  struct Case {
    int kind, n, p1, angle, mirror;
    std::vector<int> deg;
  } cases[] = {
      // Spread of 2 at 30 degrees around the left.
      {2, 2, 30, 0, 0, {345, 15}},
      {2, 3, 20, 0, 0, {340, 0, 20}},
      {4, 8, 0, 0, 0, {0, 45, 90, 135, 180, 225, 270, 315}},
      // Facing right the mirror turns 30 into 330: 0 (left) + 330.
      {4, 1, 0, 30, 1, {330}},
      {4, 1, 0, 30, 0, {30}},
  };
  ShotDirCode(Shot()) = 2;
  for (const Case& c : cases) {
    scene_.m_lShot.clear();
    Straight(c.kind, c.n, 100);
    ShotFormParam(Shot(), 0) = static_cast<int16_t>(c.p1);
    ShotAngle(Shot()) = static_cast<int16_t>(c.angle);
    ShotAngleMirror(Shot()) = static_cast<int8_t>(c.mirror);
    Fire(owner);
    EXPECT_EQ(DegreesOf(Shots()), c.deg) << c.kind << " " << c.n;
  }
}

TEST_F(Volley, BurstsSpawnInOrderWithTheirStepsAndOneSpreadDrawEach) {
  cStageChara& owner = Owner();
  Straight(4, 3, 100);
  ShotBurstsLess1(Shot()) = 1;
  ShotSpeedStep(Shot()) = 20;
  scene_.m_nShotSerial = 7;
  Fire(owner);
  const auto v = Shots();
  ASSERT_EQ(v.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(v[static_cast<size_t>(i)]->m_nSerial, 7 + i);
    EXPECT_EQ(v[static_cast<size_t>(i)]->m_nLevel, i / 3);
  }
  EXPECT_NEAR(std::hypot(v[0]->m_dVelX, v[0]->m_dVelY), 10.0, 1e-12);
  EXPECT_NEAR(std::hypot(v[3]->m_dVelX, v[3]->m_dVelY), 12.0, 1e-12);
  EXPECT_EQ(scene_.m_nShotSerial, 13);

  // A spread draws once per burst and once more after the last one.
  auto draws = [&](int bursts, int spread) {
    host::RandContext ctx{12345};
    host::ScopedRandContext use(ctx);
    ShotBurstsLess1(Shot()) = static_cast<int8_t>(bursts - 1);
    ShotSpread(Shot()) = static_cast<int16_t>(spread);
    Fire(owner);
    uint32_t seed = 12345;
    for (int n = 0; n < 100; ++n) {
      if (seed == ctx.seed) return n;
      seed = seed * 214013u + 2531011u;
    }
    return -1;
  };
  EXPECT_EQ(draws(3, 10), 4);
  EXPECT_EQ(draws(1, 10), 2);
  EXPECT_EQ(draws(3, 0), 0);
}

TEST_F(Volley, LightningLinesStandAroundTheTargetsLine) {
  cStageChara& owner = Owner();
  Straight(3, 2, 100);
  ShotDirCode(Shot()) = 3;    // from the left edge of the view
  ShotFormTarget(Shot()) = 2; // the owner's own line
  ShotFormParam(Shot(), 1) = 2;  // two lines
  ShotFormParam(Shot(), 2) = 1;  // 16 px apart
  Fire(owner);
  const auto v = Shots();
  ASSERT_EQ(v.size(), 4u);
  const int sx = DtoI(PlayScrollX().m_dPos), sy = DtoI(PlayScrollY().m_dPos);
  const int pcy = owner.m_rcScreen[1] + (owner.m_nSpriteH >> 1);
  const int y0 = sy + pcy - 8 - 8;
  // Each position of the sweep, then each line.
  const int want[4][2] = {{sx, y0}, {sx, y0 + 16}, {sx + 16, y0}, {sx + 16, y0 + 16}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v[static_cast<size_t>(i)]->m_dX, want[i][0]) << i;
    EXPECT_EQ(v[static_cast<size_t>(i)]->m_dY, want[i][1]) << i;
    EXPECT_EQ(Degrees(*v[static_cast<size_t>(i)]), 180);
  }
  // Without a target in the aim slot nothing is fired.
  scene_.m_lShot.clear();
  ShotFormTarget(Shot()) = 0;
  Fire(owner);
  EXPECT_TRUE(scene_.m_lShot.empty());
}

TEST_F(Volley, SurroundStandsOnTheCircleAndFliesInward) {
  cStageChara& owner = Owner();
  Straight(5, 4, 100);
  ShotDirCode(Shot()) = 2;
  ShotFormTarget(Shot()) = 2;
  const int qx = DtoI(PlayScrollX().m_dPos) + owner.m_rcScreen[0] + (owner.m_nSpriteW >> 1) - 8;
  const int qy = DtoI(PlayScrollY().m_dPos) + owner.m_rcScreen[1] + (owner.m_nSpriteH >> 1) - 8;
  Fire(owner);  // radius 0: every shot on the centre
  for (const cShot* s : Shots()) {
    EXPECT_EQ(s->m_dX, qx);
    EXPECT_EQ(s->m_dY, qy);
  }
  scene_.m_lShot.clear();
  ShotFormParam(Shot(), 0) = 2;  // 32 px
  Fire(owner);
  const auto v = Shots();
  ASSERT_EQ(v.size(), 4u);
  // 0, 90, 180, 270 degrees; + 0.5 then truncated toward zero.
  const int want[4][2] = {{32, 0}, {0, 32}, {-31, 0}, {0, -31}};
  const int deg[4] = {0, 90, 180, 270};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v[static_cast<size_t>(i)]->m_dX, qx + want[i][0]) << i;
    EXPECT_EQ(v[static_cast<size_t>(i)]->m_dY, qy + want[i][1]) << i;
    EXPECT_EQ(Degrees(*v[static_cast<size_t>(i)]), deg[i]) << i;
  }
}

TEST_F(Volley, RowBesideTheOwnerAndAimAtTheTarget) {
  cStageChara& owner = Owner();
  cStageChara& target = Owner(5, 1);  // straight above
  SetCharaTarget(owner, 0, &target, 0);
  Straight(0, 3, 100);
  ShotFormParam(Shot(), 0) = 1;  // 16 px between shots
  Fire(owner);
  const auto v = Shots();
  ASSERT_EQ(v.size(), 3u);
  const int sx = DtoI(PlayScrollX().m_dPos), sy = DtoI(PlayScrollY().m_dPos);
  const int cy = owner.m_rcScreen[1] + (owner.m_nSpriteH >> 1);
  EXPECT_EQ(v[0]->m_dX, sx + owner.m_rcScreen[2] + 1);
  EXPECT_EQ(v[0]->m_dY, sy + cy - 16 - 3 * 8);
  EXPECT_EQ(v[1]->m_dY, v[0]->m_dY + 32);
  EXPECT_EQ(Degrees(*v[0]), 180);
  // Aimed: the row stands, the course turns toward the target above.
  scene_.m_lShot.clear();
  ShotPerRow(Shot()) = 1;
  ShotAim(Shot()) = 1;
  Fire(owner);
  const cShot& s = scene_.m_lShot.front();
  EXPECT_GT(Degrees(s), 45);  // up and a little left
  EXPECT_LT(Degrees(s), 90);
}

TEST_F(Volley, SummonsPlaceWhatTheFormationSays) {
  const cPaletteData saved = CommonPalette;
  cStageChara& owner = Owner();
  // A block put beside the owner.
  cFlowCmd block = ShotCmd(kCmdSummonBlock);
  cBlockDef wall;
  wall.m_nGraphicNo = 3;
  wall.m_nHitKind = 1;
  CommonPalette.m_vBlock.assign(2, cBlockDef());
  CommonPalette.m_vBlock[1] = wall;
  SummonIndex(*block.m_pShot) = 1;
  ShotPerRow(*block.m_pShot) = 1;
  run_.m_lpCmd = &block;
  FireBlockSummonShot(owner, run_, *block.m_pShot);
  const int bx = DtoI(PlayScrollX().m_dPos + owner.m_rcScreen[2] + 1 + 16.5) >> 5;
  const int by = DtoI(PlayScrollY().m_dPos + owner.m_rcScreen[1] + (owner.m_nSpriteH >> 1) - 16 + 16.5) >> 5;
  EXPECT_EQ(MapCellAt(bx, by).m_nGraphicNo, 3);
  // An index outside the palette summons nothing.
  SummonIndex(*block.m_pShot) = 5;
  FireBlockSummonShot(owner, run_, *block.m_pShot);

  // A character that belongs to the owner's side, linked to it.
  cFlowCmd chara = ShotCmd(kCmdSummonChara);
  cCharaDef def;
  def.m_nControl = 1;
  def.m_nTeam = 3;
  def.m_nFlight = 1;
  CommonPalette.m_vChara.assign(2, cCharaDef());
  CommonPalette.m_vChara[1] = def;
  SummonIndex(*chara.m_pShot) = 1;
  ShotPerRow(*chara.m_pShot) = 1;
  ShotDirCode(*chara.m_pShot) = 1;  // behind the owner: the left
  SummonTeamChoice(*chara.m_pShot) = 1;
  SummonLifeOn(*chara.m_pShot) = 1;
  SummonLife(*chara.m_pShot) = 5;
  run_.m_lpCmd = &chara;
  const size_t before = Charas.size();
  FireCharaSummonShot(owner, run_, *chara.m_pShot);
  ASSERT_EQ(Charas.size(), before + 1);
  cStageChara& c = Charas.back();
  EXPECT_EQ(c.m_nTeam, owner.m_nTeam);
  EXPECT_EQ(c.m_lpParent, &owner);
  EXPECT_EQ(c.m_nLifeTime, 5 * 6 * StageData.m_nSubSteps);
  EXPECT_LT(c.m_dX, owner.m_dX);
  EXPECT_EQ(scene_.m_vTeamChara[static_cast<size_t>(owner.m_nTeam)].back(), &c);
  // Not a stage character: nothing.
  CommonPalette.m_vChara[1].m_nControl = 0;
  FireCharaSummonShot(owner, run_, *chara.m_pShot);
  EXPECT_EQ(Charas.size(), before + 1);
  for (auto& l : scene_.m_vTeamChara) l.clear();
  Charas.pop_back();
  CommonPalette = saved;
}

// Every character made holds its own copy of its definition's flows, which
// the stage start unrolled once. Summons stop where the characters alive
// would hold more commands than the stage read lets a stage start unroll
// (a definition that unrolls to its own bound, summoned every frame, took
// all the memory); one that goes makes room for the next.
TEST_F(Volley, SummonsStopAtTheCommandsTheStageMayHold) {
  const cPaletteData saved = CommonPalette;
  cStageChara& owner = Owner();
  cFlow looped;
  looped.m_nTrigger = kTrigNone;
  cFlowCmd loop;
  loop.m_nType = kCmdLoop;
  loop.m_vParam.assign({65536, 1});
  looped.m_vCmd.assign({loop, cFlowCmd()});
  cFlow single;
  single.m_nTrigger = kTrigNone;
  single.m_vCmd.assign(1, cFlowCmd());
  cCharaDef def;
  def.m_nControl = 1;
  def.m_nFlight = 1;
  def.m_vFlow.assign(4, looped);
  def.m_vFlow.push_back(single);
  CommonPalette.m_vChara.assign(2, cCharaDef());
  CommonPalette.m_vChara[1] = def;
  ExpandDefinitionLoops(CommonPalette.m_vChara);
  // A quarter of the stage's bound and one more: three fit, four do not.
  ASSERT_EQ(FlowCmdCount(CommonPalette.m_vChara[1].m_vFlow), kMaxStageUnrolledCmds / 4 + 1);
  cFlowCmd chara = ShotCmd(kCmdSummonChara);
  SummonIndex(*chara.m_pShot) = 1;
  ShotPerRow(*chara.m_pShot) = 1;
  ShotDirCode(*chara.m_pShot) = 1;
  run_.m_lpCmd = &chara;
  const size_t before = Charas.size();
  const int64_t held = cChara::HeldFlowCmdsTotal();
  for (int i = 0; i < 6; ++i) FireCharaSummonShot(owner, run_, *chara.m_pShot);
  ASSERT_EQ(Charas.size(), before + 3);
  EXPECT_EQ(Charas.back().HeldFlowCmds(), kMaxStageUnrolledCmds / 4 + 1);
  EXPECT_EQ(cChara::HeldFlowCmdsTotal(), held + 3 * (kMaxStageUnrolledCmds / 4 + 1));
  for (auto& l : scene_.m_vTeamChara) l.clear();
  Charas.pop_back();
  EXPECT_EQ(cChara::HeldFlowCmdsTotal(), held + 2 * (kMaxStageUnrolledCmds / 4 + 1));
  FireCharaSummonShot(owner, run_, *chara.m_pShot);
  FireCharaSummonShot(owner, run_, *chara.m_pShot);
  EXPECT_EQ(Charas.size(), before + 3);
  for (auto& l : scene_.m_vTeamChara) l.clear();
  while (Charas.size() > before) Charas.pop_back();
  EXPECT_EQ(cChara::HeldFlowCmdsTotal(), held);
  CommonPalette = saved;
}

}  // namespace play_volley_test
