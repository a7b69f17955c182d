// The play scene run through the scene manager on small stages: what one
// moment of play leaves behind for later ones. A block hidden by its
// conditions lets the hero through although a draw saw it shown.
#include <string>
#include <vector>

#include "flow/flow_exec.h"
#include "flow/flow_run.h"
#include "flow/move_fields.h"
#include "play/hero.h"
#include "records/cond.h"
#include "records/ed_move.h"
#include "scene_run_fixture.h"

namespace {

cFlowCmd Command(int type, int simul, std::vector<int32_t> params) {
  cFlowCmd c;
  c.m_nType = static_cast<int8_t>(type);
  c.m_bSimul = static_cast<int8_t>(simul);
  c.m_vParam.assign(params.begin(), params.end());
  return c;
}

cFlow FlowOf(int trigger, std::vector<cFlowCmd> cmds) {
  cFlow f;
  f.m_nTrigger = static_cast<int8_t>(trigger);
  f.m_vCmd.assign(cmds.begin(), cmds.end());
  return f;
}

class StageAttempts : public SceneRun {
 protected:
  // Runs frames until the play state (2) is reached.
  void ToPlay() { ASSERT_GT(RunUntilState(2, 60), 0); }
  static double HeroX() { return Players.empty() ? -1 : Players.front().m_dX; }
};

// A wall on cell 6 of the hero's row, shown while common variable 1 is 0
// (no keep-once-true). The hero walks right 4 pixels a frame and stands at
// the wall; the variable turns 1, the wall is hidden, and the hero walks on
// through where it stood, although every draw before saw it shown.
TEST_F(StageAttempts, HiddenBlockWithoutKeepOnceTrueLetsTheHeroThrough) {
  cFlowCmd walk = Command(kCmdStraight, 0, {});
  walk.m_nTime = 1;
  NewEdMove(walk.m_pMove);
  MoveSpeed(*walk.m_pMove) = 40;
  MoveDirCode(*walk.m_pMove) = kDirCodeRight;
  stage.m_vPlacedCharas.At(0).m_vFlow.push_back(FlowOf(kTrigAlways, {walk}));
  cBlockDef wall;
  wall.Reset();
  wall.m_nGraphicNo = 1;
  wall.m_nHitKind = 1;
  wall.m_nX = 6;
  wall.m_nY = 10;
  cCond shown;  // C1 == 0
  shown.m_nKind = 4;
  shown.m_nLeftKind = 1;
  shown.m_nVar = 1;
  wall.m_vCond.push_back(shown);
  wall.m_bCondLatch = 0;
  stage.m_vPlacedBlocks.push_back(wall);
  Start(3, 3);
  SaveData.m_vVars.At(1) = 0;
  ToPlay();
  for (int i = 0; i < 60; ++i) Frame();
  // Stopped at the wall's left side (the map has a border of ten cells: the
  // hero starts by x = 384, the wall's left side is x = 512), where 60 free
  // frames would have taken it 240 pixels on.
  const double atWall = HeroX();
  EXPECT_GT(atWall, 450);
  EXPECT_LT(atWall, 512);
  SaveData.m_vVars.At(1) = 1;
  for (int i = 0; i < 30; ++i) Frame();
  ASSERT_EQ(Scene()->m_nState, 2);
  EXPECT_GT(HeroX(), 544);  // past the cell the wall stood on
}

}  // namespace
