// Stage object base: set-up, scale change, holding inside the stage, screen
// rectangle and view tests, speed steps, friction and the removal areas.
#include "play/stage_obj.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play_fixture.h"
#include "records/stage_data.h"

namespace play_stage_obj_test {

// Records the class hooks the base calls, in order.
class Probe : public cStageObj {
 public:
  std::vector<std::string> calls;
  void ScaleHitRects(int s) override { calls.push_back("hit" + std::to_string(s)); }
  void OnScaleChanged(int n, int o) override {
    calls.push_back("changed" + std::to_string(n) + std::to_string(o) + "@" + std::to_string(static_cast<int>(m_dX)));
  }
  void UpdateRectsX() override { calls.push_back("x"); }
  void UpdateRectsY() override { calls.push_back("y"); }
};

using StageObj = PlayStage;

TEST_F(StageObj, InitCommonSetsBaseAndScaledFieldsAndFlyingMode) {
  const AnimSeqSource s0[] = {{1, 5, 1}, {-1, 0, 0}};
  const AnimSeqSource s1[] = {{9, 2, 1}, {-2, 0, 0}};
  const AnimSeqSource* tables[] = {s0, s1, nullptr};
  cStageObj o;
  o.m_dSpeedX = 3;
  o.m_dAccelY = 1;
  o.m_bActive = o.m_bOnScreen = 1;
  o.InitCommon(7, 1, 2, 5, 33, tables, 1, 4, 6, 24, 26, 32, 32, 1, 2, 3);
  EXPECT_EQ(o.m_nSerial, 7);
  EXPECT_EQ(o.m_nTeam, 5);
  EXPECT_EQ(o.m_nLifeTime, 2147483647);
  EXPECT_EQ(o.m_nLevel, 3);
  EXPECT_EQ(o.m_nWidth, 24);
  EXPECT_EQ(o.m_nBaseWidth, 24);
  EXPECT_EQ(o.m_nOffsetY, 6);
  EXPECT_EQ(o.m_nBaseOffsetY, 6);
  EXPECT_EQ(o.m_nSpriteH, 32);
  EXPECT_EQ(o.m_dSpeedX, 0);
  EXPECT_EQ(o.m_dAccelY, 0);
  EXPECT_EQ(o.m_bActive + o.m_bOnScreen, 0);
  EXPECT_EQ(o.m_Anim.m_nSeq, 1);  // started although frame 0 of sequence 0 is locked
  EXPECT_EQ(o.m_Anim.GetValue(), 9);
  EXPECT_EQ(o.m_bFlying, 1);
  EXPECT_EQ(o.m_nBlockReact, 1);

  struct Case { int mode, flying, react; };
  for (Case c : {Case{0, 0, 1}, Case{1, 1, 0}, Case{2, 1, 1}, Case{3, 1, 2}, Case{4, 1, 2}, Case{-1, 1, 2}}) {
    o.SetBlockCollision(c.mode);  // other modes keep the previous pair
    EXPECT_EQ(o.m_bFlying, c.flying) << c.mode;
    EXPECT_EQ(o.m_nBlockReact, c.react) << c.mode;
  }
}

TEST_F(StageObj, CopyFromTakesEveryBaseFieldOfAnyKind) {
  const AnimSeqSource s0[] = {{4, 1, 0}, {5, 1, 0}, {-2, 0, 0}};
  const AnimSeqSource* tables[] = {s0, nullptr};
  Probe src;
  src.InitCommon(3, 1, 0, 2, 8, tables, 0, 1, 2, 10, 20, 32, 32, 1, 3, 0);
  src.m_dX = 400.25;
  src.m_Anim.Update();
  src.m_rcScreen[2] = 77;
  cStageObj dst;
  dst.CopyFrom(src);
  EXPECT_EQ(dst.m_dX, 400.25);
  EXPECT_EQ(dst.m_rcScreen[2], 77);
  EXPECT_EQ(dst.m_nBlockReact, 2);
  EXPECT_EQ(dst.m_Anim.GetValue(), 5);
  src.m_Anim.m_vSeq.At(0).At(1).nValue = 50;  // the copy owns its frames
  EXPECT_EQ(dst.m_Anim.GetValue(), 5);
  cStageObj twin(src);
  EXPECT_EQ(twin.m_nBaseHeight, 20);
}

TEST_F(StageObj, ScaleChangeKeepsTheCentreThenLetsTheClassStand) {
  Probe o;
  o.InitCommon(1, 1, 0, 0, 0, nullptr, 0, 3, 4, 20, 30, 32, 32, 0, 0, 0);
  o.SetScale(2, 1);
  o.m_dX = 500;
  o.calls.clear();
  o.SetScale(3, 2);
  EXPECT_EQ(o.m_dX, 490);  // 10 px left: base width 20 halved, one step
  EXPECT_EQ(o.m_nWidth, 60);
  EXPECT_EQ(o.m_nHeight, 90);
  EXPECT_EQ(o.m_nOffsetX, 9);
  EXPECT_EQ(o.m_nSpriteH, 96);
  EXPECT_EQ(o.m_dRight, 549);
  EXPECT_EQ(o.calls, (std::vector<std::string>{"x", "changed32@490", "hit3"}));

  o.calls.clear();
  o.SetScale(3, 3);
  EXPECT_TRUE(o.calls.empty());

  o.m_dX = 5;  // growing at the world's left edge is held inside it
  o.SetScale(5, 3);
  EXPECT_EQ(o.m_dX, 0);
  o.m_dX = 1800;
  o.SetScale(1, 5);  // shrinking moves right, by the same halving
  EXPECT_EQ(o.m_dX, 1840);
  EXPECT_EQ(o.m_nWidth, 20);
}

TEST_F(StageObj, KeepInStageXClampsAndClassifies) {
  // Camera window 400..1400 inside the stage 320..1600 inside the world 0..1920.
  PlayScrollX().m_nMin = 400;
  PlayScrollX().m_nMax = 1400;
  struct Case { int mode; double x; int code; double after; };
  const Case cases[] = {
      {0, 390, 0, 400},    {0, 1381, 0, 1380},  {0, 1380, 0, 1380},  {0, 10, 0, 400},
      {1, 300, 0, 320},    {1, 1590, 0, 1580},  {1, 399.5, 1, 399.5}, {1, 1381, 1, 1381},
      {1, 700, 0, 700},    {2, -0.5, 3, 0},     {2, 1901, 3, 1900},  {2, 310, 2, 310},
      {2, 1581, 2, 1581},  {2, 350, 1, 350},    {2, 1380, 0, 1380},  {7, -50, 0, -50},
  };
  for (const Case& c : cases) {
    Probe o;
    o.m_nWidth = 20;
    o.m_dX = c.x;
    EXPECT_EQ(o.KeepInStageX(c.mode), c.code) << c.mode << " " << c.x;
    EXPECT_EQ(o.m_dX, c.after) << c.mode << " " << c.x;
    EXPECT_EQ(o.m_dRight, c.after + 19);
    EXPECT_EQ(o.m_nCellLeft, static_cast<int>(c.after) >> 5);
    EXPECT_EQ(o.m_nCellRight, static_cast<int>(c.after + 19) >> 5);
    EXPECT_EQ(o.calls, std::vector<std::string>{"x"});
  }
  Probe o;
  o.m_nWidth = 20;
  o.m_dX = -40.5;  // cells of a negative edge truncate toward zero, then shift
  o.KeepInStageX(9);
  EXPECT_EQ(o.m_nCellLeft, -2);
}

TEST_F(StageObj, KeepInStageYClassifiesSixWaysAndSparesTallBodies) {
  // Camera window 400..700 inside the stage 320..800 inside the world 0..1120.
  PlayScrollY().m_nMin = 400;
  PlayScrollY().m_nMax = 700;
  struct Case { int mode; int h; double y; int code; double after; };
  const Case cases[] = {
      {0, 20, 390, 0, 400},    {0, 20, 690, 0, 680},    {1, 20, 300, 0, 320},
      {1, 20, 790, 0, 780},    {1, 20, 390, 1, 390},    {1, 20, 681, 4, 681},
      {2, 20, -3, 3, 0},       {2, 20, 1101, 6, 1100},  {2, 20, 310, 2, 310},
      {2, 20, 781, 5, 781},    {2, 20, 390, 1, 390},    {2, 20, 690, 4, 690},
      {2, 20, 500, 0, 500},    {2, 319, -3, 3, 0},      {2, 320, -3, 0, -3},
      {2, 320, 900, 0, 900},   {2, 400, 1000, 0, 1000}, {5, 20, -9, 0, -9},
  };
  for (const Case& c : cases) {
    Probe o;
    o.m_nHeight = c.h;
    o.m_dY = c.y;
    EXPECT_EQ(o.KeepInStageY(c.mode), c.code) << c.mode << " " << c.h << " " << c.y;
    EXPECT_EQ(o.m_dY, c.after) << c.mode << " " << c.h << " " << c.y;
    EXPECT_EQ(o.m_dBottom, c.after + c.h - 1);
    EXPECT_EQ(o.m_nCellBottom, static_cast<int>(c.after + c.h - 1) >> 5);
    EXPECT_EQ(o.calls, std::vector<std::string>{"y"});
  }
}

TEST_F(StageObj, ScreenRectRoundsByFlyingAndScrollFollowing) {
  PlayScrollX().m_dPos = 100.7;
  PlayScrollY().m_dPos = 200.7;
  struct Case { int flying, sync; double autoSpeed; int atLimit; int edge; };
  // Position 50.5 (x) and 150.5 (y), offset 3: the walking rule truncates once
  // after subtracting the truncated camera (-52.5 -> -52); a flying object
  // under a still camera truncates each term (50 - 100 - 3 = -53).
  const Case cases[] = {
      {0, 0, 0, 0, -52},   {0, 1, 1.5, 0, -52}, {1, 0, 0, 0, -53},   {1, 1, 1.5, 0, -53},
      {1, 0, 1.5, 0, -52}, {1, 1, 1.5, 1, -53}, {1, 1, -0.5, 0, -53},
  };
  for (const Case& c : cases) {
    PlayScrollX().m_dSpeed = PlayScrollY().m_dSpeed = c.autoSpeed;
    PlayScrollX().m_bAtLimit = PlayScrollY().m_bAtLimit = c.atLimit;
    cStageObj o;
    o.m_bFlying = c.flying;
    o.m_bScrollSync = c.sync;
    o.m_dX = 50.5;
    o.m_dY = 150.5;
    o.m_nOffsetX = o.m_nOffsetY = 3;
    o.m_nSpriteW = 32;
    o.m_nSpriteH = 16;
    o.UpdateScreenRect();
    EXPECT_EQ(o.m_rcScreen[0], c.edge) << c.flying << c.sync << c.autoSpeed << c.atLimit;
    EXPECT_EQ(o.m_rcScreen[1], c.edge) << c.flying << c.sync << c.autoSpeed << c.atLimit;
    EXPECT_EQ(o.m_rcScreen[2], c.edge + 31);
    EXPECT_EQ(o.m_rcScreen[3], c.edge + 15);
  }
  // A follower of a moving camera truncates its distance to the camera:
  // 150.2 - 100.7 = 49.5 -> 49, where the other rules give 50.
  PlayScrollX().m_dSpeed = 1;
  PlayScrollX().m_bAtLimit = 0;
  cStageObj o;
  o.m_bFlying = o.m_bScrollSync = 1;
  o.m_dX = 150.2;
  o.UpdateScreenRect();
  EXPECT_EQ(o.m_rcScreen[0], 49);
  o.m_bScrollSync = 0;
  o.UpdateScreenRect();
  EXPECT_EQ(o.m_rcScreen[0], 50);
}

TEST_F(StageObj, ViewAndStageInsideTests) {
  PlayScrollX().m_dPos = 400;
  PlayScrollY().m_dPos = 320;
  struct Case { double x, y; int on, onIgnoreX, onIgnoreY, inStage, inWorld; };
  const Case cases[] = {
      {500, 400, 1, 1, 1, 1, 1},   // in the middle of the view
      {381, 400, 1, 1, 1, 1, 1},   // right edge 400 touches the view
      {380, 400, 0, 1, 0, 1, 1},   // one pixel left of it
      {1040, 400, 0, 1, 0, 1, 1},  // the view ends before 1040
      {500, 800, 0, 0, 1, 0, 1},   // below the view and the stage
      {310, 300, 0, 0, 0, 0, 1},   // in the border
      {1900, 300, 0, 0, 0, 0, 1},  // right edge 1919 is the world's last pixel
      {1901, 300, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    cStageObj o;
    o.m_nWidth = o.m_nHeight = 20;
    o.m_dX = c.x;
    o.m_dY = c.y;
    o.m_dRight = c.x + 19;
    o.m_dBottom = c.y + 19;
    EXPECT_EQ(o.IsOnScreen(), c.on) << c.x << "," << c.y;
    EXPECT_EQ(o.IsOnScreenAxes(1, 0), c.onIgnoreX) << c.x << "," << c.y;
    EXPECT_EQ(o.IsOnScreenAxes(0, 1), c.onIgnoreY) << c.x << "," << c.y;
    EXPECT_EQ(o.IsOnScreenAxes(1, 1), 1);
    EXPECT_EQ(o.IsInside(0), c.inStage) << c.x << "," << c.y;
    EXPECT_EQ(o.IsInside(1), c.inWorld) << c.x << "," << c.y;
  }
}

TEST_F(StageObj, StepsHoldTheSpeedLimitPerSubStepAndGravityFallsOnWalkers) {
  SetLevel(10, 0.4);  // 10 sub-steps: speed limit 60 / 10 = 6, gravity 0.4 / 100
  cStageObj o;
  o.m_nWidth = o.m_nHeight = 20;
  o.m_dX = 800;
  o.m_dY = 500;
  o.m_dSpeedX = 9;
  EXPECT_EQ(o.StepX(2), 0);
  EXPECT_EQ(o.m_dSpeedX, 6);
  EXPECT_EQ(o.m_dX, 806);
  o.m_dSpeedY = -7.5;
  EXPECT_EQ(o.StepY(2), 0);
  EXPECT_EQ(o.m_dSpeedY, -6);
  EXPECT_EQ(o.m_dY, 494);
  o.m_dSpeedX = -2.5;  // within the limit: unchanged
  o.m_dX = 321;
  EXPECT_EQ(o.StepX(2), 2);  // now in the border
  EXPECT_EQ(o.m_dX, 318.5);
  EXPECT_EQ(o.m_dSpeedX, -2.5);

  o.m_dSpeedY = 0;
  o.AddGravity();
  EXPECT_DOUBLE_EQ(o.m_dSpeedY, 0.004);
  o.m_bFlying = 1;
  o.AddGravity();
  EXPECT_DOUBLE_EQ(o.m_dSpeedY, 0.004);
}

TEST_F(StageObj, FrictionStopsAtZero) {
  cStageObj o;
  o.m_dFriction = 0.5;
  struct Case { double speed; int flag; double after; };
  for (Case c : {Case{2, 1, 1.5}, Case{0.3, 1, 0}, Case{-2, 1, -1.5}, Case{-0.3, 1, 0}, Case{0, 1, 0},
                 Case{2, 0, 2}}) {
    double s = c.speed;
    o.ApplyFriction(s, c.flag);
    EXPECT_EQ(s, c.after) << c.speed << " " << c.flag;
  }
}

TEST_F(StageObj, OutsideAreaBySideMarginsAndWorldEdges) {
  PlayScrollX().m_dPos = 640.5;
  PlayScrollY().m_dPos = 320;
  cStageIntSet none;
  cStageIntSet left;
  left.Set(1, 0, 0, 0, 2, 0, 0, 0);  // left on, 2 cells beyond the view
  cStageIntSet right;
  right.Set(0, 1, 0, 0, 0, 1, 0, 0);
  cStageIntSet below;
  below.Set(0, 0, 0, 1, 0, 0, 0, 0);
  cStageIntSet above;
  above.Set(0, 0, 1, 0, 0, 0, 1, 0);
  struct Case { const cStageIntSet* area; double x, y; int out; };
  const Case cases[] = {
      {&left, 557, 400, 1},   // right edge 576 = int(640.5 - 64)
      {&left, 558, 400, 0},
      {&none, 557, 400, 0},
      {&right, 1312, 400, 1},  // x = int(640.5 + 32 + 640)
      {&right, 1311, 400, 0},
      {&below, 700, 800, 1},   // y = 320 + 480
      {&below, 700, 799, 0},
      {&above, 700, 269, 1},   // bottom 288 = 320 - 32
      {&above, 700, 270, 0},
      {&none, 0, 400, 1},      // the world's edges remove whatever the areas say
      {&none, 1900, 400, 1},   // right 1919 >= 1920 - 1
      {&none, 1899, 400, 0},
      {&none, 700, 1100, 1},
  };
  for (const Case& c : cases) {
    cStageObj o;
    o.m_dX = c.x;
    o.m_dY = c.y;
    o.m_dRight = c.x + 19;
    o.m_dBottom = c.y + 19;
    EXPECT_EQ(o.IsOutsideArea(*c.area), c.out) << c.x << "," << c.y;
    o.m_bOnScreen = 1;  // an object on screen is never removed
    EXPECT_EQ(o.IsOutsideArea(*c.area), 0);
  }
}

}  // namespace play_stage_obj_test
