// The movement routines of shots: the shared steps, the one turn of the aim
// kinds, the stretch of homing, the wave's phase and the fall switch.
#include "shot_fixture.h"

namespace play_shot_move_test {


class ShotMoveAt : public ShotStage {
 protected:
  cStageChara* owner_ = nullptr;
  cStageChara* target_ = nullptr;

  void SetUp() override {
    ShotStage::SetUp();
    SetLevel(2, 0.4);
    owner_ = &Owner(5, 5);
    target_ = &Owner(5, 10);  // below the owner
    SetCharaTarget(*owner_, 0, target_, 0);
    ShotTargetSlot(Shot()) = 0;
  }
  // A shot of movement `type` (d1, d2, d3) flying right at `speed` tenths.
  cShot& Fly(int type, int d1, int d2, int d3, int speed) {
    Straight(0, 1, speed);
    ShotMoveType(Shot()) = static_cast<int8_t>(type);
    ShotMoveParam(Shot(), 0) = static_cast<int16_t>(d1);
    ShotMoveParam(Shot(), 1) = static_cast<int16_t>(d2);
    ShotMoveParam(Shot(), 2) = static_cast<int16_t>(d3);
    Fire(*owner_);
    return scene_.m_lShot.back();
  }
};

TEST_F(ShotMoveAt, RouteSpeedAndSwitchStep) {
  cShot& s = Fly(1, 4, 0, 0, 40);
  ASSERT_EQ(s.Step(), 0);
  EXPECT_DOUBLE_EQ(s.m_dRouteSpeed, 2.0);
  EXPECT_EQ(s.m_nSwitchStep, 32);
  EXPECT_EQ(s.m_nStepCount, 1);
}

TEST_F(ShotMoveAt, AimTurnsOnceTowardALivingTarget) {
  // Turn distance 0: the turn happens on the first sub-step, downward.
  cShot& s = Fly(3, 0, 0, 0, 40);
  ASSERT_EQ(s.Step(), 0);
  EXPECT_EQ(s.m_bRouteDone, 1);
  EXPECT_GT(s.m_dVelY, 1.9);
  // A dead target: no turn, yet the route is done.
  target_->m_bDead = 1;
  cShot& t = Fly(3, 0, 0, 0, 40);
  ASSERT_EQ(t.Step(), 0);
  EXPECT_EQ(t.m_bRouteDone, 1);
  EXPECT_EQ(t.m_dVelY, 0);
  EXPECT_DOUBLE_EQ(t.m_dVelX, 2.0);
}

TEST_F(ShotMoveAt, HomingStretch) {
  struct Case {
    int d1, d2, speed;
    bool turns;
  } cases[] = {
      {0, 0, 40, false},  // end distance 0: never homes
      {0, 4, 40, true},   // start 0: homes from the first sub-step
      {0, 4, 0, false},   // no speed: switch and end steps 0
      {2, 4, 40, false},  // starts after 16 sub-steps
  };
  for (const Case& c : cases) {
    cShot& s = Fly(6, c.d1, c.d2, 0, c.speed);
    ASSERT_EQ(s.Step(), 0);
    EXPECT_EQ(s.m_dVelY > 0, c.turns) << c.d1 << " " << c.d2 << " " << c.speed;
  }
  // The last one turns at its switch step and stops homing at its end.
  cShot& s = scene_.m_lShot.back();
  for (int i = 1; i < 16; ++i) ASSERT_EQ(s.Step(), 0);
  EXPECT_EQ(s.m_dVelY, 0);
  ASSERT_EQ(s.Step(), 0);
  EXPECT_GT(s.m_dVelY, 0);
  for (int i = 17; i < 40; ++i) ASSERT_EQ(s.Step(), 0);
  EXPECT_EQ(s.m_bRouteDone, 1);
}

TEST_F(ShotMoveAt, WavePhaseFollowsTheFacing) {
  // d1 2 half blocks, 10 degrees per frame, start angle 0.
  cShot& r = Fly(8, 2, 10, 0, 40);
  ASSERT_EQ(r.Step(), 0);
  EXPECT_EQ(ShotMoveParam(r.m_Data, 0), 32);
  EXPECT_DOUBLE_EQ(r.m_dWavePhase, 0 + 1);
  owner_->m_nDir = 0;  // fired to the left: start angle + 180
  cShot& l = Fly(8, 2, 10, 0, 40);
  ASSERT_EQ(l.Step(), 0);
  EXPECT_DOUBLE_EQ(l.m_dWavePhase, 2 * (180.0 / 10) + 1);
  // Opposite phase on opposite courses: both swing the same way on screen.
  EXPECT_DOUBLE_EQ(r.m_dVelY, l.m_dVelY);
  EXPECT_LT(r.m_dVelY, 0);
  // A wave speed of 0 flies straight.
  owner_->m_nDir = 1;
  cShot& z = Fly(8, 2, 0, 0, 40);
  ASSERT_EQ(z.Step(), 0);
  EXPECT_EQ(z.m_dVelY, 0);
}

TEST_F(ShotMoveAt, FallHandsTheShotToGravity) {
  cShot& s = Fly(9, 0, 0, 0, 40);
  ASSERT_EQ(s.Step(), 0);
  EXPECT_EQ(s.m_bFlying, 0);
  EXPECT_EQ(s.m_bRouteDone, 1);
  const double vy = s.m_dSpeedY;
  s.AddGravity();
  EXPECT_DOUBLE_EQ(s.m_dSpeedY, vy + StageData.m_dGravityStep);
  cShot& t = Fly(9, 2, 0, 0, 40);  // 32 px at 2 px per sub-step
  for (int i = 0; i < 16; ++i) ASSERT_EQ(t.Step(), 0);
  EXPECT_EQ(t.m_bFlying, 1);
  ASSERT_EQ(t.Step(), 0);
  EXPECT_EQ(t.m_bFlying, 0);
}

}  // namespace play_shot_move_test
