// Free geometry of the stage objects: waves, knock-back, rates, range spans
// and the velocity toward a point with the camera's auto-scroll.
#include "play/stage_geom.h"

#include <gtest/gtest.h>

#include <cmath>

#include "play/stage_obj.h"
#include "play_fixture.h"

namespace play_stage_geom_test {

using StageGeom = PlayStage;
constexpr double kPi = 3.14159265358979323846;

TEST_F(StageGeom, WaveStepUsesThePhaseBeforeTheStepAndWrapsOnce) {
  double phase = 0;
  EXPECT_DOUBLE_EQ(WaveStep(10, 90, phase, 1, 0), 5 * kPi);  // k a cos(0), k = pi / 2
  EXPECT_EQ(phase, 1);
  EXPECT_NEAR(WaveStep(10, 90, phase, 1, 0), 0, 1e-12);
  EXPECT_DOUBLE_EQ(WaveStep(10, 90, phase, 1, 0), -5 * kPi);
  phase = 1;
  EXPECT_DOUBLE_EQ(WaveStepSin(10, 90, phase, 1, 0), -2.5 * kPi * kPi);

  SetLevel(2, 0.4);  // two sub-steps: the phase wraps at 720
  phase = 719.5;
  WaveStep(5, 1, phase, 1, 0);
  EXPECT_EQ(phase, 0.5);
  // A whole period of one-step displacements returns to the start.
  phase = 0;
  double sum = 0;
  for (int i = 0; i < 720; ++i) sum += WaveStep(5, 1, phase, 1, 0);
  EXPECT_NEAR(sum, 0, 1e-9);
  EXPECT_EQ(phase, 0);
  EXPECT_EQ(PerSecondToFrame(120), 1);
}

TEST_F(StageGeom, KnockbackGrowsWithTheRootOfTheImpactShare) {
  double vx = 7, vy = 7;
  ComputeKnockback(vx, vy, 0, 3, 1);  // no impact: untouched
  EXPECT_EQ(vx, 7);
  ComputeKnockback(vx, vy, 10, 0, 0);
  EXPECT_EQ(vx, 0);
  EXPECT_EQ(vy, 0);
  ComputeKnockback(vx, vy, 10, 3, 1);  // share 7.5: (sqrt(961) - 1) / 2
  EXPECT_EQ(vx, 15);
  EXPECT_DOUBLE_EQ(vy, (std::sqrt(321.0) - 1) / 2);
  ComputeKnockback(vx, vy, -10, 3, 0);
  EXPECT_EQ(vx, -(std::sqrt(1 + 128 * 10.0) - 1) / 2);
  EXPECT_EQ(vy, 0);
  SetLevel(2, 0.4);  // share 3/16 with two sub-steps: (sqrt(49) - 1) / 4
  ComputeKnockback(vx, vy, 3, -1, 15);
  EXPECT_EQ(vx, -1.5);
}

TEST_F(StageGeom, RangeSpanAndShapeTest) {
  struct Case { int before, after, flag, low, high; };
  const Case cases[] = {{0, 0, 1, 100, 132}, {0, 0, 0, 116, 116}, {10, 0, 0, 90, 116},
                        {0, 10, 0, 116, 142}, {10, 10, 1, 90, 142}};
  for (const Case& c : cases) {
    int low = -1, high = -1;
    RangeSpan(low, high, 100, 32, c.before, c.after, c.flag);
    EXPECT_EQ(low, c.low) << c.before << c.after << c.flag;
    EXPECT_EQ(high, c.high) << c.before << c.after << c.flag;
  }
  int low = 0, high = 0;
  RangeSpan(low, high, 100, 33, 0, 0, 1);  // the half is an integer halving
  EXPECT_EQ(high, 132);

  // The own span is the point 228; the reference spans 200..231 with offset 8.
  cStageObj other;
  other.m_nSpriteH = 32;
  other.m_nHeight = 24;  // 24 + 8 + 1 reaches the sprite: no bottom margin
  EXPECT_EQ(RangeShapeTest(212, 32, 200, 231, 8, 0, 0, 0, 1, &other), 1);
  EXPECT_EQ(RangeShapeTest(212, 32, 200, 231, 8, 0, 0, 0, 0, &other), 0);
  EXPECT_EQ(RangeShapeTest(196, 32, 200, 231, 8, 0, 0, 0, 0, &other), 1);
  EXPECT_EQ(RangeShapeTest(190, 32, 200, 231, 8, 0, 0, 0, 0, &other), 0);  // 206 < 208
  other.m_nHeight = 22;
  EXPECT_EQ(RangeShapeTest(212, 32, 200, 231, 8, 0, 0, 0, 1, &other), 0);
  other.m_nHeight = 24;
  SystemData.m_bOldRange = 1;
  EXPECT_EQ(RangeShapeTest(212, 32, 200, 231, 8, 0, 0, 0, 1, &other), 0);
}

TEST_F(StageGeom, ChaseSpeedDirectFleeAndArrival) {
  struct Case { double fx, fy, tx, ty, speed; int flag2, arrival; double vx, vy; int dir, result; };
  const double r2 = std::sqrt(2.0);
  const Case cases[] = {
      {0, 0, 30, 40, 5, 0, 1, 3, 4, 2, 0},
      {0, 0, -3, 4, 5, 0, 1, -3, 4, 1, 1},
      {0, 0, -3, 4, 5, 0, 0, -3, 4, 1, 0},      // arrival only when asked
      {5, 5, 5, 5, 2, 0, 1, 0, 0, 0, 1},        // on the target: no speed
      {100, 100, 100, 50, -2, 0, 1, r2, r2, 2, 0},    // flee at the same x goes right
      {100, 100, 120, 150, -2, 0, 0, -r2, -r2, 1, 0},
      {0, 0, -3, -4, -5, 1, 1, 3, 4, 2, 1},     // flag2: a negative speed is a plain chase
  };
  for (const Case& c : cases) {
    double vx = 99, vy = 99;
    int dir = 9;
    EXPECT_EQ(ComputeChaseSpeed(vx, vy, dir, c.fx, c.fy, c.tx, c.ty, c.speed, 0, c.flag2, c.arrival, nullptr),
              c.result) << c.tx << "," << c.ty << " " << c.speed;
    EXPECT_DOUBLE_EQ(vx, c.vx) << c.tx << "," << c.ty << " " << c.speed;
    EXPECT_DOUBLE_EQ(vy, c.vy) << c.tx << "," << c.ty << " " << c.speed;
    EXPECT_EQ(dir, c.dir) << c.tx << "," << c.ty << " " << c.speed;
  }
}

TEST_F(StageGeom, ChaseSpeedTakesTheAutoScrollIntoAccount) {
  PlayScrollX().m_dSpeed = 1.5;
  cStageObj still, carried;
  carried.m_bScrollSync = 1;
  double vx = 0, vy = 0;
  int dir = 0;
  struct Case { int noShare, moverSync; const cStageObj* ref; double vx; };
  const Case cases[] = {
      {1, 0, nullptr, 4.5}, {0, 0, nullptr, 3}, {0, 1, &still, 1.5}, {0, 0, &still, 1.5},
      {0, 1, &carried, 3},
  };
  for (const Case& c : cases) {
    SystemData.m_bNoScrollSync = c.noShare;
    ComputeChaseSpeed(vx, vy, dir, 0, 0, 30, 40, 5, c.moverSync, 0, 0, c.ref);
    EXPECT_DOUBLE_EQ(vx, c.vx) << c.noShare << c.moverSync;
    EXPECT_DOUBLE_EQ(vy, 4);
  }
  PlayScrollX().m_bAtLimit = 1;  // a camera stopped at its limit does not count
  SystemData.m_bNoScrollSync = 1;
  ComputeChaseSpeed(vx, vy, dir, 0, 0, 30, 40, 5, 0, 0, 0, nullptr);
  EXPECT_DOUBLE_EQ(vx, 3);
  // Fleeing with exactly one of the two following the camera subtracts it.
  PlayScrollX().m_bAtLimit = 0;
  SystemData.m_bNoScrollSync = 0;
  ComputeChaseSpeed(vx, vy, dir, 0, 0, 30, 40, -2, 0, 0, 0, &carried);
  EXPECT_DOUBLE_EQ(vx, -std::sqrt(2.0) - 1.5);
  EXPECT_EQ(dir, 1);
  ComputeChaseSpeed(vx, vy, dir, 0, 0, 30, 40, -2, 1, 0, 0, &carried);
  EXPECT_DOUBLE_EQ(vx, -std::sqrt(2.0));
}

TEST_F(StageGeom, ChaseSpeedInterceptsATargetCarriedByTheCamera) {
  cStageObj carried;
  carried.m_bScrollSync = 1;
  double vx = 0, vy = 0;
  int dir = 0;
  // Target 100 below, the camera carries it right at 3: heading (3, 4) at
  // speed 5 meets it after 25 sub-steps at (75, 100).
  PlayScrollX().m_dSpeed = 3;
  EXPECT_EQ(ComputeChaseSpeed(vx, vy, dir, 0, 0, 0, 100, 5, 0, 0, 0, &carried), 0);
  EXPECT_DOUBLE_EQ(vx, 3);
  EXPECT_DOUBLE_EQ(vy, 4);
  EXPECT_EQ(dir, 2);
  // The same with the axes exchanged.
  PlayScrollX().m_dSpeed = 0;
  PlayScrollY().m_dSpeed = 3;
  ComputeChaseSpeed(vx, vy, dir, 0, 0, -100, 0, 5, 0, 0, 0, &carried);
  EXPECT_DOUBLE_EQ(vx, -4);
  EXPECT_DOUBLE_EQ(vy, 3);
  EXPECT_EQ(dir, 1);

  // Too slow to catch it: the direct chase stays, the facing is not touched.
  PlayScrollX().m_dSpeed = 1;
  PlayScrollY().m_dSpeed = 0;
  dir = 7;
  ComputeChaseSpeed(vx, vy, dir, 0, 0, 0, 100, 0.5, 0, 0, 0, &carried);
  EXPECT_DOUBLE_EQ(vx, 0);
  EXPECT_DOUBLE_EQ(vy, 0.5);
  EXPECT_EQ(dir, 7);
  EXPECT_FALSE(std::isnan(vx) || std::isnan(vy));
  // A meeting time too close to 0 would throw it at an endless speed: the
  // direct chase stays.
  ComputeChaseSpeed(vx, vy, dir, 0, 0, 1, 100, 1e300, 0, 0, 0, &carried);
  EXPECT_TRUE(std::isfinite(vx) && std::isfinite(vy));
  EXPECT_DOUBLE_EQ(vy / vx, 100.0);  // straight at the target
  // On the target: a zero divisor ends the computation with the speeds so far.
  ComputeChaseSpeed(vx, vy, dir, 4, 4, 4, 4, 2, 0, 0, 1, &carried);
  EXPECT_EQ(vx, 0);
  EXPECT_EQ(vy, 0);
  EXPECT_EQ(dir, 7);
}

TEST_F(StageGeom, ChaseOneAxis) {
  struct Case { double from, to, speed; int arrival; double v; int dirX, result; };
  const Case cases[] = {
      {100, 50, 2, 1, -2, 1, 0}, {100, 101, 2, 1, 2, 2, 1}, {100, 100, 2, 1, 2, 2, 1},
      {100, 102, 2, 1, 2, 2, 0}, {100, 101, 2, 0, 2, 2, 0},
  };
  for (const Case& c : cases) {
    double vx = 9, vy = 9;
    int dir = 9;
    EXPECT_EQ(ComputeChaseSpeedX(vx, vy, dir, c.from, c.to, c.speed, 0, c.arrival, nullptr), c.result)
        << c.from << "->" << c.to;
    EXPECT_EQ(vx, c.v);
    EXPECT_EQ(vy, 0);
    EXPECT_EQ(dir, c.dirX);
    EXPECT_EQ(ComputeChaseSpeedY(vx, vy, dir, c.from, c.to, c.speed, 0, c.arrival, nullptr), c.result);
    EXPECT_EQ(vy, c.v);
    EXPECT_EQ(vx, 0);
    EXPECT_EQ(dir, 0);
  }
  // Scroll-relative movement adds the camera's speed when chasing a carried
  // reference, and only then.
  cStageObj carried;
  carried.m_bScrollSync = 1;
  PlayScrollX().m_dSpeed = 1.5;
  double vx = 0, vy = 0;
  int dir = 0;
  SystemData.m_bNoScrollSync = 1;
  ComputeChaseSpeedX(vx, vy, dir, 0, 10, 2, 0, 0, &carried);
  EXPECT_EQ(vx, 3.5);
  ComputeChaseSpeedX(vx, vy, dir, 0, 10, 2, 1, 0, &carried);
  EXPECT_EQ(vx, 2);
  SystemData.m_bNoScrollSync = 0;
  ComputeChaseSpeedX(vx, vy, dir, 0, 10, 2, 0, 0, &carried);
  EXPECT_EQ(vx, 2);
}

}  // namespace play_stage_geom_test
