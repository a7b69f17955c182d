// The hero on a map: its boxes, standing, walking into walls, falling off a
// ledge and into a pit, the jump and its variants, the camera and the view
// clamp, and the flying switch.
#include "play/hero.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/dtoi.h"
#include "map_fixture.h"
#include "play/scene_stage.h"

namespace play_hero_test {

using Hero = PlayMap;

TEST_F(Hero, ItemCommandListStopsOnceHpIsGone) {
  cHero& h = MakeHero(3, 4);
  cVector<cFlowCmd> list(3);
  for (cFlowCmd& c : list) c.m_nSet = 1;
  EXPECT_EQ(h.RunCmdList(list), 0);
  h.m_nHP = 0;
  EXPECT_EQ(h.RunCmdList(list), 2);
}

TEST_F(Hero, BoxesFromTheStageDefaults) {
  cHero& h = MakeHero(3, 4);
  EXPECT_EQ(h.m_nOffsetX, 8);
  EXPECT_EQ(h.m_nOffsetY, 8);
  EXPECT_EQ(h.m_nWidth, 16);
  EXPECT_EQ(h.m_nHeight, 24);
  struct Box {
    const cHitBox& b;
    int x, y, w, h;
  } boxes[] = {{h.m_HitChara, 0, 0, 16, 24}, {h.m_HitShot, 2, 4, 12, 8}, {h.m_HitPick, 0, 0, 16, 16}};
  for (const Box& e : boxes) {
    EXPECT_EQ(e.b.nOffsetX, e.x);
    EXPECT_EQ(e.b.nOffsetY, e.y);
    EXPECT_EQ(e.b.nWidth, e.w);
    EXPECT_EQ(e.b.nHeight, e.h);
  }
  // The body box is centred in the cell, at its bottom or in its middle.
  StageData.m_nHeroBoxAW = 20;
  StageData.m_nHeroBoxAH = 28;
  int x = 0, y = 0, w = 0, hh = 0;
  h.GetBoxOffsets(x, y, w, hh);
  EXPECT_EQ(x, 6);
  EXPECT_EQ(y, 4);
  StageData.m_nHeroAlignA = 0;
  h.GetBoxOffsets(x, y, w, hh);
  EXPECT_EQ(x, 6);
  EXPECT_EQ(y, 2);
}

TEST_F(Hero, HitBoxDisplayLargestFirstTiesInBuildOrder) {
  StageData.m_vHitBoxShow[1] = 2;
  StageData.m_vHitBoxColor[1] = 5;
  cHero& h = MakeHero(3, 4);
  auto kinds = [] {
    std::vector<int> k;
    for (const HitBoxShow& e : Players.front().m_vHitBoxShow) k.push_back(e.nKind);
    return k;
  };
  EXPECT_EQ(kinds(), (std::vector<int>{0, 1, 2, 3}));  // 384, 384, 256, 96 pixels
  EXPECT_EQ(h.m_vHitBoxShow[1].nMode, 2);
  EXPECT_EQ(h.m_vHitBoxShow[1].nColor, 5);
  StageData.m_nHeroBoxAH = StageData.m_nHeroH = 16;
  StageData.m_nHeroBox1W = StageData.m_nHeroBox1H = 16;
  MakeHero(3, 4);
  EXPECT_EQ(kinds(), (std::vector<int>{0, 2, 1, 3}));
}

TEST_F(Hero, StandsOnTheFloorWithoutStartingToFall) {
  Floor(5);
  cHero& h = MakeHero(3, 4);
  const double y0 = h.m_dY;
  for (int i = 0; i < 200; ++i) ASSERT_EQ(HeroStep(h), 0) << i;
  EXPECT_EQ(DtoI(h.m_dBottom), CellTop(5) - 1);
  EXPECT_NEAR(h.m_dY, y0, 1.0);
  EXPECT_EQ(h.m_bFalling, 0);
  EXPECT_LT(h.m_nNoGroundCount, 8 * 2);
}

TEST_F(Hero, WalksIntoAWallAndStopsAgainstIt) {
  Floor(5);
  for (int y = 0; y <= 4; ++y) Put(8, y);
  cHero& h = MakeHero(3, 4);
  bool touched = false;
  for (int i = 0; i < 200; ++i) {
    h.m_dAccelX = 1.5;
    ASSERT_EQ(HeroStep(h), 0);
    touched = touched || h.m_bContactR;
  }
  EXPECT_TRUE(touched);
  EXPECT_EQ(DtoI(h.m_dRight), CellLeft(8) - 1);
  EXPECT_EQ(h.m_nWallSide, 1);
  // The camera followed, inside its window.
  EXPECT_DOUBLE_EQ(PlayScrollX().m_dPos, std::max(h.m_dX - (320 - 8), 320.0));
}

TEST_F(Hero, WalkingOffALedgeFallsOnlyAfterEightFrames) {
  cHero& h = MakeHero(3, 4);
  h.m_bFalling = 0;
  h.m_bJumpReady = 0;
  for (int i = 1; i < 16; ++i) {
    CheckFloor(h);
    ASSERT_EQ(h.m_bFalling, 0) << i;
  }
  CheckFloor(h);
  EXPECT_EQ(h.m_bFalling, 1);
  EXPECT_EQ(h.m_bJumpReady, 1);

  // Standing on a block character it never starts to fall.
  h.m_bFalling = 0;
  h.m_nNoGroundCount = 0;
  h.m_bRiding = 1;
  for (int i = 0; i < 40; ++i) CheckFloor(h);
  EXPECT_EQ(h.m_bFalling, 0);
}

TEST_F(Hero, FallingIntoAPitKillsAWalkingHeroOnly) {
  Floor(5, 0, 4);
  cHero& h = MakeHero(3, 4);
  int r = 0, steps = 0;
  while (r == 0 && steps < 2000) {
    h.m_dAccelX = 1;
    r = HeroStep(h);
    ++steps;
  }
  EXPECT_EQ(r, 7);
  EXPECT_GE(h.m_dBottom, (15 + 10) * 32 - 1);

  // A flying hero stays inside the stage.
  cHero& f = MakeHero(3, 4, 2);
  f.m_dSpeedY = 0;
  for (int i = 0; i < 400; ++i) {
    f.m_dAccelY = 3;
    ASSERT_EQ(HeroStep(f), 0);
  }
  EXPECT_LE(f.m_dBottom, PlayScrollY().m_dPos + 480);
}

TEST_F(Hero, MoveYReportsFallingOutOnlyWhenWalking) {
  cHero& h = MakeHero(3, 4);
  h.m_dY = (15 + 10) * 32 - 23 + 0.5;  // bottom just past the stage end
  h.m_dSpeedY = 0;
  EXPECT_EQ(h.MoveY(), 7);
  h.m_dY = 15 * 32 + 640 - 24 + 3;  // past the world's far limit
  h.m_dSpeedY = 0;
  EXPECT_EQ(h.MoveY(), 7);
}

cJumpArgs JumpArgs(cHero& h, int type, int height) {
  cJumpArgs r;
  r.nType = type;
  r.nParam[0] = type;
  r.nTime = 40;
  r.dSpeed = h.JumpSpeedForHeight(height);
  r.nSound = 3;
  return r;
}

TEST_F(Hero, JumpStartsWithItsSpeedAndSoundAndLandsBack) {
  Floor(5);
  cHero& h = MakeHero(3, 4);
  for (int i = 0; i < 10; ++i) HeroStep(h);
  const int bottom = DtoI(h.m_dBottom);
  cJumpArgs r = JumpArgs(h, 0, 64);
  h.m_bJumpUsed = 0;
  h.Jump(r);
  EXPECT_EQ(r.bStarted, 1);
  EXPECT_DOUBLE_EQ(h.m_dSpeedY, r.dSpeed);
  EXPECT_EQ(h.m_bJumping, 1);
  EXPECT_EQ(gMapSounds, (std::vector<uintptr_t>{19}));
  double top = h.m_dY;
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(HeroStep(h), 0);
    top = std::min(top, h.m_dY);
    if (i > 5 && h.m_bContactD) break;
  }
  EXPECT_GT(bottom - 23 - top, 56);  // about two blocks up
  EXPECT_LT(bottom - 23 - top, 65);
  EXPECT_EQ(DtoI(h.m_dBottom), bottom);
}

TEST_F(Hero, EarlyReleaseCutsTheRiseAndHoldingEndsIt) {
  cHero& h = MakeHero(3, 4);
  cJumpArgs r = JumpArgs(h, 1, 64);
  r.bStarted = 1;
  h.m_bFalling = 0;
  h.m_bRiseOver = 0;
  h.m_nJumpHold = 3;
  h.m_dSpeedY = -4;
  r.bHeld = 0;
  h.Jump(r);
  EXPECT_DOUBLE_EQ(h.m_dSpeedY, -4 * 0.3);
  EXPECT_EQ(h.m_bRiseOver, 1);
  EXPECT_EQ(h.m_nJumpHold, 0);

  // Held to the end of the rise: the rise ends and the next jump needs a
  // release.
  h.m_bJumpUsed = 0;
  h.m_bRiseOver = 0;
  h.m_nJumpHold = 39;
  h.m_dSpeedY = -1;
  r.bHeld = 1;
  h.Jump(r);
  EXPECT_EQ(h.m_bRiseOver, 1);
  EXPECT_EQ(h.m_bJumpReady, 0);
  EXPECT_DOUBLE_EQ(h.m_dSpeedY, -1);
}

TEST_F(Hero, WalkingSpeedChoosesTheHeightOfATypeTwoJump) {
  cHero& h = MakeHero(3, 4);
  // Full height 6 half blocks from 3 px per frame, minimum 2 up to 1 px per
  // frame; N = 2, so the thresholds are 1.5 and 0.5 px per sub-step.
  struct Case {
    double v;
    int height;
  } cases[] = {{2.0, 6}, {1.5, 6}, {1.0, 4}, {0.75, 4}, {0.5, 2}, {0.0, 2}, {-1.0, 4}};
  for (const Case& c : cases) {
    cJumpArgs r;
    r.nType = 2;
    r.nParam[0] = 2;
    r.nParam[1] = 30;
    r.nParam[2] = 6;
    r.nParam[3] = 10;
    r.nParam[4] = 2;
    r.nTime = 40;
    r.bStarted = 1;
    h.m_bJumpUsed = 0;
    h.m_dAccelX = c.v;
    h.Jump(r);
    EXPECT_DOUBLE_EQ(r.dSpeed, h.JumpSpeedForHeight(c.height * 16)) << c.v;
  }
}

TEST_F(Hero, HeadBumpSnapsBelowTheCeilingAndBlocksTheJump) {
  Floor(5);
  Floor(2, 0, 39);
  cHero& h = MakeHero(3, 4);
  for (int i = 0; i < 6; ++i) HeroStep(h);
  cJumpArgs r = JumpArgs(h, 0, 96);
  h.m_bJumpUsed = 0;
  h.Jump(r);
  bool bumped = false;
  for (int i = 0; i < 40 && !bumped; ++i) {
    ASSERT_EQ(HeroStep(h), 0);
    bumped = h.m_bContactU;
  }
  ASSERT_TRUE(bumped);
  EXPECT_EQ(DtoI(h.m_dY), CellTop(3));
  EXPECT_EQ(h.m_bJumpBlocked, 1);
  EXPECT_EQ(h.m_bRiseOver, 1);
  EXPECT_GE(h.m_dSpeedY, 0);
}

TEST_F(Hero, DeadlyBlocksKillTheHeroAndCarryCharacters) {
  Floor(5, 0, 39, 2);
  cHero& h = MakeHero(3, 4);
  int r = 0;
  for (int i = 0; i < 40 && r == 0; ++i) r = HeroStep(h);
  EXPECT_EQ(r, 4);

  cStageChara& c = MakeChara(6, 4);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(CharaStep(c), 0);
  EXPECT_EQ(DtoI(c.m_dBottom), CellTop(5) - 1);
}

TEST_F(Hero, BlocksLetTheirPassingTeamThrough) {
  cMapBlock& b = Put(4, 5, 1);
  b.m_nPassTeam = 0;
  EXPECT_EQ(b.GetHitKind(0), 0);
  EXPECT_EQ(b.GetHitKind(1), 1);
  b.m_nHitKind = 2;
  EXPECT_EQ(b.GetHitKind(0), 0);
}

TEST_F(Hero, SpringThrowsTheHeroUp) {
  cMapBlock& b = Put(3, 5, 1, 1, 0x104);  // low byte: 4 half blocks
  cHero& h = MakeHero(3, 4);
  h.m_lpFloorBlock = &b;
  EXPECT_EQ(ApplySpecialBlock(h), 0);
  EXPECT_EQ(gMapSounds, (std::vector<uintptr_t>{10}));
  // The spring throws the hero with its own tuned jump speed for 4 half
  // blocks (two sub-steps, gravity 0.4: g = 0.1 per sub-step), -3.55550
  // where a stage character gets -3.62806.
  const double v = (-0.1 - std::sqrt(0.1 * (0.1 + 8 * 64))) * 0.5;
  EXPECT_DOUBLE_EQ(h.m_dSpeedY, v * (0.99 - 0.4 * 0.025));
  EXPECT_NEAR(h.m_dSpeedY, -3.55550, 1e-5);
  EXPECT_EQ(h.m_bJumping, 1);
  EXPECT_EQ(h.m_bRiseOver, 1);
  EXPECT_EQ(h.m_bJumpReady, 0);
  EXPECT_EQ(h.m_nJumpHold, JumpRiseSteps(h.m_dSpeedY));
}

TEST_F(Hero, SpringOfNegativeHeightGivesNoNaN) {
  cMapBlock& b = Put(3, 5, 1, 1, 0xFC);  // low byte -4
  cHero& h = MakeHero(3, 4);
  h.m_lpFloorBlock = &b;
  ApplySpecialBlock(h);
  EXPECT_TRUE(std::isfinite(h.m_dSpeedY));
  EXPECT_LE(h.m_dSpeedY, 0);
  EXPECT_EQ(HeroStep(h), 0);
  EXPECT_TRUE(std::isfinite(h.m_dY));
}

TEST_F(Hero, ConveyorPushesUntilOneFrameAfterLeavingIt) {
  cMapBlock& b = Put(3, 5, 1, 5, 20);  // push right, 2 px per frame
  cHero& h = MakeHero(3, 4);
  h.m_lpFloorBlock = &b;
  h.m_dAccelX = -0.5;
  ApplySpecialBlock(h);
  EXPECT_DOUBLE_EQ(h.m_dSpecialFactor, 20 * 0.1 / 2);
  EXPECT_DOUBLE_EQ(h.m_dSpeedX, 1.0);
  EXPECT_EQ(h.m_dAccelX, 0);  // walking against it stops
  h.m_lpFloorBlock = nullptr;  // off the belt
  h.m_dSpeedX = 0;
  ApplySpecialBlock(h);
  EXPECT_DOUBLE_EQ(h.m_dSpeedX, 1.0);
  h.m_dSpeedX = 0;
  ApplySpecialBlock(h);
  EXPECT_DOUBLE_EQ(h.m_dSpeedX, 0.0);

  // A speed block scales the speed by its percentage.
  cMapBlock& s = Put(4, 5, 1, 3, 150);
  h.m_lpFloorBlock = &s;
  h.m_dSpeedX = 2;
  ApplySpecialBlock(h);
  EXPECT_DOUBLE_EQ(h.m_dSpeedX, 3.0);
}

int gGiven = 0;

TEST_F(Hero, ItemBlockGivesOncePerSecondAndAgainOnAnotherBlock) {
  StageData.m_vPalItems.resize(2);
  cMapBlock& b = Put(3, 5);
  b.m_nItemKind = 2;
  b.m_nItemIndex = 1;
  cMapBlock& b2 = Put(4, 5);
  b2.m_nItemKind = 2;
  b2.m_nItemIndex = 1;
  gGiven = 0;
  auto* const saved = gApplyBlockItem;
  gApplyBlockItem = [](cHero&, const cItemDef&) { return ++gGiven, 0; };
  cHero& h = MakeHero(3, 4);
  h.m_bFalling = 0;
  for (int t = 0; t <= 240; ++t) {
    h.KeepLandedCell();
    h.m_lpFloorBlock = h.m_lpLandedBlock = &b;
    CheckItemBlock(h);
  }
  EXPECT_EQ(gGiven, 3);  // sub-steps 0, 120 and 240 at N = 2
  h.KeepLandedCell();
  h.m_lpFloorBlock = h.m_lpLandedBlock = &b2;
  CheckItemBlock(h);  // a new block clears the wait...
  h.KeepLandedCell();
  CheckItemBlock(h);  // ...and gives at once
  EXPECT_EQ(gGiven, 4);
  gApplyBlockItem = saved;
}

TEST_F(Hero, ViewClampsHoldTheHeroOnScreen) {
  cHero& h = MakeHero(3, 4, 2);
  h.m_dX = 320 + 700;
  h.m_dRight = h.m_dX + 15;
  PlayScrollX().m_dPos = 320;
  ClampToViewX(h);
  EXPECT_EQ(h.m_bContactR, 1);
  EXPECT_EQ(h.m_dRight, 320 + 638);  // the body's right edge on screen column 638

  // A walking hero pushed out at the bottom by a scrolling camera dies.
  cHero& w = MakeHero(3, 4);
  PlayScrollY().m_bAuto = 1;
  PlayScrollY().m_dPos = 320;
  w.m_dY = 320 + 470;
  EXPECT_EQ(ClampToViewY(w), 2);
  EXPECT_EQ(w.m_bContactD, 1);
}

TEST_F(Hero, CameraStaysPutWhileTheAxisAutoScrolls) {
  cHero& h = MakeHero(20, 4, 2);
  PlayScrollX().m_bAuto = 1;
  PlayScrollX().m_dPos = 400;
  h.m_dX += 50;
  h.OnMovedX();
  EXPECT_EQ(PlayScrollX().m_dPos, 400);
}

// A camera window narrower than the view: the camera is first held up to the
// window's start, then down to its end less the view, so the end wins
// wherever the hero stands (x: 720 - 640 = 80; y: 700 - 480 = 220).
TEST_F(Hero, ACameraWindowNarrowerThanTheViewShowsItsEnd) {
  for (int col : {3, 12, 20}) {
    SCOPED_TRACE(col);
    cHero& h = MakeHero(col, 4);
    PlayScrollX().m_nMin = 320;
    PlayScrollX().m_nMax = 720;
    PlayScrollY().m_nMin = 320;
    PlayScrollY().m_nMax = 700;
    h.OnMovedX();
    h.OnMovedY();
    EXPECT_EQ(PlayScrollX().m_dPos, 80);
    EXPECT_EQ(PlayScrollY().m_dPos, 220);
  }
}

TEST_F(Hero, ToggledFlyingIsCrushProofForTwoSubSteps) {
  cHero& h = MakeHero(3, 4, 2);
  h.m_nCountDown = 0;
  h.m_dSpeedX = h.m_dSpeedY = h.m_dAccelX = h.m_dAccelY = 1;
  h.SetGraphic(0, 0);
  EXPECT_EQ(h.m_nCountDown, 2);
  EXPECT_EQ(h.m_dSpeedX, 0);
  EXPECT_EQ(h.m_dSpeedY, 0);
  EXPECT_EQ(h.m_dAccelX, 0);
  EXPECT_EQ(h.m_dAccelY, 0);
  EXPECT_EQ(h.m_bFlying, 0);
  h.m_nCountDown = 0;
  h.m_dSpeedX = 1;
  h.SetGraphic(2, 0);  // walking to flying keeps the speeds
  EXPECT_EQ(h.m_nCountDown, 2);
  EXPECT_EQ(h.m_dSpeedX, 1);
  EXPECT_EQ(h.m_nHeight, 16);  // the flying body
}

TEST_F(Hero, JumpFromABlockCharacterLeavesOnTheLastSubStep) {
  cSceneStage scene;  // the scene's sub-step counter decides
  PlayScrollX() = Axis(0, 640, 40);
  PlayScrollY() = Axis(1, 480, 15);
  ASSERT_TRUE(ResetMapBlocks(40, 15));
  lpPlayScene = &scene;
  cHero& h = MakeHero(3, 4);
  h.m_bFalling = 0;
  h.m_bRiding = 1;
  h.m_dSpeedY = 0;
  cJumpArgs r = JumpArgs(h, 0, 64);
  scene.m_nSubStep = 1;
  h.Jump(r);
  EXPECT_EQ(r.bStarted, 0);
  EXPECT_EQ(h.m_dSpeedY, 0);
  EXPECT_EQ(h.m_bRiding, 1);
  scene.m_nSubStep = 2;  // N = 2
  h.m_bJumpUsed = 0;
  h.Jump(r);
  EXPECT_EQ(r.bStarted, 1);
  EXPECT_DOUBLE_EQ(h.m_dSpeedY, r.dSpeed * 1.0199999809265137);
  EXPECT_EQ(h.m_dSpeedY, r.dSpeed * static_cast<double>(1.02f));
  EXPECT_EQ(h.m_bRiding, 0);
  lpPlayScene = nullptr;
}

}  // namespace play_hero_test
