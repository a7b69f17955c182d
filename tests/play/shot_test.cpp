// The shot object: its set-up from a launch, the sub-step with range,
// lifetime and acceleration, the block test, the sword swing, the links to
// owner and target and the scene's shot pass.
#include "host/close_request.h"
#include "play/map_block.h"
#include "records/database.h"
#include "shot_fixture.h"

namespace play_shot_test {

using ShotObject = ShotStage;

TEST_F(ShotObject, RangeAndLifetimeCountersAtSetUp) {
  struct Case {
    int n, range, speed, life;
    int rangeCount;
    double velX;
    int lifeCount;
  } cases[] = {
      // 16 px shot, range 1 half block (its own width) at 20 px per frame:
      // one frame standing still.
      {2, 1, 200, 0, 2, 0.0, 0},
      {2, 3, 40, 0, 16, 2.0, 0},
      {2, 0, 40, 10, 0, 2.0, 120},
  };
  cStageChara& owner = Owner();
  for (const Case& c : cases) {
    SetLevel(c.n, 0.4);
    scene_.m_lShot.clear();
    Straight(0, 1, c.speed);
    ShotRangeOn(Shot()) = c.range != 0;
    ShotRange(Shot()) = static_cast<int16_t>(c.range);
    ShotLifeOn(Shot()) = c.life != 0;
    ShotLife(Shot()) = static_cast<int16_t>(c.life);
    Fire(owner);
    ASSERT_EQ(scene_.m_lShot.size(), 1u);
    const cShot& s = scene_.m_lShot.front();
    EXPECT_EQ(s.m_nRangeCount, c.rangeCount) << c.range;
    EXPECT_DOUBLE_EQ(s.m_dVelX, c.velX) << c.range;
    EXPECT_EQ(s.m_nLifeCount, c.lifeCount) << c.life;
  }
  // The lifetime of 120 sub-steps ends on the 121st step.
  cShot& s = scene_.m_lShot.front();
  for (int i = 0; i < 120; ++i) ASSERT_EQ(s.Step(), 0) << i;
  EXPECT_EQ(s.Step(), 1);
}

TEST_F(ShotObject, HitBoxCentredInTheCellByTheOwnersKind) {
  StageData.m_nShotW2 = 10;  // shots of stage characters
  StageData.m_nShotH2 = 6;
  StageData.m_nShotW = 4;    // shots of the hero
  StageData.m_nShotH = 4;
  cStageChara& owner = Owner();
  Straight(0, 1, 10);
  Fire(owner);
  const cShot& s = scene_.m_lShot.front();
  EXPECT_EQ(s.m_HitBox[0], 3);
  EXPECT_EQ(s.m_HitBox[1], 5);
  EXPECT_EQ(s.m_HitRect[0], static_cast<int>(s.m_dX) + 3);
  EXPECT_EQ(s.m_HitRect[2], s.m_HitRect[0] + 9);
  EXPECT_EQ(s.m_HitRect[3], s.m_HitRect[1] + 5);
  owner.m_bStageChara = 0;  // as the hero's
  Fire(owner);
  EXPECT_EQ(scene_.m_lShot.back().m_HitBox[0], 6);
}

TEST_F(ShotObject, AccelerationCountsInTheStepAndInTheMove) {
  SetLevel(2, 0.4);
  cStageChara& owner = Owner();
  Straight(0, 1, 40);  // 4 px per frame, 2 per sub-step
  ShotAccelOn(Shot()) = 1;
  ShotAccel(Shot()) = 240;  // 24 px per frame per second
  Fire(owner);
  cShot& s = scene_.m_lShot.front();
  const double a = 24.0 / 2 / 2 / 60;  // per sub-step
  EXPECT_DOUBLE_EQ(s.m_dAccelX, a);
  const double x = s.m_dX;
  ASSERT_EQ(s.Step(), 0);
  s.MoveY();
  s.MoveX();
  EXPECT_DOUBLE_EQ(s.m_dSpeedX, 2 + a + a);
  EXPECT_NEAR(s.m_dX - x, 2 + a + a, 1e-9);
}

TEST_F(ShotObject, RangeEndRuleOneStandsStillWithTheScroll) {
  SetLevel(1, 0.4);
  cStageChara& owner = Owner();
  Straight(0, 1, 40);
  ShotMoveType(Shot()) = 4;  // homing on the hero
  ShotRangeOn(Shot()) = 1;
  ShotRange(Shot()) = 2;     // 32 px - 16 = 16 px at 4 px: 4 sub-steps
  ShotRangeEndRule(Shot()) = 1;
  ShotFollowScroll(Shot()) = 1;
  PlayScrollX().m_dSpeed = 0.5;
  Fire(owner);
  cShot& s = scene_.m_lShot.front();
  for (int i = 0; i < 5; ++i) ASSERT_EQ(s.Step(), 0);
  EXPECT_EQ(ShotMoveType(s.m_Data), 0);
  EXPECT_EQ(s.m_dVelX, 0);
  EXPECT_EQ(s.m_dSpeedX, 0.5);
  ASSERT_EQ(s.Step(), 0);
  EXPECT_EQ(s.m_dSpeedX, 0.5);
}

TEST_F(ShotObject, BlockTestSamplesWideShotsAndReadsOutsideTheMapAsEmpty) {
  cStageChara& owner = Owner();
  Straight(0, 1, 0);
  // A block on map cell (15, 15): world x 480-511.
  cMapBlock& b = MapCellToWrite(15, 15);
  b = cMapBlock();
  b.m_nGraphicNo = 1;
  b.m_nHitKind = 1;
  cShotLaunch l;
  l.nX = 449;
  l.nY = 488;
  // 64 px wide: its corners stand in cells 14 and 16, the sample 32 px in
  // meets the block.
  ShotScale(Shot()) = 4;
  EXPECT_EQ(Launch(owner, l).HitBlocks(), 1);
  ShotPassBlocks(Shot()) = 1;
  EXPECT_EQ(Launch(owner, l).HitBlocks(), 0);
  ShotPassBlocks(Shot()) = 0;
  ShotScale(Shot()) = 1;
  EXPECT_EQ(Launch(owner, l).HitBlocks(), 0);  // 16 px: x 449-464, cell 14 only
  // A shot as wide as the border is not held inside the world; its samples
  // left of the map read as open space.
  const int closes = host::CloseRequestCount();
  ShotScale(Shot()) = 20;
  l.nX = -200;
  cShot& wide = Launch(owner, l);
  EXPECT_LT(wide.m_dX, 0);
  EXPECT_EQ(wide.HitBlocks(), 0);
  EXPECT_EQ(host::CloseRequestCount(), closes);
}

TEST_F(ShotObject, SwordFramesLastTimeTimesSixTimesNPlusOneAndEndWhenTheOwnerIsGone) {
  const auto saved = Database.m_vSwordType;
  cSwordTypeDef type;
  type.m_vFrame.assign(2, cSwordFrame());
  for (cSwordFrame& f : type.m_vFrame) {
    f.m_nTime = 1;
    f.m_nWidth = 20;
    f.m_nHeight = 10;
    f.m_nStored3 = 0;
  }
  Database.m_vSwordType.assign(1, type);
  SetLevel(1, 0.4);
  cFlowCmd sword = ShotCmd(kCmdSword);
  cStageChara& owner = Owner();
  ASSERT_TRUE(SwingSword(owner, run_, *sword.m_pShot));
  ASSERT_EQ(scene_.m_lShot.size(), 1u);
  cShot& s = scene_.m_lShot.front();
  EXPECT_EQ(s.m_bIsShot, 0);
  ASSERT_EQ(owner.m_vChild.size(), 1u);
  EXPECT_EQ(owner.m_vChild[0].nKind, 4);
  int steps = 0;
  while (s.m_nSwordFrame == 0 && steps < 20) {
    ASSERT_EQ(s.Step(), 0);
    ++steps;
  }
  EXPECT_EQ(steps, 7);
  // In front of the owner facing right, centred on it.
  EXPECT_EQ(s.m_nWidth, 20);
  EXPECT_EQ(s.m_dX, PlayScrollX().m_dPos + owner.m_rcScreen[2] + 1);
  for (int i = 0; i < 6; ++i) ASSERT_EQ(s.Step(), 0);
  EXPECT_EQ(s.Step(), 1);  // the last frame is over

  // A dead owner still in play (its death display) keeps swinging; the
  // swing ends in the first sub-step after the owner has left the list.
  ASSERT_TRUE(SwingSword(owner, run_, *sword.m_pShot));
  cShot& t = scene_.m_lShot.back();
  ASSERT_EQ(t.Step(), 0);
  owner.m_bDead = 1;
  EXPECT_EQ(t.Step(), 0);
  EXPECT_EQ(t.m_nStepCount, 2);
  Charas.clear();
  EXPECT_EQ(t.Step(), 1);
  Database.m_vSwordType = saved;
}

TEST_F(ShotObject, OnlyTheListCopyIsLinkedAndErasingUnlinks) {
  cStageChara& owner = Owner();
  cStageChara& target = Owner(10, 5);
  SetCharaTarget(owner, 1, &target, 0);
  Straight(4, 3, 10);  // three shots
  ShotTargetSlot(Shot()) = 1;
  ShotMoveType(Shot()) = 3;  // aims at the target: linked to it
  Fire(owner);
  ASSERT_EQ(scene_.m_lShot.size(), 3u);
  EXPECT_EQ(owner.m_vChild.size(), 3u);
  EXPECT_EQ(target.m_vChild.size(), 3u);
  for (const ChildRef& r : owner.m_vChild) {
    bool inList = false;
    for (cShot& s : scene_.m_lShot) inList = inList || r.lpObj == &s;
    EXPECT_TRUE(inList);
  }
  const int team = scene_.m_lShot.front().m_nTeam;
  EXPECT_EQ(scene_.m_vTeamShot[static_cast<size_t>(team)].size(), 3u);
  EraseShot(scene_.m_lShot, scene_.m_lShot.begin());
  EXPECT_EQ(owner.m_vChild.size(), 2u);
  EXPECT_EQ(target.m_vChild.size(), 2u);
  EXPECT_EQ(scene_.m_vTeamShot[static_cast<size_t>(team)].size(), 2u);
  // Any other movement drops the target.
  ShotMoveType(Shot()) = 0;
  Fire(owner);
  EXPECT_EQ(scene_.m_lShot.back().m_lpTarget, nullptr);
  EXPECT_EQ(target.m_vChild.size(), 2u);
}

TEST_F(ShotObject, ScenePassMovesErasesAtBlocksAndOutsideTheArea) {
  SetLevel(1, 0.4);
  cStageChara& owner = Owner();
  Straight(0, 1, 40);
  Fire(owner);
  cShot& s = scene_.m_lShot.front();
  const double x = s.m_dX;
  scene_.StepShots(2);
  ASSERT_EQ(scene_.m_lShot.size(), 1u);
  EXPECT_EQ(s.m_dX, x + 4);
  // Into a wall.
  cMapBlock& b = MapCellToWrite(DtoI(s.m_dRight + 4) >> 5, s.m_nCellTop);
  b = cMapBlock();
  b.m_nGraphicNo = 1;
  b.m_nHitKind = 1;
  for (int i = 0; i < 10 && !scene_.m_lShot.empty(); ++i) scene_.StepShots(2);
  EXPECT_TRUE(scene_.m_lShot.empty());
  EXPECT_TRUE(owner.m_vChild.empty());
  // Off the view with the deletion switch, on the first sub-step only.
  b = cMapBlock();
  ShotDeleteOutside(Shot()) = 1;
  StageData.m_vArea[4].m_bRight = 1;
  StageData.m_vArea[4].m_nRight = 0;
  Fire(owner);
  scene_.UpdateActivity();  // shots are active, on screen where they show
  EXPECT_EQ(scene_.m_lShot.front().m_bActive, 1);
  EXPECT_EQ(scene_.m_lShot.front().m_bOnScreen, 1);
  scene_.m_lShot.front().m_dX = PlayScrollX().m_dPos + 700;
  scene_.UpdateActivity();
  scene_.StepShots(2);
  EXPECT_EQ(scene_.m_lShot.size(), 1u);
  scene_.StepShots(1);
  EXPECT_TRUE(scene_.m_lShot.empty());
}

}  // namespace play_shot_test
