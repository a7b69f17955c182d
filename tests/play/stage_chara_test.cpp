// Stage characters: boxes from the stage sizes, the view rules and who acts,
// the side codes of their moves, the jump that never leaves the ground, the
// drop-item mark, and walking characters standing on and bumping into blocks.
#include "play/stage_chara.h"

#include <gtest/gtest.h>

#include "core/dtoi.h"
#include "flow/flow_run.h"
#include "records/flow.h"
#include "map_fixture.h"

namespace play_stage_chara_test {

using StageChara = PlayMap;

TEST_F(StageChara, BoxesFromTheStageSizes) {
  cStageChara& c = MakeChara(3, 4);
  EXPECT_EQ(c.m_nOffsetX, 8);
  EXPECT_EQ(c.m_nOffsetY, 8);
  EXPECT_EQ(c.m_HitChara.nOffsetX, 2);
  EXPECT_EQ(c.m_HitChara.nOffsetY, 0);
  EXPECT_EQ(c.m_HitChara.nWidth, 12);
  EXPECT_EQ(c.m_HitChara.nHeight, 24);
  EXPECT_EQ(c.m_HitShot.nOffsetX, -7);
  EXPECT_EQ(c.m_HitShot.nOffsetY, -7);
  EXPECT_EQ(c.m_HitShot.nWidth, 30);
  EXPECT_EQ(c.m_HitShot.nHeight, 30);
  // The first motion: 0 when flying, 1 when walking.
  EXPECT_EQ(c.m_Anim.m_nSeq, 1);
  EXPECT_EQ(MakeChara(5, 4, 2, 2).m_Anim.m_nSeq, 0);

  // A block character: no character box at scale 1, its whole body at 2.
  for (int scale : {1, 2}) {
    Charas.emplace_back();
    cStageChara& b = Charas.back();
    cCharaDef d;
    d.m_bBlockChara = 1;
    d.m_nScale = static_cast<uint8_t>(scale);
    b.Setup(9, d, nullptr, 0, 0, 0, nullptr);
    const int side = scale == 1 ? 0 : 64;
    EXPECT_EQ(b.m_HitChara.nWidth, side) << scale;
    EXPECT_EQ(b.m_HitChara.nHeight, side) << scale;
    EXPECT_EQ(b.m_HitShot.nWidth, 32 * scale) << scale;
    EXPECT_EQ(b.m_HitShot.nOffsetX, 0) << scale;
  }
}

TEST_F(StageChara, ViewRulesAndWhoActs) {
  const int pairs[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  for (int rule = 0; rule < 4; ++rule) {
    Charas.emplace_back();
    cCharaDef d;
    d.m_nActArea = static_cast<uint8_t>(rule);
    Charas.back().Setup(rule, d, nullptr, 0, 0, 0, nullptr);
    EXPECT_EQ(Charas.back().m_bIgnoreViewX, pairs[rule][0]) << rule;
    EXPECT_EQ(Charas.back().m_bIgnoreViewY, pairs[rule][1]) << rule;
  }

  std::vector<uint8_t> groups(60, 0);
  cStageChara& c = MakeChara(30, 4);  // right of the 640-pixel view
  c.m_bFlying = 0;
  EXPECT_EQ(c.UpdateInView(groups), 0);
  EXPECT_EQ(c.UpdateActing(groups), 0);
  c.m_bJumping = 1;  // a walker in the air keeps acting until it lands
  EXPECT_EQ(c.UpdateActing(groups), 1);
  c.m_bJumping = 0;
  // The appearance group of a character in view wakes the others.
  cStageChara& g = MakeChara(5, 4, 0, 7);
  g.m_Def.m_bActGroup = 1;
  g.m_Def.m_nActGroup = 3;
  c.m_Def.m_bActGroup = 1;
  c.m_Def.m_nActGroup = 3;
  EXPECT_EQ(g.UpdateInView(groups), 1);
  EXPECT_EQ(groups[3], 1);
  EXPECT_EQ(c.UpdateActing(groups), 1);
  // Keep-acting: once it acted, the view no longer matters.
  c.m_Def.m_nActMode = 1;
  c.UpdateActing(groups);
  groups.assign(60, 0);
  EXPECT_EQ(c.UpdateInView(groups), 1);
}

TEST_F(StageChara, MoveSideCodes) {
  cStageChara& c = MakeChara(3, 4);
  c.m_dX = 2;
  c.m_dSpeedX = -5;
  EXPECT_EQ(c.MoveX(), 4);  // held at the world's edge
  struct Case {
    int fly;
    double y;
    int code;
  } cases[] = {
      {2, -3, 8},            // flying, held at the top (3)
      {2, 15 * 32 + 640, 8}, // flying, held at the bottom (6)
      {0, 800 - 10, 7},      // walking, below the stage (5)
      {0, 15 * 32 + 640, 7}, // walking, held at the bottom (6)
      {0, 100, 2},           // above the stage
  };
  for (const Case& e : cases) {
    c.SetBlockCollision(e.fly);
    c.m_dY = e.y;
    c.m_dSpeedY = 0;
    c.m_dKnockY = 0;
    EXPECT_EQ(c.MoveY(), e.code) << e.y;
  }
}

TEST_F(StageChara, JumpThatCannotStartEndsAfterFourFrames) {
  cStageChara& c = MakeChara(3, 4);
  c.m_bFalling = 1;
  cJumpArgs r;
  r.dSpeed = -3;
  for (int step = 0; step < 4 * 2; ++step) {
    r.nSubSteps = step;
    c.Jump(r);
    ASSERT_EQ(r.bEnd, 0) << step;
  }
  r.nSubSteps = 8;
  c.Jump(r);
  EXPECT_EQ(r.bEnd, 1);
  EXPECT_EQ(r.bStarted, 1);
  EXPECT_EQ(c.m_dSpeedY, 0);  // no jump

  // On the ground it jumps on a sub-step with its feet down, and the
  // command ends on landing.
  Floor(5);
  cStageChara& j = MakeChara(8, 4, 0, 5);
  for (int i = 0; i < 10; ++i) CharaStep(j);
  cJumpArgs s;
  s.dSpeed = j.JumpSpeedForHeight(48);
  for (int i = 0; i < 8 && !s.bStarted; ++i) {
    CharaStep(j);
    s.nSubSteps = i;
    j.Jump(s);
  }
  EXPECT_EQ(s.bStarted, 1);
  EXPECT_DOUBLE_EQ(j.m_dSpeedY, s.dSpeed);
  int steps = 0;
  while (!s.bEnd && steps < 200) {
    ASSERT_EQ(CharaStep(j), 0);
    j.Jump(s);
    ++steps;
  }
  EXPECT_EQ(s.bEnd, 1);
  EXPECT_GT(steps, 10);
  EXPECT_EQ(DtoI(j.m_dBottom), CellTop(5) - 1);
}

TEST_F(StageChara, DropItemMarkShows33OfEvery96Frames) {
  cItemObj item;
  cItemDef def;
  item.InitFromData(4, def, 1);
  Charas.emplace_back();
  cStageChara& c = Charas.back();
  cCharaDef d;
  c.Setup(1, d, &item, 0, 0, 0, nullptr);
  c.m_bOnScreen = 1;
  int shown = 0;
  for (int f = 0; f < 96 * 3; ++f) shown += c.StepItemMark();
  EXPECT_EQ(shown, 33 * 3);
  c.m_bOnScreen = 0;  // off screen the count pauses
  const int count = c.m_nItemMarkCount;
  EXPECT_EQ(c.StepItemMark(), 0);
  EXPECT_EQ(c.m_nItemMarkCount, count);
}

TEST_F(StageChara, WalkerFallsLandsAndSnapsAgainstWalls) {
  Floor(5);
  Put(12, 4);
  cStageChara& c = MakeChara(10, 1);
  for (int i = 0; i < 200; ++i) {
    c.m_dAccelX = 1;
    ASSERT_EQ(CharaStep(c), 0) << i;
  }
  EXPECT_EQ(DtoI(c.m_dBottom), CellTop(5) - 1);
  EXPECT_EQ(DtoI(c.m_dRight), CellLeft(12) - 1);
  EXPECT_EQ(c.m_nWallSide, 1);
  EXPECT_EQ(c.m_bFalling, 0);

  // The left snap moves the left edge to the first column past the wall.
  cStageChara& l = MakeChara(0, 0, 0, 3);
  for (int y = 0; y < 35; ++y) MapCellToWrite(3, y).m_nHitKind = 1;
  l.m_dX = 100.4;
  l.OnMovedX();
  EXPECT_EQ(CheckWallLeft(l), 0);
  EXPECT_DOUBLE_EQ(l.m_dX, 128.4);
  EXPECT_EQ(l.m_nWallSide, 0);
  EXPECT_EQ(l.m_bContactL, 1);
}

TEST_F(StageChara, BlockContactsStartTheirTriggerFlows) {
  Floor(5);
  Put(6, 4);
  Charas.emplace_back();
  cStageChara& c = Charas.back();
  cCharaDef d;
  d.m_nTeam = 1;
  for (int t = 9; t <= 15; ++t) {
    cFlow f;
    f.m_nTrigger = static_cast<int8_t>(t);
    f.m_vCmd.resize(1);
    f.m_vCmd[0].m_nType = 1;
    d.m_vFlow.push_back(f);
  }
  c.Setup(1, d, nullptr, 0, 0, 0, nullptr);
  c.PlaceAtCell(5, 4);
  auto running = [&c] {
    std::vector<int> v;
    for (const cFlowRun& r : c.m_vFlowRun)
      if (r.m_bRunning) v.push_back(r.m_lpFlow->m_nTrigger);
    return v;
  };
  c.m_dX += 12;  // into the wall on the right
  c.OnMovedX();
  EXPECT_EQ(CheckWallRight(c), 0);
  EXPECT_EQ(running(), (std::vector<int>{9, 10, 12}));
  for (cFlowRun& r : c.m_vFlowRun) r.Stop(&c);
  c.ResetTriggerMarks();
  c.m_dY += 4;  // feet into the floor
  c.OnMovedY();
  c.m_dSpeedY = 1;
  EXPECT_EQ(CheckFloor(c), 0);
  EXPECT_EQ(running(), (std::vector<int>{9, 13, 15}));
}

TEST_F(StageChara, LandingLiftsTheBottomOutOfTheFloorCell) {
  for (int x = 0; x < 60; ++x) MapCellToWrite(x, 10).m_nHitKind = 1;
  cStageChara& c = MakeChara(0, 0);
  c.m_dY = 325.7 - 23;
  c.OnMovedY();
  c.m_dSpeedY = 2;
  c.m_bFalling = 1;
  CheckFloor(c);
  EXPECT_EQ(c.m_bContactD, 1);
  EXPECT_DOUBLE_EQ(c.m_dBottom, 325.7 - 6);
  EXPECT_EQ(c.m_bFalling, 0);
  EXPECT_EQ(c.m_dSpeedY, 0);

  // Rising into a floor cell a walker does not land...
  c.m_dY = 325.7 - 23;
  c.OnMovedY();
  c.m_bContactD = 0;
  c.m_dSpeedY = -2;
  CheckFloor(c);
  EXPECT_EQ(c.m_bContactD, 0);
  // ...unless the project lets bodies land while rising.
  SystemData.m_bOldFloor = 1;
  CheckFloor(c);
  EXPECT_EQ(c.m_bContactD, 1);
}

TEST_F(StageChara, FlyingThroughBlocksOrDyingOnThem) {
  Floor(5);
  cStageChara& ghost = MakeChara(4, 5, 1);  // inside the floor
  EXPECT_EQ(CheckWallsY(ghost), 0);
  EXPECT_EQ(CheckWallsX(ghost), 0);
  EXPECT_EQ(IsBlockedAt(ghost), 0);
  cStageChara& fragile = MakeChara(6, 5, 3, 2);
  EXPECT_EQ(CheckWallsY(fragile), 2);
  EXPECT_EQ(IsBlockedAt(fragile), 1);
}

}  // namespace play_stage_chara_test
