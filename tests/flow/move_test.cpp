// Direction codes, movement commands and the timing of attack commands.
#include <algorithm>
#include <cmath>

#include "flow_fixture.h"
#include "play/shot_fixture.h"
#include "play/tile_collision.h"
#include "records/database.h"

namespace flow_move_test {

class Moves : public FlowStage {
 protected:
  // A command run of `cmd` on `c`, ready for its first step.
  static cFlowCmdRun Run(cChara& c, cFlowCmd& cmd) {
    cFlowCmdRun r;
    r.m_lpCmd = &cmd;
    r.m_nTime = 60;
    if (cmd.m_pMove) {
      r.m_dSpeed = MoveSpeed(*cmd.m_pMove) * 0.1 / StageData.m_nSubSteps;
      r.m_nDirMode = MoveDirCode(*cmd.m_pMove);
    }
    r.Reset();
    (void)c;
    return r;
  }
};

TEST_F(Moves, DirectionCodes) {
  cStageChara& c = MakeChara({}, 5, 5, 0, /*dir=*/0);
  cFlowRun run;
  FlowCurrent().m_lpRun = &run;
  run.m_nInputDir = 7;  // up-right
  EXPECT_EQ(c.ResolveDirCode(12, 0, 1, 0), 3);
  EXPECT_EQ(c.ResolveDirCode(12, 0, 1, 1), 10);
  EXPECT_EQ(c.ResolveDirCode(4, 0, 1, 0), 6);  // facing left: up
  run.m_nInputDir = 9;
  EXPECT_EQ(c.ResolveDirCode(12, 0, 1, 1), 0);
  EXPECT_EQ(c.ResolveDirCode(12, 0, 0, 1), 2);
  c.m_nDir = 1;
  EXPECT_EQ(c.ResolveDirCode(0, 0, 1, 0), 3);
  EXPECT_EQ(DirIndexToCode(9, 0, 1), 3);
  EXPECT_EQ(DirIndexToCode(9, 1, 1), 0);
  FlowEnv().nReplayVersion = 777;
  EXPECT_EQ(DirIndexToCode(9, 0, 1), 0);
  FlowEnv().nReplayVersion = 779;
  EXPECT_EQ(DirIndexToCode(9, 1, 1), 3);
}

TEST_F(Moves, AngleAndOffset) {
  cFlowCmd cmd = MoveCmd(kCmdStraight, 1, 10);
  MoveAngle(*cmd.m_pMove) = 350;
  MoveAngleStep(*cmd.m_pMove) = 20;
  MoveAngleMirror(*cmd.m_pMove) = 0;
  cStageChara& c = MakeChara({});
  c.m_nLevel = 1;
  cFlowCmdRun r = Run(c, cmd);
  c.CalcMoveAngle(r);
  EXPECT_EQ(r.m_nAngle, 10);
  MoveTargetXBl(*cmd.m_pMove) = 2;
  MoveTargetXDot(*cmd.m_pMove) = 3;
  c.CalcMoveOffset(r);  // the definition faces right and mirror-X is set
  EXPECT_EQ(r.m_nOffsetX, -67);
}

TEST_F(Moves, StraightMoveByAngle) {
  cFlowCmd cmd = MoveCmd(kCmdStraight, 1, 10);
  MoveDirCode(*cmd.m_pMove) = 3;
  MoveAngle(*cmd.m_pMove) = 30;
  MoveAngleMirror(*cmd.m_pMove) = 0;
  cStageChara& c = MakeChara({}, 5, 5, /*fly=*/1);
  cFlowCmdRun r = Run(c, cmd);
  CmdStraightMove(c, r);
  EXPECT_GT(c.m_dSpeedX, 0.8);  // 210 degrees: right and down
  EXPECT_GT(c.m_dSpeedY, 0.4);
  EXPECT_NEAR(c.m_dSpeedX, 0.8660254, 1e-6);
  // A walking character does not move up.
  cStageChara& w = MakeChara({}, 8, 5);
  cFlowCmd up = MoveCmd(kCmdStraight, 1, 10);
  MoveDirCode(*up.m_pMove) = 6;
  cFlowCmdRun u = Run(w, up);
  CmdStraightMove(w, u);
  EXPECT_EQ(w.m_dSpeedX, 0);
  EXPECT_EQ(w.m_dSpeedY, 0);
}

TEST_F(Moves, StopMoveAndChangeDir) {
  cStageChara& c = MakeChara({});
  c.m_dSpeedX = c.m_dAccelY = c.m_dKnockX = 3;
  cFlowCmd stop = Cmd(kCmdStopMove);
  cFlowCmdRun r = Run(c, stop);
  CmdStopMove(c, r);
  EXPECT_EQ(c.m_dSpeedX, 0);
  EXPECT_EQ(c.m_dAccelY, 0);
  EXPECT_EQ(c.m_dKnockX, 0);
  EXPECT_EQ(c.m_bGravityOff, 1);

  cFlowCmd turn = Cmd(kCmdChangeDir, 1, 0, {10});
  cFlowCmdRun t = Run(c, turn);
  c.m_nDir = 0;
  c.m_nWallSide = -1;
  CmdChangeDir(c, t);
  EXPECT_EQ(c.m_nDir, 0);  // no wall contact yet
  c.m_nWallSide = 1;
  t.m_nStep = 0;
  CmdChangeDir(c, t);
  EXPECT_EQ(c.m_nDir, 1);
  // A character whose facing follows its movement is not turned.
  c.m_Def.m_bFixDir = 0;
  c.m_nWallSide = 0;
  t.m_nStep = 0;
  CmdChangeDir(c, t);
  EXPECT_EQ(c.m_nDir, 1);
}

TEST_F(Moves, GroundTurnFacesTheGround) {
  // Ground under the left foot only: a character walking right turns left.
  cStageChara& c = MakeChara({}, 5, 5);
  c.m_nCellLeft = 14, c.m_nCellRight = 15;
  const int row = static_cast<int>(c.m_dBottom + 1.1) >> 5;
  MapCellToWrite(14, row).m_nGraphicNo = 1;
  MapCellToWrite(14, row).m_nHitKind = 1;
  cFlowCmd cmd = MoveCmd(kCmdGroundTurn, 1, 10);
  cFlowCmdRun r = Run(c, cmd);
  CmdGroundTurnMove(c, r);
  EXPECT_EQ(c.m_nDir, 0);
  EXPECT_GT(c.m_dSpeedX, 0);  // this step still has the old facing's sign
  // Both feet on ground: it walks on.
  MapCellToWrite(15, row).m_nGraphicNo = 1;
  MapCellToWrite(15, row).m_nHitKind = 1;
  c.m_dSpeedX = 0;
  CmdGroundTurnMove(c, r);
  EXPECT_EQ(c.m_nDir, 0);
  EXPECT_LT(c.m_dSpeedX, 0);
  // Feet outside the map read as the edge cells, never past the map.
  c.m_nCellLeft = -5, c.m_nCellRight = 100000;
  c.m_dBottom = 1e9;
  CmdGroundTurnMove(c, r);
}

TEST_F(Moves, ChargeAtADeadTargetKeepsNoOldVelocity) {
  cFlowCmd cmd = MoveCmd(kCmdCharge, 1, 10);
  cStageChara& c = MakeChara({}, 5, 5, 1);
  cStageChara& t = MakeChara({}, 9, 5, 1);
  c.m_vTarget[0] = &t;
  t.m_bDead = 1;
  cFlowCmdRun r = Run(c, cmd);
  r.m_dVelX = 5;  // from an earlier run of the command
  CmdChargeMove(c, r);
  CmdChargeMove(c, r);
  EXPECT_EQ(c.m_dSpeedX, 0);
  t.m_bDead = 0;
  r.Reset();
  CmdChargeMove(c, r);
  EXPECT_GT(c.m_dSpeedX, 0);  // toward the target on the right
  c.m_vTarget[0] = nullptr;
}

TEST_F(Moves, MissingMovePartDoesNothing) {
  cStageChara& c = MakeChara({});
  for (int type = kCmdStraight; type <= kCmdAvoid; ++type) {
    cFlowCmd cmd = Cmd(type);
    cFlowCmdRun r = Run(c, cmd);
    r.m_nRadius = 10;
    ExecFlowCmd(c, r);
  }
  EXPECT_EQ(c.m_dSpeedX, 0);
  EXPECT_EQ(c.m_dSpeedY, 0);
}

// A patrol flow on the map: walk right until a wall, turn, walk back.
TEST_F(Moves, StraightWalkFrameByFrame) {
  cFlowCmd walk = MoveCmd(kCmdStraight, 10, 20);  // 2 px per frame for 1 s
  MoveDirCode(*walk.m_pMove) = 0;                 // the facing
  cStageChara& c = MakeChara({Flow(kTrigAlways, {walk})}, 5, 5);
  for (int x = 0; x < 40; ++x) MapCellToWrite(x + 10, 16).m_nHitKind = 1, MapCellToWrite(x + 10, 16).m_nGraphicNo = 1;
  // Let it land first.
  for (int i = 0; i < 30; ++i) {
    c.ClearContacts();
    c.ApplyGravity();
    c.MoveY();
    CheckWallsY(c);
  }
  const double x0 = c.m_dX;
  for (int f = 1; f <= 10; ++f) {
    c.ClearContacts();
    Act(c);
    c.MoveX();
    CheckWallsX(c);
    c.ApplyGravity();
    c.MoveY();
    CheckWallsY(c);
    EXPECT_DOUBLE_EQ(c.m_dX, x0 + 2.0 * f) << f;
  }
}

class Attacks : public ShotStage {};

// Counted by the shots the commands put in play: a shot command of 5
// tenths at N = 2 fires on its first sub-step and then every 6 x N = 12
// sub-steps (one shot each, no formation), a sword command swings once.
TEST_F(Attacks, ShotFiresEveryTenthAndSwordOnce) {
  SetLevel(2, 0.4);  // N = 2
  cFlowCmd shot = Cmd(kCmdShot, 5);
  NewEdShot(shot.m_pShot);
  ShotFormation(*shot.m_pShot) = 0;
  ShotPerRow(*shot.m_pShot) = 1;
  ShotSpeed(*shot.m_pShot) = 10;
  shot.m_nSound = 3;
  shot.m_bSoundInScreen = 0;
  cFlowCmd sword = Cmd(kCmdSword, 10);
  NewEdShot(sword.m_pShot);
  sword.m_nSound = 4;
  sword.m_bSoundInScreen = 0;
  cStageChara& c = MakeChara({Flow(kTrigNone, {shot}), Flow(kTrigNone, {sword})});
  std::vector<int> fired;
  FlowCurrent().m_lpChara = &c;
  c.m_vFlowRun[0].Start();
  std::vector<int> sounded;
  for (int step = 0; step < 100; ++step) {
    const size_t shots = scene_.m_lShot.size(), sounds = gFlowSounds.size();
    const int end = c.m_vFlowRun[0].Update();
    if (scene_.m_lShot.size() > shots) fired.push_back(step);
    if (gFlowSounds.size() > sounds) sounded.push_back(step);
    if (end) break;
  }
  EXPECT_EQ(fired, (std::vector<int>{0, 12, 24, 36, 48}));
  EXPECT_EQ(sounded, fired);  // each with its sound
  for (const cShot& s : scene_.m_lShot) EXPECT_EQ(s.m_bIsShot, 1);
  gFlowSounds.clear();
  const auto savedTypes = Database.m_vSwordType;
  Database.m_vSwordType.assign(1, cSwordTypeDef());
  Database.m_vSwordType[0].m_vFrame.assign(1, cSwordFrame());
  c.m_vFlowRun[1].Start();
  for (int step = 0; step < 100 && !c.m_vFlowRun[1].Update(); ++step) {
  }
  ASSERT_EQ(scene_.m_lShot.size(), 6u);
  EXPECT_EQ(scene_.m_lShot.back().m_bIsShot, 0);
  EXPECT_EQ(gFlowSounds, (std::vector<uintptr_t>{4 + 16}));
  Database.m_vSwordType = savedTypes;
  // The only-while-active byte silences an inactive character.
  c.m_vFlowRun[0].m_lpFlow->m_vCmd[0].m_bSoundInScreen = 1;
  c.m_bActive = 0;
  gFlowSounds.clear();
  c.m_vFlowRun[0].Start();
  c.m_vFlowRun[0].Update();
  EXPECT_TRUE(gFlowSounds.empty());
}

class MovesByStep : public FlowStage {
 protected:
  // Runs `cmd` on `c` for `steps` sub-steps, moving the character by its
  // speed after each (no collision), and returns the positions.
  static std::vector<std::pair<double, double>> Walk(cStageChara& c, cFlowCmd& cmd, int steps) {
    cFlowCmdRun r;
    r.m_lpCmd = &cmd;
    r.m_nTime = 10000;
    r.m_dSpeed = MoveSpeed(*cmd.m_pMove) * 0.1 / StageData.m_nSubSteps;
    r.m_nDirMode = MoveDirCode(*cmd.m_pMove);
    r.m_nRadius = CircleRadius(*cmd.m_pMove) * 16 * StageData.m_nSubSteps;
    r.Reset();
    std::vector<std::pair<double, double>> out;
    for (int i = 0; i < steps; ++i) {
      c.m_dSpeedX = c.m_dSpeedY = 0;
      ExecFlowCmd(c, r);
      c.m_dX += c.m_dSpeedX;
      c.m_dY += c.m_dSpeedY;
      c.UpdateScreenRect();
      out.push_back({c.m_dX, c.m_dY});
    }
    return out;
  }
};

// A circle of radius 2 half blocks at 1.5 degrees a frame comes back to its
// start after 240 frames and is at most two radii away on the way.
TEST_F(MovesByStep, CircleClosesOnItself) {
  cFlowCmd cmd = MoveCmd(kCmdCircle, 40, 15);
  CircleRadius(*cmd.m_pMove) = 2;
  cStageChara& c = MakeChara({}, 10, 5, 1);
  const double x0 = c.m_dX, y0 = c.m_dY;
  const auto p = Walk(c, cmd, 240);
  EXPECT_NEAR(p[239].first, x0, 0.5);
  EXPECT_NEAR(p[239].second, y0, 0.5);
  double far = 0;
  for (const auto& [x, y] : p) far = std::max(far, std::hypot(x - x0, y - y0));
  EXPECT_NEAR(far, 64, 1.5);
  // A walking character circles only horizontally.
  cStageChara& w = MakeChara({}, 14, 5, 0);
  const double wy = w.m_dY;
  for (const auto& [x, y] : Walk(w, cmd, 60)) EXPECT_EQ(y, wy);
}

// Homing without an interval chases the target where it is at every step.
TEST_F(MovesByStep, HomingFollowsTheTarget) {
  cFlowCmd cmd = MoveCmd(kCmdHoming, 40, 10);
  cStageChara& c = MakeChara({}, 5, 5, 1);
  cStageChara& t = MakeChara({}, 12, 5, 1);
  c.m_vTarget[0] = &t;
  const auto p = Walk(c, cmd, 10);
  for (size_t i = 1; i < p.size(); ++i) EXPECT_NEAR(p[i].first - p[i - 1].first, 1.0, 1e-9);  // straight at it
  t.m_dX -= 400;  // the target jumps behind
  t.UpdateScreenRect();
  const auto q = Walk(c, cmd, 2);
  EXPECT_LT(q[1].first, q[0].first);
  c.m_vTarget[0] = nullptr;
}

// The screen-avoid move brings a character back only while it is beyond the
// edge it comes from.
TEST_F(MovesByStep, AvoidComesBackFromBeyondTheEdge) {
  cFlowCmd cmd = MoveCmd(kCmdAvoid, 40, 20);
  MoveDirCode(*cmd.m_pMove) = 2;  // it comes from the left part: leaves on the right
  cStageChara& c = MakeChara({}, 5, 5, 1);
  EXPECT_EQ(Walk(c, cmd, 1)[0].first, c.m_dX);  // inside the screen: still
  c.m_dX = PlayScrollX().m_dPos + 620;
  c.UpdateScreenRect();
  const double x0 = c.m_dX;
  EXPECT_DOUBLE_EQ(Walk(c, cmd, 1)[0].first, x0 - 2);
}

class Switches : public FlowStage {
 protected:
  static cFlowCmdRun Run(cFlowCmd& cmd) {
    cFlowCmdRun r;
    r.m_lpCmd = &cmd;
    r.m_nTime = 60;
    r.m_dSpeed = MoveSpeed(*cmd.m_pMove) * 0.1 / StageData.m_nSubSteps;
    r.m_nDirMode = MoveDirCode(*cmd.m_pMove);
    r.Reset();
    return r;
  }
};

// Each compatibility switch of the system data, off and on.
TEST_F(Switches, OlderRulesOnlyUnderTheirSwitch) {
  // Ground turn (805): a negative speed reverses the turn unless the switch is on.
  for (int old : {0, 1}) {
    SystemData.m_bOldTurnMove = old;
    cStageChara& c = MakeChara({}, 5, 5);
    c.m_nCellLeft = 14, c.m_nCellRight = 15;
    const int row = static_cast<int>(c.m_dBottom + 1.1) >> 5;
    MapCellToWrite(14, row).m_nGraphicNo = MapCellToWrite(14, row).m_nHitKind = 1;
    cFlowCmd cmd = MoveCmd(kCmdGroundTurn, 1, -10);
    cFlowCmdRun r = Run(cmd);
    CmdGroundTurnMove(c, r);
    EXPECT_EQ(c.m_nDir, old ? 0 : 1) << old;
    MapCellToWrite(14, row) = cMapBlock();
  }
  // Axis (773): the no-X byte stops a move by direction unless the switch is on.
  for (int old : {0, 1}) {
    SystemData.m_bOldStraight773 = old;
    cStageChara& c = MakeChara({}, 5, 5, 1);
    cFlowCmd cmd = MoveCmd(kCmdStraight, 1, 10);
    MoveDirCode(*cmd.m_pMove) = 3;
    MoveNoX(*cmd.m_pMove) = 1;
    cFlowCmdRun r = Run(cmd);
    CmdStraightMove(c, r);
    EXPECT_EQ(c.m_dSpeedX, old ? 1.0 : 0.0) << old;
  }
  // Mirror (783): a move toward a point turns with its character only under the switch.
  for (int old : {0, 1}) {
    SystemData.m_bOldStraight783 = old;
    cStageChara& c = MakeChara({}, 5, 5, 1);
    cFlowCmd cmd = MoveCmd(kCmdStraight, 1, 10);
    MoveMode(*cmd.m_pMove) = 1;
    MovePosMode(*cmd.m_pMove) = 1;
    MoveMirrorX(*cmd.m_pMove) = 0;
    MoveTargetXBl(*cmd.m_pMove) = 5;
    MoveMirrorOnTurn(*cmd.m_pMove) = 1;
    cFlowCmdRun r = Run(cmd);
    CmdStraightMove(c, r);
    c.m_nDir = 1 - c.m_nDir;  // a facing command turned it
    c.m_dSpeedX = 0;
    CmdStraightMove(c, r);
    EXPECT_EQ(c.m_dSpeedX < 0, old == 1) << old;
  }
  // Charge angle (728): the angle turns the chase by another formula.
  for (int old : {0, 1}) {
    SystemData.m_bOldCharge = old;
    cStageChara& c = MakeChara({}, 5, 5, 1);
    cStageChara& t = MakeChara({}, 12, 5, 1);
    c.m_vTarget[0] = &t;
    cFlowCmd cmd = MoveCmd(kCmdCharge, 1, 10);
    MoveAngle(*cmd.m_pMove) = 45;
    MoveAngleMirror(*cmd.m_pMove) = 0;
    cFlowCmdRun r = Run(cmd);
    CmdChargeMove(c, r);
    EXPECT_EQ(c.m_dSpeedX > 0, old == 0) << old;
    EXPECT_GT(c.m_dSpeedY, 0) << old;
    c.m_vTarget[0] = nullptr;
  }
}

class SwordMend : public ShotStage {};

// A sword type list without entries, or a sword type without frames, makes
// no swing (no shot in play) and the command ends as a finished one.
TEST_F(SwordMend, NoFramesNoSwing) {
  cDatabase saved = Database;
  cFlowCmd sword = Cmd(kCmdSword, 1);
  NewEdShot(sword.m_pShot);
  cStageChara& c = MakeChara({Flow(kTrigNone, {sword})});
  FlowCurrent().m_lpChara = &c;
  for (int withType : {0, 1}) {
    Database.m_vSwordType.clear();
    if (withType) Database.m_vSwordType.resize(1);
    if (withType) Database.m_vSwordType[0].m_vFrame.clear();
    c.m_vFlowRun[0].Start();
    int steps = 0;
    while (steps < 100 && !c.m_vFlowRun[0].Update()) ++steps;
    EXPECT_LT(steps, 100) << withType;
    EXPECT_TRUE(scene_.m_lShot.empty()) << withType;
  }
  Database = saved;
}

}  // namespace flow_move_test
