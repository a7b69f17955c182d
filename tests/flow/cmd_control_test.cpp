// The flow commands that act on the game, the flows and the objects: stage
// clear, flow control, warp and target, vanish, pictures by ID, background
// layers and the item command set, on a play scene without a screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_init.h"
#include "core/message_box.h"
#include "flow/arrange.h"
#include "flow/flow_env.h"
#include "flow/flow_exec.h"
#include "flow/flow_fixture.h"
#include "play/hero.h"
#include "play/map_block.h"
#include "play/picture.h"
#include "play/scene_stage.h"
#include "play/shot.h"
#include "records/database.h"
#include "records/item_def.h"
#include "records/palette_data.h"
#include "records/world_map.h"
#include "ja_text.h"

namespace flow_cmd_control_test {

std::vector<std::string> gBoxes;

class Commands : public FlowStage {
 protected:
  cSceneStage* scene_ = nullptr;
  cSaveData savedSave_;
  cWorldMapData savedMap_;
  cPaletteData savedPalette_;

  void SetUp() override {
    FlowStage::SetUp();
    savedSave_ = SaveData;
    savedMap_ = WorldMapData;
    savedPalette_ = CommonPalette;
    scene_ = new cSceneStage();
    lpPlayScene = scene_;
    // The scene takes the camera axes over afresh.
    PlayScrollX() = Axis(0, 640, 40);
    PlayScrollY() = Axis(1, 480, 15);
    gBoxes.clear();
    SetMesBoxRoute([](const char* text, const char*, unsigned, int* result) {
      gBoxes.push_back(text);
      *result = IDOK;
      return 1;
    });
  }
  void TearDown() override {
    SetMesBoxRoute(nullptr);
    lpPlayScene = nullptr;
    delete scene_;
    CommonPalette = savedPalette_;
    WorldMapData = savedMap_;
    SaveData = savedSave_;
    FlowStage::TearDown();
  }

  // Runs a character command through the table at its first step.
  static int Run(cChara& c, cFlowCmd& cmd) {
    cFlowCmdRun run;
    run.m_lpCmd = &cmd;
    return ExecFlowCmd(c, run);
  }
  static cFlowCmd Code(const char* text, int simul = 1) {
    cFlowCmd c = Cmd(kCmdCode, 0, simul);
    c.m_strText = text;
    return c;
  }
  static cFlowCmd Item(int type, std::vector<int32_t> params) {
    cFlowCmd c = Cmd(type, 0, 0, std::move(params));
    c.m_nSet = 1;
    return c;
  }
  static cHero& Hero() {
    Players.clear();
    Players.emplace_back();
    cHero& h = Players.back();
    cCharaDef d;
    d.m_nControl = 0;
    d.m_nDir = 1;
    d.m_nMaxHP = 20;
    h.InitFromData(0, d, 15 * 32 + 16, 15 * 32 + 16);
    h.SetTilePos(5, 5);
    h.m_nHP = 5;
    return h;
  }
  // A message text with its one %s filled.
  static std::string Filled(const char* fmt, const std::string& s) {
    std::string t = fmt;
    return t.replace(t.find("%s"), 2, s);
  }
  static int StageVar(int n) { return FlowEnv().lpStageVar->At(n); }
};

TEST_F(Commands, StageClearChoosesTheNextStage) {
  cStageChara& c = MakeChara({});
  SaveData.m_nPartNo = 2;
  struct Row {
    std::vector<int32_t> params;
    const char* text;
    int part;
    const char* file;
  } rows[] = {
      {{0}, "", 3, ""},
      {{1, 7}, "", 7, ""},
      {{2}, "stage03.stg4_816", 2, "stage03."},
      {{2}, "stage03.", 2, "stage03."},  // rewritten once, the same after
      // Only a dot after the last folder separator starts the extension; the
      // 0x5C trail byte of 表 separates nothing.
      {{2}, "my.folder\\stage03", 2, "my.folder\\stage03."},
      {{2}, "my.folder\\stage03.stg4_816", 2, "my.folder\\stage03."},
      {{2}, "ab.c\x95\x5C" "d", 2, "ab."},
      {{3}, "", 0, ""},
  };
  for (const Row& r : rows) {
    cFlowCmd cmd = Cmd(kCmdStageClear, 0, 0, r.params);
    cmd.m_vParam.resize(9);
    cmd.m_strText = r.text;
    scene_->m_nResult = 0;
    EXPECT_EQ(Run(c, cmd), 1);
    EXPECT_EQ(scene_->m_nResult, 1);
    EXPECT_EQ(scene_->m_nNextPart, r.part) << r.text;
    EXPECT_EQ(scene_->m_strNextPart, r.file) << r.text;
    if (r.params[0] == 2) {
      EXPECT_EQ(cmd.m_strText, r.file);
    }
  }
  EXPECT_TRUE(gBoxes.empty());
  cFlowCmd empty = Cmd(kCmdStageClear, 0, 0, {2, 0, 0, 0, 0, 0, 0, 0, 0});
  Run(c, empty);
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_EQ(gBoxes[0], Filled(ja::StageFileBad, ""));
  EXPECT_EQ(scene_->m_nNextPart, 2);
  EXPECT_EQ(scene_->m_strNextPart, "");
}

TEST_F(Commands, StageClearKeepsTheMapCursorOnTheMap) {
  cStageChara& c = MakeChara({});
  WorldMapData.m_nWidth = 10;
  WorldMapData.m_nHeight = 8;
  struct Row {
    int x, y, wantX, wantY;
  } rows[] = {{3, 4, 3, 4}, {25, 4, 9, 4}, {-5, 99, 0, 7}};
  for (const Row& r : rows) {
    SaveData.m_nWorldEntry = 3;
    cFlowCmd cmd = Cmd(kCmdStageClear, 0, 0, {3, 0, 1, r.x, r.y, 1, 6, 7, 2});
    Run(c, cmd);
    EXPECT_EQ(SaveData.m_nMapX, r.wantX);
    EXPECT_EQ(SaveData.m_nMapY, r.wantY);
    EXPECT_EQ(SaveData.m_nWorldEntry, 0);
  }
  EXPECT_EQ(SaveData.m_bNextStart, 1);
  EXPECT_EQ(SaveData.m_nNextStartX, 6);
  EXPECT_EQ(SaveData.m_nNextStartY, 7);
}

// Restart with scope 0: the commands after it do not run in that step, and
// every later step begins at command 0 again (the restart is simultaneous:
// the restarted flow must not find it done).
TEST_F(Commands, FlowControlRestartsTheRunningFlow) {
  cFlowCmd restart = Cmd(kCmdFlowControl, 0, 1, {0, 0, 0, 0});
  cStageChara& c = MakeChara({Flow(kTrigAlways, {Code("S1 = S1 + 1"), restart, Code("S2 = 1", 0)})});
  for (int act = 1; act <= 3; ++act) {
    Act(c);
    EXPECT_EQ(StageVar(1), act);
    EXPECT_EQ(StageVar(2), 0);
    EXPECT_TRUE(c.m_vFlowRun[0].m_bRunning) << act;
  }
}

TEST_F(Commands, FlowControlOnAnotherCharactersFlows) {
  cFlow a = Flow(kTrigAlways, {Code("S1 = 1", 0)});
  a.m_nID = 5;
  cFlow b = a;
  cFlow other = a;
  other.m_nID = 6;
  cStageChara& target = MakeChara({a, other, b});
  cStageChara& c = MakeChara({});
  SetCharaTarget(c, 1, &target, 1);
  // Pause, then resume, the flows of ID 5 of the target in slot 1.
  cFlowCmd pause = Cmd(kCmdFlowControl, 0, 0, {2, 2, 5, 2});
  Run(c, pause);
  EXPECT_EQ(target.m_vFlowRun[0].m_bPaused, 1);
  EXPECT_EQ(target.m_vFlowRun[1].m_bPaused, 0);
  EXPECT_EQ(target.m_vFlowRun[2].m_bPaused, 1);
  cFlowCmd resume = Cmd(kCmdFlowControl, 0, 0, {3, 2, 5, 2});
  Run(c, resume);
  EXPECT_EQ(target.m_vFlowRun[2].m_bPaused, 0);
  // Deleting another character's flows happens at once: both of ID 5 go.
  cFlowCmd del = Cmd(kCmdFlowControl, 0, 0, {4, 2, 5, 2});
  Run(c, del);
  ASSERT_EQ(target.m_vFlowRun.size(), 1u);
  EXPECT_EQ(target.m_vFlowRun[0].m_lpFlow->m_nID, 6);
  // An empty slot changes nothing.
  cFlowCmd none = Cmd(kCmdFlowControl, 0, 0, {4, 2, 6, 3});
  Run(c, none);
  EXPECT_EQ(target.m_vFlowRun.size(), 1u);
}

TEST_F(Commands, WarpByDirectionAndItsLimits) {
  cStageChara& c = MakeChara({}, 5, 5, 2);  // flying, stopped by blocks
  c.m_nLevel = 2;
  cFlowCmd warp = Cmd(kCmdWarp, 0);
  NewEdMove(warp.m_pMove);
  MoveMode(*warp.m_pMove) = 0;
  MoveDirCode(*warp.m_pMove) = kDirCodeRight;
  MoveDistance(*warp.m_pMove) = 3;
  MoveDistanceStep(*warp.m_pMove) = 1;
  const double x0 = c.m_dX;
  Run(c, warp);
  EXPECT_EQ(c.m_dX - x0, 80);  // (1 x 2 + 3) half blocks
  // Into a wall: undone.
  MapCellToWrite(5 + 10 + 5, 5 + 10).m_nHitKind = 1;
  MapCellToWrite(5 + 10 + 5, 5 + 10).m_nGraphicNo = 1;
  const double x1 = c.m_dX;
  Run(c, warp);
  EXPECT_EQ(c.m_dX, x1);
  // Out of the stage: undone.
  MoveDirCode(*warp.m_pMove) = kDirCodeUp;
  MoveDistance(*warp.m_pMove) = 30;
  const double y1 = c.m_dY;
  Run(c, warp);
  EXPECT_EQ(c.m_dY, y1);
  // To an empty target slot: nothing.
  MoveMode(*warp.m_pMove) = 3;
  Run(c, warp);
  EXPECT_EQ(c.m_dX, x1);
  EXPECT_EQ(c.m_dY, y1);
}

TEST_F(Commands, SetTargetRules) {
  cStageChara& c = MakeChara({});
  cStageChara& other = MakeChara({}, 8, 5);
  SetCharaTarget(c, 1, &other, 1);
  // Rule 8 copies slot 1 into slot 2.
  cFlowCmd copy = Cmd(kCmdSetTarget, 0, 0, std::vector<int32_t>(16, 0));
  copy.m_vParam[0] = 2;
  copy.m_vParam[1] = 8;
  Run(c, copy);
  EXPECT_EQ(c.m_vTarget[2], &other);
  // Rule 6 (a child) finds nobody: P15 1 keeps the slot, P15 0 empties it,
  // other values leave it.
  cFlowCmd child = copy;
  child.m_vParam[1] = 6;
  for (int keep : {1, 5}) {
    child.m_vParam[15] = keep;
    Run(c, child);
    EXPECT_EQ(c.m_vTarget[2], &other) << keep;
  }
  child.m_vParam[15] = 0;
  Run(c, child);
  EXPECT_EQ(c.m_vTarget[2], nullptr);
  // Rule 1: itself, with the back-link.
  cFlowCmd self = copy;
  self.m_vParam[1] = 1;
  Run(c, self);
  EXPECT_EQ(c.m_vTarget[2], &c);
}

// What 0 on team 3 takes only the active characters on screen unless P2.
TEST_F(Commands, VanishTeamCountsActiveOnScreenOnly) {
  cStageChara& c = MakeChara({});
  std::vector<cStageChara*> team;
  for (int i = 0; i < 3; ++i) {
    cStageChara& t = MakeChara({}, 10 + i, 5);
    t.m_nTeam = 3;
    scene_->m_vTeamChara[3].push_back(&t);
    team.push_back(&t);
  }
  team[0]->m_bOnScreen = 1;
  team[1]->m_bOnScreen = 0;
  team[2]->m_bOnScreen = 1;
  team[2]->m_bActive = 0;
  cFlowCmd vanish = Cmd(kCmdVanish, 0, 0, {0, 3, 0});
  Run(c, vanish);
  EXPECT_EQ(team[0]->m_bVanish, 1);
  EXPECT_EQ(team[1]->m_bVanish, 0);
  EXPECT_EQ(team[2]->m_bVanish, 0);
  EXPECT_EQ(scene_->m_bHpChanged, 1);
  cFlowCmd all = Cmd(kCmdVanish, 0, 0, {0, 3, 1});
  Run(c, all);
  EXPECT_EQ(team[1]->m_bVanish, 1);
  EXPECT_EQ(team[2]->m_bVanish, 0);
}

// Children vanish depth first, at most 1000 levels below the character.
TEST_F(Commands, VanishChildrenIsBoundedInDepth) {
  cStageChara& root = MakeChara({});
  cChara* parent = &root;
  std::vector<cStageChara*> chain;
  for (int i = 0; i < 1005; ++i) {
    cStageChara& k = MakeChara({}, 6, 5);
    k.m_bOnScreen = 1;
    k.SetDefaultLinks(parent);
    chain.push_back(&k);
    parent = &k;
  }
  cFlowCmd vanish = Cmd(kCmdVanish, 0, 0, {2, 0, 0});
  Run(root, vanish);
  EXPECT_EQ(chain[0]->m_bVanish, 1);
  EXPECT_EQ(chain[999]->m_bVanish, 1);
  EXPECT_EQ(chain[1000]->m_bVanish, 0);
  EXPECT_EQ(root.m_bVanish, 0);
}

TEST_F(Commands, VanishShotsDuringTheHitPassOnlyDisables) {
  cStageChara& c = MakeChara({});
  cShot s;
  s.m_nTeam = 2;
  s.m_bActive = 1;
  s.m_bOnScreen = 1;
  cShot& added = AddShot(scene_->m_lShot, s);
  cFlowCmd vanish = Cmd(kCmdVanish, 0, 0, {1, 2, 0});
  scene_->m_bInHitCheck = 1;
  Run(c, vanish);
  ASSERT_EQ(scene_->m_lShot.size(), 1u);
  EXPECT_EQ(added.m_bDisabled, 1);
  scene_->m_bInHitCheck = 0;
  Run(c, vanish);
  EXPECT_TRUE(scene_->m_lShot.empty());
  EXPECT_TRUE(scene_->m_vTeamShot[2].empty());
}

TEST_F(Commands, PictureByIdAndBackgroundLayers) {
  cStageChara& c = MakeChara({});
  for (int id : {7, 8}) {
    cPicture& p = scene_->m_Pictures.emplace_back();
    p.Set(1, 0, 0, 8, 8, 0, 1, 100, 1, 0, 0, 1, id);
  }
  cFlowCmd none = Cmd(kCmdPicture, 0, 0, std::vector<int32_t>(15, 0));
  none.m_vParam[12] = 1;
  none.m_vParam[13] = 9;  // no picture of ID 9: nothing
  Run(c, none);
  EXPECT_EQ(scene_->m_Pictures.size(), 2u);
  none.m_vParam[13] = 7;
  Run(c, none);
  ASSERT_EQ(scene_->m_Pictures.size(), 1u);
  EXPECT_EQ(scene_->m_Pictures.front().m_nValueH, 8);

  StageData.m_vBgLayers.resize(8);
  for (auto& l : StageData.m_vBgLayers) l.m_bShow = 1;
  struct Row {
    int layer, mode, want;
  } rows[] = {{2, 1, 0}, {2, 2, 1}, {2, 2, 0}, {2, 0, 1}, {9, 1, 1}, {0, 1, 1}, {3, 7, 1}};
  for (const Row& r : rows) {
    cFlowCmd bg = Cmd(kCmdBackground, 0, 0, {r.layer, r.mode});
    Run(c, bg);
    const int shown = r.layer >= 1 && r.layer <= 8 ? StageData.m_vBgLayers[static_cast<size_t>(r.layer - 1)].m_bShow
                                                   : StageData.m_vBgLayers[1].m_bShow;
    EXPECT_EQ(shown, r.want) << r.layer << " " << r.mode;
  }
}

// A picture that cannot be read: the box names the file, the close is posted
// and no picture is left.
TEST_F(Commands, PictureLoadFailure) {
  cStageChara& c = MakeChara({});
  const cVector<cPictureDef> saved = Database.m_vPicture;
  Database.m_vPicture.resize(3);
  Database.m_vPicture[2].m_strFile = "bmp\\picture\\Missing.bmp";
  cFlowCmd pic = Cmd(kCmdPicture, 0, 0, std::vector<int32_t>(15, 0));
  pic.m_vParam[0] = 2;
  pic.m_vParam[7] = 100;
  Run(c, pic);
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_EQ(gBoxes[0], Filled(ja::PictureLoadFailed, "bmp/picture/Missing.bmp"));
  EXPECT_TRUE(scene_->m_Pictures.empty());
  Database.m_vPicture = saved;
}

TEST_F(Commands, ItemSetRunsTheCharacterExecutors) {
  cHero& hero = Hero();
  cStageChara& c = MakeChara({});
  (void)c;
  // Item type t from 2 on is character type t + 15: "S" through the code
  // command (22 -> 37), the stage clear stops the list (2 -> 17).
  cFlowCmd code = Item(kCmdCode - 15, {});
  code.m_strText = "S4 = 9";
  cVector<cFlowCmd> list;
  list.push_back(code);
  list.push_back(Item(kCmdStageClear - 15, {3, 0, 0, 0, 0, 0, 0, 0, 0}));
  cFlowCmd after = Item(kCmdCode - 15, {});
  after.m_strText = "S5 = 1";
  list.push_back(after);
  EXPECT_EQ(hero.RunCmdList(list), 1);
  EXPECT_EQ(StageVar(4), 9);
  EXPECT_EQ(StageVar(5), 0);
  EXPECT_EQ(ExecItemCmd(hero, list[0]), 0);
}

TEST_F(Commands, GetItemResultsAndTheCommonPaletteStaysUntouched) {
  cHero& hero = Hero();
  cStageChara& c = MakeChara({});
  InitArrangeTable();
  StageData.m_vBgLayers.resize(8);
  for (auto& l : StageData.m_vBgLayers) l.m_bShow = 1;
  CommonPalette.m_vItem.resize(2);
  CommonPalette.m_vItem[1].m_vCmd = {Item(kCmdBackground - 15, {1, 1})};  // hide layer 1
  RefreshItemPaletteCopy();
  scene_->m_nResult = 7;
  cFlowCmd bad = Cmd(kCmdGetItem, 0, 0, {0, 5});  // past the palette: nothing
  Run(c, bad);
  cFlowCmd badPal = Cmd(kCmdGetItem, 0, 0, {2, 1});
  Run(c, badPal);
  EXPECT_EQ(scene_->m_nResult, 7);
  EXPECT_EQ(StageData.m_vBgLayers[0].m_bShow, 1);
  // An arrangement (layer := S1 = 3) reaches the item's command through this
  // attempt's copy; the palette keeps layer 1.
  FlowEnv().lpStageVar->At(1) = 3;
  hero.m_lArrange.push_back({kCmdBackground, 0, 0, 1, 1});
  cFlowCmd give = Cmd(kCmdGetItem, 0, 0, {0, 1});
  Run(c, give);
  EXPECT_EQ(scene_->m_nResult, 0);  // replaced by the list's result
  EXPECT_EQ(StageData.m_vBgLayers[2].m_bShow, 0);
  EXPECT_EQ(StageData.m_vBgLayers[0].m_bShow, 1);
  EXPECT_EQ(CommonPalette.m_vItem[1].m_vCmd[0].m_vParam[0], 1);
  // The next attempt starts from the palette again.
  RefreshItemPaletteCopy();
  Run(c, give);
  EXPECT_EQ(StageData.m_vBgLayers[0].m_bShow, 0);
}

TEST_F(Commands, ChangeFlowAppendsReplacesAndDefers) {
  cHero& hero = Hero();
  cFlow keep = Flow(kTrigNone, {});
  keep.m_nID = 1;
  cVector<cFlow> flows;
  flows.push_back(keep);
  hero.SetFlows(flows, 0, 0);
  cFlow added = Flow(kTrigNone, {});
  added.m_nID = 2;
  cFlowCmd change = Item(1, {1, 9});  // replace ID 9: none, so appended
  change.m_vFlow = {added};
  EXPECT_EQ(ExecItemCmd(hero, change), 0);
  ASSERT_EQ(hero.m_vFlowRun.size(), 2u);
  EXPECT_EQ(hero.m_Def.m_vFlow[1].m_nID, 2);
  // Reached while the hero's own flows run: queued for its act.
  FlowCurrent().m_lpChara = &hero;
  cFlowCmd drop = Item(1, {2, 2});
  ExecItemCmd(hero, drop);
  EXPECT_EQ(hero.m_vFlowRun.size(), 2u);
  EXPECT_EQ(hero.m_vQueuedFlowChanges.size(), 1u);
  FlowCurrent() = cFlowCurrent{};
  hero.Act(0);
  EXPECT_TRUE(hero.m_vQueuedFlowChanges.empty());
  ASSERT_EQ(hero.m_vFlowRun.size(), 1u);
  EXPECT_EQ(hero.m_Def.m_vFlow[0].m_nID, 1);
}

}  // namespace flow_cmd_control_test
