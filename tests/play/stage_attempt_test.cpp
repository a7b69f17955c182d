// The play scene run through the scene manager on small stages: what one
// moment of play leaves behind for later ones. A block hidden by its
// conditions lets the hero through although a draw saw it shown, and a
// stage palette item whose command list arranges itself starts every
// attempt, and every replay, from the list as loaded. A block summon toggles
// a cell once an attempt.
#include <string>
#include <vector>

#include "app/file_dlg.h"
#include "flow/arrange.h"
#include "flow/flow_exec.h"
#include "flow/flow_run.h"
#include "flow/move_fields.h"
#include "play/hero.h"
#include "play/map_block.h"
#include "records/cond.h"
#include "records/ed_move.h"
#include "records/item_def.h"
#include "records/palette_data.h"
#include "scene_run_fixture.h"

namespace play_stage_attempt_test {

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

// Stage palette item 1 arranges its own next command: "add C1 to the
// background number", then "hide background 1" (so it hides 2 with C1 = 1).
// The hero takes it once at the start of every attempt (a flow that runs
// before the start sets C1 and gives the item). A time limit of one second
// ends each attempt. Every attempt hides background 2, not 2, 3, 4; and a
// replay of the third attempt hides 2 as its recording did.
TEST_F(StageAttempts, PaletteItemArrangementsLastOneAttempt) {
  InitArrangeTable();
  SystemData.m_bReplay = 1;
  stage.m_bTimeLimit = 1;
  stage.m_nTimeLimit = 1;
  stage.m_vBgLayers.resize(8);
  cFlowCmd arrange = Command(kCmdArrange - 15, 0, {kCmdBackground, 0, 1, 0, 1});
  arrange.m_nSet = 1;
  cFlowCmd hide = Command(kCmdBackground - 15, 0, {1, 1});
  hide.m_nSet = 1;
  cItemDef item;
  item.Reset();
  item.m_vCmd.push_back(arrange);
  item.m_vCmd.push_back(hide);
  stage.m_vPalItems.resize(2);
  stage.m_vPalItems[1] = item;
  cFlowCmd setC1 = Command(kCmdCode, 1, {});
  setC1.m_strText = "C1 = 1";
  stage.m_vPlacedCharas.At(0).m_vFlow.push_back(
      FlowOf(kTrigBeforeStart, {setC1, Command(kCmdGetItem, 1, {1, 1})}));

  // The hidden backgrounds (1-8) of the attempt starting now.
  auto hidden = [] {
    std::vector<int> out;
    for (size_t i = 0; i < StageData.m_vBgLayers.size(); ++i)
      if (!StageData.m_vBgLayers[i].m_bShow) out.push_back(static_cast<int>(i) + 1);
    return out;
  };
  // Plays until `attempts` attempts have started; what each one hid.
  auto play = [&](size_t attempts) {
    std::vector<std::vector<int>> seen;
    int last = -1;
    for (int i = 0; i < 3000 && seen.size() < attempts; ++i) {
      Frame();
      cSceneStage* s = Scene();
      if (!s || s->m_nState != 2) continue;
      if (s->m_nFrame < last || last < 0) seen.push_back(hidden());
      last = s->m_nFrame;
    }
    return seen;
  };

  Start(3, 2);
  const std::vector<int> two{2};
  EXPECT_EQ(play(3), (std::vector<std::vector<int>>(3, two)));
  // The stage's own list is as loaded after all of that.
  ASSERT_EQ(StageData_Org.m_vPalItems.size(), 2u);
  EXPECT_EQ(StageData_Org.m_vPalItems[1].m_vCmd.At(1).m_vParam.At(0), 1);

  for (int i = 0; i < 10; ++i) Frame();
  const std::string path = "user_data\\rpl4\\third.rpl4_816";
  ASSERT_EQ(gFileDlgActions.saveReplay(path, 0), 1);
  SceneMgr.DeleteScenes();
  ASSERT_EQ(gFileDlgActions.loadReplay(path), 1);
  SceneMgr.m_nPlayMode = 4;
  SceneMgr.m_nGenre = 3;
  SceneMgr.m_nPrevScene = kSceneTitle;
  SceneMgr.m_nScene = kSceneStage;
  // Playback loops the attempt: twice, the same each time.
  EXPECT_EQ(play(2), (std::vector<std::vector<int>>(2, two)));
}

// A block summon in toggle mode changes a cell once an attempt: an empty
// cell takes the block, a shown block gives way to the empty one, and a cell
// toggled before is left alone whatever it holds now, also when its block
// was taken back for the hero standing there. A put or a removal still
// changes a toggled cell. The next attempt builds the map again, and every
// cell toggles once more.
TEST_F(StageAttempts, ToggleChangesACellOnceAnAttempt) {
  struct KeepPalette {
    cPaletteData saved = CommonPalette;
    ~KeepPalette() { CommonPalette = saved; }
  } keep;
  CommonPalette.m_vBlock.assign(1, cBlockDef());  // entry 0, the empty block: no picture
  auto block = [](int graphic) {
    cBlockDef b;
    b.Reset();
    b.m_nGraphicNo = static_cast<int16_t>(graphic);
    b.m_nHitKind = 1;
    return b;
  };
  const cBlockDef wall = block(7), other = block(9);
  Start(3, 3);
  ToPlay();
  cSceneStage& scene = *Scene();
  // The summon's spawn point on stage cell (x, y); what the cell shows.
  auto summon = [&](int mode, int x, int y, const cBlockDef& b, int notOnHero = 0) {
    BlockSummon p;
    p.nMode = mode;
    p.bNotOnHero = notOnHero;
    scene.SetBlockAt((x + 10) * 32.0, (y + 10) * 32.0, p, b);
  };
  auto graphic = [](int x, int y) { return static_cast<int>(MapCellAt(x + 10, y + 10).m_nGraphicNo); };
  auto attempt = [&] {
    // An empty cell, twice.
    summon(2, 5, 5, wall);
    EXPECT_EQ(graphic(5, 5), 7);
    summon(2, 5, 5, wall);
    EXPECT_EQ(graphic(5, 5), 7);
    // A cell of the floor, twice.
    summon(2, 5, 11, wall);
    EXPECT_EQ(graphic(5, 11), 0);
    summon(2, 5, 11, wall);
    EXPECT_EQ(graphic(5, 11), 0);
    // The hero's own cell: the block may not be put over the hero, and the
    // cell counts as toggled all the same.
    summon(2, 2, 10, wall, 1);
    EXPECT_EQ(graphic(2, 10), 0);
    summon(2, 2, 10, wall);
    EXPECT_EQ(graphic(2, 10), 0);
    // A put and a removal still change a toggled cell; a toggle does not.
    summon(0, 5, 5, other);
    EXPECT_EQ(graphic(5, 5), 9);
    summon(2, 5, 5, wall);
    EXPECT_EQ(graphic(5, 5), 9);
    summon(1, 5, 5, wall);
    EXPECT_EQ(graphic(5, 5), 0);
    summon(2, 5, 5, wall);
    EXPECT_EQ(graphic(5, 5), 0);
  };
  attempt();
  // A retry starts the next attempt on the same scene.
  scene.SetStage(1, 0);
  EXPECT_EQ(graphic(5, 5), 0);
  EXPECT_EQ(graphic(5, 11), 1);
  attempt();
}

}  // namespace play_stage_attempt_test
