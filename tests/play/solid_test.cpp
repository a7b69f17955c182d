// Block-like characters against the hero and the other characters: riding,
// the side pushes, crushing, the wall nudge, the ridden triggers, carrying a
// rider and the overlap test that spawning and warping use.
#include <gtest/gtest.h>

#include <vector>

#include "flow/flow_run.h"
#include "map_fixture.h"
#include "play/solid_chara.h"
#include "records/flow.h"

namespace play_solid_test {

class Solid : public PlayMap {
 protected:
  // A block-like character on stage cell (x, y), active, with one flow per
  // trigger given.
  static cStageChara& MakeSolid(int x, int y, int serial, std::vector<int> triggers = {}, int fly = 0) {
    Charas.emplace_back();
    cStageChara& v = Charas.back();
    cCharaDef d;
    d.m_nControl = 1;
    d.m_nTeam = 2;
    d.m_bBlockChara = 1;
    d.m_nFlight = static_cast<uint8_t>(fly);
    for (int t : triggers) {
      cFlow f;
      f.m_nTrigger = static_cast<int8_t>(t);
      f.m_vCmd.resize(1);
      f.m_vCmd[0].m_nType = 1;
      f.m_vCmd[0].m_nTime = 100;
      d.m_vFlow.push_back(f);
    }
    v.Setup(serial, d, nullptr, 0, 0, 0, nullptr);
    v.PlaceAtCell(x, y);
    v.m_bActive = 1;
    return v;
  }
  static void MoveBy(cChara& c, double dx, double dy) {
    c.m_dX += dx;
    c.OnMovedX();
    c.m_dY += dy;
    c.OnMovedY();
  }
  static void SaveAll() {
    for (cStageChara& c : Charas) c.SavePosition();
    for (cHero& h : Players) h.SavePosition();
  }
  static std::vector<int> Running(const cChara& c) {
    std::vector<int> v;
    for (const cFlowRun& r : c.m_vFlowRun)
      if (r.m_bRunning) v.push_back(r.m_lpFlow->m_nTrigger);
    return v;
  }
  static void StopAll(cChara& c) {
    for (cFlowRun& r : c.m_vFlowRun) r.Stop(&c);
    c.ResetTriggerMarks();
  }
  // One sub-step of the hero after the platform moved by (dx, dy), in the
  // frame's order.
  static int HeroSubStep(cHero& h, cStageChara& v, double dx, double dy) {
    SaveAll();
    h.ClearContacts();
    v.m_dSpeedX = dx;
    v.m_dSpeedY = dy;
    MoveBy(v, dx, dy);
    h.m_dSpeedX = 0;
    if (h.m_bRiding) CarryRider(h, Charas);
    h.MoveX();
    if (CheckWallsX(h) == 2) return 2;
    h.ApplyGravity();
    h.MoveY();
    if (CheckWallsY(h) == 2) return 2;
    return CheckSolidCharas(h);
  }
};

TEST_F(Solid, ARiderIsCarriedAlongAndNotPushedAside) {
  cHero& h = MakeHero(5, 3);
  cStageChara& v = MakeSolid(5, 4, 7);
  for (int i = 0; i < 8; ++i) ASSERT_EQ(HeroSubStep(h, v, 0, 0), 0);
  ASSERT_EQ(h.m_bRiding, 1);
  EXPECT_EQ(h.m_nRideSerial, 7);
  EXPECT_DOUBLE_EQ(h.m_dBottom, v.m_dY - 1);  // stands on its top
  const double x0 = h.m_dX;
  for (int i = 0; i < 10; ++i) ASSERT_EQ(HeroSubStep(h, v, 1.5, 0), 0);
  EXPECT_DOUBLE_EQ(h.m_dX, x0 + 15);
  EXPECT_EQ(h.m_bRiding, 1);
  EXPECT_EQ(h.m_bPushedAside, 0);
  EXPECT_DOUBLE_EQ(h.m_dBottom, v.m_dY - 1);
}

TEST_F(Solid, BlocksClosingInFromBothSidesCrush) {
  Floor(5);
  cStageChara& u = MakeChara(5, 4);
  cStageChara& l = MakeSolid(4, 4, 2);
  cStageChara& r = MakeSolid(6, 4, 3);
  SaveAll();
  MoveBy(l, u.m_dX - l.m_dRight + 2, 0);  // each overlaps U by 2 px
  MoveBy(r, u.m_dRight - r.m_dX - 2, 0);
  EXPECT_EQ(CheckSolidCharas(u), 2);
  EXPECT_EQ(u.m_bContactL, 1);
  EXPECT_EQ(u.m_bContactR, 1);
}

TEST_F(Solid, SidePushesAndTheWallNudge) {
  cStageChara& u = MakeChara(5, 4);
  const int w = u.m_nWidth;
  // From the left: the left edge goes to V.right + 1.5.
  cStageChara& l = MakeSolid(4, 4, 2);
  SaveAll();
  MoveBy(l, u.m_dX - l.m_dRight + 1, 0);
  u.m_dSpeedX = -1;
  EXPECT_EQ(CheckSolidCharas(u), 0);
  EXPECT_EQ(u.m_bContactL, 1);
  EXPECT_EQ(u.m_bPushedAside, 1);
  EXPECT_DOUBLE_EQ(u.m_dX, l.m_dRight + 1.5);

  // From the right: the left edge goes to V.left - width - 0.5.
  Charas.remove_if([](const cStageChara& c) { return c.m_nSerial == 2; });
  cStageChara& r = MakeSolid(6, 4, 3);
  u.ClearContacts();
  u.m_bPushedAside = 0;
  SaveAll();
  MoveBy(r, u.m_dRight - r.m_dX - 1, 0);
  u.m_dSpeedX = 1;
  EXPECT_EQ(CheckSolidCharas(u), 0);
  EXPECT_EQ(u.m_bContactR, 1);
  EXPECT_DOUBLE_EQ(u.m_dX, r.m_dX - w - 0.5);

  // A push that ends 3 px inside a wall comes back 15 x 0.1 px at most.
  Charas.remove_if([](const cStageChara& c) { return c.m_nSerial == 3; });
  Put(8, 4);
  cStageChara& p = MakeSolid(6, 4, 4);
  u.ClearContacts();
  MoveBy(p, CellLeft(8) + 2.5 - w - p.m_dRight, 0);
  u.m_dX = p.m_dRight - 1;
  u.OnMovedX();
  SaveAll();
  u.m_dSpeedX = -1;
  EXPECT_EQ(CheckSolidCharas(u), 0);
  EXPECT_NEAR(u.m_dX, p.m_dRight, 1e-9);
  EXPECT_TRUE(u.HitsMapCells());
}

TEST_F(Solid, FlyingModes) {
  struct Case {
    int fly;
    int result;
    int touched;
  } cases[] = {{3, 2, 1}, {1, 0, 0}, {2, 0, 1}};
  for (const Case& k : cases) {
    Charas.clear();
    cStageChara& u = MakeChara(5, 4, k.fly);
    cStageChara& v = MakeSolid(6, 4, 2);
    SaveAll();
    MoveBy(v, u.m_dRight - v.m_dX - 1, 0);
    v.m_dSpeedX = -1;
    EXPECT_EQ(CheckSolidCharas(u), k.result) << "flying mode " << k.fly;
    EXPECT_EQ(u.m_bContactR || u.m_dRight < v.m_dX, k.touched != 0) << "flying mode " << k.fly;
  }
}

TEST_F(Solid, RiddenTriggersStartWhenTheRideBegins) {
  cHero& h = MakeHero(5, 3);
  cStageChara& v = MakeSolid(5, 4, 7, {16, 17});
  int rides = 0;
  for (int i = 0; i < 8 && !h.m_bRiding; ++i) {
    SaveAll();
    h.ApplyGravity();
    h.MoveY();
    CheckSolidCharas(h);
  }
  ASSERT_EQ(h.m_bRiding, 1);
  EXPECT_EQ(Running(v), (std::vector<int>{16, 17}));
  for (int i = 0; i < 4; ++i) {
    StopAll(v);
    SaveAll();
    h.ApplyGravity();
    h.MoveY();
    CheckSolidCharas(h);
    rides += h.m_bRiding;
    EXPECT_TRUE(Running(v).empty());
  }
  EXPECT_EQ(rides, 4);

  // A stage character riding starts only trigger 17.
  StopAll(v);
  cStageChara& u = MakeChara(5, 3, 0, 9);
  for (int i = 0; i < 8 && !u.m_bRiding; ++i) {
    SaveAll();
    u.ApplyGravity();
    u.MoveY();
    CheckSolidCharas(u);
  }
  ASSERT_EQ(u.m_bRiding, 1);
  EXPECT_EQ(Running(v), (std::vector<int>{17}));
}

TEST_F(Solid, CarryRiderMovesByTheCarriersDisplacement) {
  struct Case {
    int bHero;
    int fly;
    int falling;
    double vy;  // expected y speed
    std::vector<int> triggers;
  } cases[] = {
      {1, 0, 0, 0.25, {16, 17}},  // y speed kept while the carrier walks
      {1, 2, 0, -2, {16, 17}},    // and set while it flies
      {0, 0, 1, -2, {17}},        // or falls; other riders raise only 17
  };
  for (const Case& k : cases) {
    Charas.clear();
    cStageChara& v = MakeSolid(5, 4, 7, {16, 17}, k.fly);
    v.m_bFalling = k.falling;
    cChara* rider = nullptr;
    if (k.bHero) rider = &MakeHero(5, 3);
    else rider = &MakeChara(5, 3, 0, 9);
    rider->m_bRiding = 1;
    rider->m_nRideSerial = 7;
    rider->m_RideRect[0] = v.m_dX - 3;
    rider->m_RideRect[1] = v.m_dY + 2;
    rider->m_dSpeedX = 1;
    rider->m_dSpeedY = 0.25;
    EXPECT_EQ(CarryRider(*rider, Charas), 0);
    EXPECT_DOUBLE_EQ(rider->m_dSpeedX, 4);
    EXPECT_DOUBLE_EQ(rider->m_dSpeedY, k.vy);
    EXPECT_EQ(Running(v), k.triggers);
  }
  // A flying rider or an unknown carrier: nothing.
  Charas.clear();
  cStageChara& v = MakeSolid(5, 4, 7);
  cStageChara& u = MakeChara(5, 3, 2, 9);
  u.m_nRideSerial = 7;
  u.m_RideRect[0] = v.m_dX - 3;
  CarryRider(u, Charas);
  u.m_nRideSerial = 8;
  u.m_bFlying = 0;
  CarryRider(u, Charas);
  EXPECT_EQ(u.m_dSpeedX, 0);
}

TEST_F(Solid, OverlapTestCountsTouchingEdges) {
  cStageChara& u = MakeChara(5, 4);
  cStageChara& v = MakeSolid(7, 4, 2);
  struct Case {
    double gap;  // from U's right edge to V's left edge
    int fly;
    int dead, active;
    int expect;
  } cases[] = {
      {0, 0, 0, 1, 1},   // touching
      {1, 0, 0, 1, 0},   // one pixel apart
      {0, 1, 0, 1, 0},   // U flies through blocks
      {0, 2, 0, 1, 1},
      {0, 0, 1, 1, 0},   // V dead
      {0, 0, 0, 0, 0},   // V inactive
  };
  for (const Case& k : cases) {
    v.m_dX = u.m_dRight + k.gap;
    v.OnMovedX();
    u.SetBlockCollision(k.fly);
    v.m_bDead = k.dead;
    v.m_bActive = k.active;
    EXPECT_EQ(HitsSolidChara(u, Charas), k.expect) << k.gap << " " << k.fly << " " << k.dead << " " << k.active;
    EXPECT_EQ(IsBlockedAt(u), k.expect);
  }
  // Never against itself.
  EXPECT_EQ(HitsSolidChara(v, Charas), 0);
}

}  // namespace play_solid_test
