// Every command type of both sets, through the dispatch tables on a running
// play scene: each one that acts changes something a player or the flows can
// see (the three that only last their time change nothing).
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/containers.h"
#include "draw/anim_seq_db.h"
#include "flow/flow_env.h"
#include "flow/flow_exec.h"
#include "flow/flow_run.h"
#include "flow/move_fields.h"
#include "play/hero.h"
#include "records/database.h"
#include "records/effect_params.h"
#include "records/flow.h"
#include "records/flow_cmd.h"
#include "records/flow_vocab.h"
#include "records/index_fields.h"
#include "scene_run_fixture.h"

namespace play_cmd_table_test {

std::vector<intptr_t> gMusic;

// What a command may change, in one comparable list.
std::vector<double> Observe(cSceneStage& s) {
  const cStageChara& a = Charas.front();
  const cStageChara& b = Charas.back();
  const cHero& h = Players.front();
  const cFlowRun& run = a.m_vFlowRun.back();
  std::vector<double> v = {
      a.m_dX, a.m_dY, a.m_dSpeedX, a.m_dSpeedY, a.m_dAccelX, a.m_dAccelY, double(a.m_nDir), double(a.m_nHP),
      double(a.m_nGraphic), double(a.m_Def.m_nAnimeSet), double(a.m_lAnimeRun.size()), double(a.m_FxRun.m_nEffect),
      double(a.m_bVanish), double(b.m_bVanish), double(a.m_vTarget[2] != nullptr), double(a.m_bJumping),
      double(a.m_vFlowRun[1].m_bPaused), double(run.m_lArrange.size()), double(h.m_nHP), h.m_dX, h.m_dY,
      double(s.m_nResult), double(s.m_MesWindows.size()), double(s.m_Effects.size()), double(s.m_Pictures.size()),
      double(s.m_lShot.size()), double(s.m_ScrFx.m_nNumber), double(s.m_ScreenColor.m_bActive),
      double(StageData.m_vBgLayers[1].m_bShow), double(Charas.size()), double(Items.size()),
      double(gRunSounds.size()), double(gMusic.size()), double(s.m_vStageVar.At(1)), double(gRunPolls),
      double(h.m_nGraphic), double(h.m_Def.m_nAnimeSet), double(h.m_lAnimeRun.size()), double(h.m_FxRun.m_nEffect),
      double(h.m_vTarget[2] != nullptr), double(a.m_bGravityOff)};
  for (const auto& r : run.m_vCmdRun) v.push_back(r.m_dVelX), v.push_back(r.m_dVelY);
  double blocks = 0;
  for (size_t i = 0; i < MapBlocks.size(); ++i) blocks += MapBlocks[i].m_nHitKind;
  v.push_back(blocks);
  return v;
}

class CmdTable : public SceneRun {
 protected:
  void SetUp() override {
    SceneRun::SetUp();
    // A character that runs the commands (with a flow to pause), and a
    // second one of team 3 to vanish and to target.
    cCharaDef a;
    a.Reset();
    a.m_nGraphicNo = 2;
    a.m_nControl = 1;
    a.m_nTeam = 1;
    a.m_nMaxHP = 10;
    a.m_nX = 6;
    a.m_nY = 10;
    a.m_nActArea = 1;
    a.m_vFlow.resize(2);
    a.m_vFlow[0].Clear();
    a.m_vFlow[0].m_nTrigger = kTrigNone;
    a.m_vFlow[1].Clear();
    a.m_vFlow[1].m_nTrigger = kTrigNone;
    stage.m_vPlacedCharas.push_back(a);
    cCharaDef b = a;
    b.m_nTeam = 3;
    b.m_nX = 9;
    b.m_vFlow.clear();
    stage.m_vPlacedCharas.push_back(b);
    cItemDef item;
    item.Reset();
    cFlowCmd code;
    code.m_nSet = 1;
    code.m_nType = kCmdCode - 15;
    code.m_strText = "S1 = 5";
    item.m_vCmd.push_back(code);
    stage.m_vPalBlocks.resize(2);
    stage.m_vPalBlocks[1].Reset();
    stage.m_vPalBlocks[1].m_nGraphicNo = 1;
    stage.m_vPalBlocks[1].m_nHitKind = 1;
    stage.m_vPalCharas.resize(2);
    stage.m_vPalCharas[1] = b;
    stage.m_vPalItems.resize(2);
    stage.m_vPalItems[1] = item;
    stage.m_vBgLayers.resize(2);
    gMusic.clear();
    gShellHooks.music = [](uintptr_t, intptr_t l) { gMusic.push_back(l); };
  }

  cSceneStage& Playing() {
    SceneMgr.DeleteScenes();
    Start(3, 3);
    EXPECT_GT(RunUntilState(2, 30), 0);
    cSceneStage& s = *Scene();
    for (auto& c : Charas) c.m_bActive = c.m_bOnScreen = 1;
    return s;
  }
};

struct Row {
  int type;
  std::vector<int32_t> params;
  std::function<void(cFlowCmd&)> part;  // the move, shot or text part
};

cFlowCmd Build(int set, const Row& r) {
  cFlowCmd c;
  c.m_nSet = static_cast<int8_t>(set);
  c.m_nType = static_cast<int8_t>(set == 0 ? r.type : (r.type == 1 ? 1 : r.type - 15));
  const int n = c.TableParamCount();
  c.m_vParam.assign(static_cast<size_t>(n < 0 ? 0 : n), 0);
  for (size_t i = 0; i < r.params.size() && i < c.m_vParam.size(); ++i) c.m_vParam[i] = r.params[i];
  if (r.part) r.part(c);
  c.m_nTime = 10;
  return c;
}

void Moving(cFlowCmd& c) {
  NewEdMove(c.m_pMove);
  MoveDirCode(*c.m_pMove) = kDirCodeRight;
  MoveSpeed(*c.m_pMove) = 30;
  MoveDistance(*c.m_pMove) = 4;
  CircleRadius(*c.m_pMove) = 2;
  CircleEndAngle(*c.m_pMove) = 90;
}

void Firing(cFlowCmd& c) {
  NewEdShot(c.m_pShot);
  ShotSpeed(*c.m_pShot) = 30;
  ShotPerRow(*c.m_pShot) = 1;
  SummonIndex(*c.m_pShot) = 1;
  SummonPalette(*c.m_pShot) = 1;
}

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {0, {}, nullptr},
      {1, {}, nullptr},
      {2, {}, Moving},
      {3, {}, Moving},
      {4, {}, Moving},
      {5, {}, Moving},
      {6, {}, Moving},
      {7, {}, Moving},
      {8, {}, nullptr},
      {9, {1}, nullptr},
      {10, {0, 10, 2, 10, 1}, nullptr},
      {11, {}, Firing},
      {12, {}, Firing},
      {13, {}, Firing},
      {14, {}, Firing},
      {15, {}, Firing},
      {16, {2, 1, 0, 0}, nullptr},                          // pause the other flows
      {17, {3}, nullptr},                                   // stage clear
      {18, {1}, nullptr},                                   // game wait: frames pass
      {19, {0, 0, 0, 0, 0, 0, 2, 10}, [](cFlowCmd& c) { c.m_strText = "Hi"; }},
      {20, {}, [](cFlowCmd& c) {
         NewEdMove(c.m_pMove);
         MoveMode(*c.m_pMove) = 0;
         MoveDirCode(*c.m_pMove) = kDirCodeLeft;
         MoveDistance(*c.m_pMove) = 2;
       }},
      {21, {2, 1}, nullptr},                                // slot 2 := itself
      {22, {0, 0, 0, 0, 1, 2, 0, 3}, nullptr},              // HP - 3
      {23, {0, 0, 0}, nullptr},                             // vanish state
      {24, {0, 3, 1}, nullptr},                             // team 3 vanishes
      {25, {1, 1}, nullptr},                                // stage item 1: S1 = 5
      {26, {1, 7, 0}, nullptr},
      {27, {3}, nullptr},
      {28, {1}, nullptr},
      {29, {1, 1, 0, 0, 0, 0, 100, 0}, nullptr},
      {30, {1, 0, 0}, nullptr},
      {31, {1, 0, 0}, nullptr},
      {32, {1, 0, 0, 0, 0, 0, 1, 100, 1, 0, 0, 0, 0, 0, 0}, nullptr},
      {33, {255, 0, 0, 50, 0, 10, 0, 0}, nullptr},
      {34, {2, 1}, nullptr},
      {35, {1}, nullptr},
      {36, {2, 1}, nullptr},
      {37, {}, [](cFlowCmd& c) { c.m_strText = "S1 = 3"; }},
      {38, {22, 7, 1, 1, 1}, nullptr},
      {39, {2, 1}, nullptr},
  };
  return rows;
}

bool OnlyLastsItsTime(int type) { return type == 0 || type == 1 || type == kCmdLoop; }

// What the presentation commands draw from.
void FillPresentationData() {
  Database.m_vEffect.resize(2);
  Database.m_vEffect[1].m_vFrame.resize(1);
  BuildEffectSeqs(AnimSeqEffect);
  Database.m_vPicture.resize(2);
  Database.m_vPicture[1].m_strFile = "bmp\\Title.bmp";
  Database.m_vCharaEffect.resize(2);
  Database.m_vScrEffect.resize(2);
  CharaEffectParams.resize(2);
  CharaEffectParamsRev.resize(2);
  CharaEffectParams[1].m_pDef = CharaEffectParamsRev[1].m_pDef = &Database.m_vCharaEffect[1];
  ScrEffectParams.resize(2);
  ScrEffectParamsRev.resize(2);
  ScrEffectParams[1].m_pDef = ScrEffectParamsRev[1].m_pDef = &Database.m_vScrEffect[1];
  if (AnimSeqChara.m_vSeq.size() < 2) AnimSeqChara.m_vSeq.resize(2, cVector<AnimSeqFrame>{{1, 6, 0}, {-1, 0, 0}});

}

TEST_F(CmdTable, EveryCommandTypeActs) {
  FillPresentationData();
  ASSERT_EQ(Rows().size(), static_cast<size_t>(kFlowCmdTypes));
  for (int set = 0; set < 2; ++set) {
    for (const Row& r : Rows()) {
      const int itemType = r.type == 1 ? 1 : r.type - 15;
      if (set == 1 && (r.type == 1 || itemType < 2)) continue;  // not in the item set
      cSceneStage& s = Playing();
      cStageChara& a = Charas.front();
      cFlowCmd cmd = Build(set, r);
      if (set == 0) {
        // A flow of its own, prepared and stepped once by the runner.
        cVector<cFlow> flows(1);
        flows[0].Clear();
        flows[0].m_nTrigger = kTrigNone;
        flows[0].m_vCmd.push_back(cmd);
        a.SetFlows(flows, 1, -1);
        cFlowRun& run = a.m_vFlowRun.back();
        // What a few commands act on: a speed to stop, the screen's left edge
        // to avoid, the ground to jump from.
        if (r.type == kCmdStopMove) a.m_dAccelX = a.m_dSpeedX = 3;
        if (r.type == kCmdAvoid) {
          a.m_dX = PlayScrollX().m_dPos - 8;
          a.OnMovedX();
          a.UpdateScreenRect();
        }
        if (r.type == kCmdJump) a.m_bFalling = a.m_nNoGroundCount = 0;
        const std::vector<double> before = Observe(s);
        cFlowCurrentSave keep;
        FlowCurrent().m_lpChara = &a;
        run.Start();
        for (int k = 0; k < 10 && run.m_bRunning; ++k)
          if (run.Update()) break;
        EXPECT_EQ(Observe(s) == before, OnlyLastsItsTime(r.type)) << "type " << r.type;
      } else {
        // Item commands run on player 1.
        const std::vector<double> before = Observe(s);
        cVector<cFlowCmd> list;
        list.push_back(cmd);
        const int result = Players.front().RunCmdList(list);
        // The stage clear answers 1 to the list's caller; an arrangement
        // waits in player 1's list for the next command.
        const bool changed = Observe(s) != before || !Players.front().m_lArrange.empty() || result == 1;
        EXPECT_EQ(changed, r.type != kCmdLoop) << "item type " << itemType;
      }
    }
  }
  // The flow change (item type 1) adds a flow to player 1.
  cSceneStage& s = Playing();
  (void)s;
  cFlowCmd change;
  change.m_nSet = 1;
  change.m_nType = 1;
  change.m_vParam = {0, 0};
  change.m_vFlow.resize(1);
  const size_t flows = Players.front().m_vFlowRun.size();
  EXPECT_EQ(ExecItemCmd(Players.front(), change), 0);
  EXPECT_EQ(Players.front().m_vFlowRun.size(), flows + 1);
  // Item type 0 and the loop (24) do nothing.
  cFlowCmd none;
  none.m_nSet = 1;
  EXPECT_EQ(ExecItemCmd(Players.front(), none), 0);
}

// The parameters each executor reads, as the stage reader's check counts them
// to refuse a command stored in the other set with fewer: one fewer than
// counted is a bad index in play, the number counted is none. The commands
// run as item-set commands in a flow (the runner goes by type alone; no
// preparation reads them), the values read first as in the rows and as in
// the other branches that read fewer or more.
TEST_F(CmdTable, ParametersReadAreThoseTheLoadCheckCounts) {
  FillPresentationData();
  std::vector<Row> rows(Rows().begin(), Rows().end() - 1);  // the loop never runs
  rows.push_back({16, {2, 2, 0, 0}, nullptr});              // scope 2: ID and whose flows
  rows.push_back({19, {0, 0, 0, 0, 0, 0, 2, 10, 0, 0, 0, 0, 0, 0, 0, 1}, nullptr});  // closing
  rows.push_back({25, {3}, nullptr});                       // no palette: no index
  rows.push_back({29, {0}, nullptr});                       // effect 0 clears
  rows.push_back({32, {0}, nullptr});                       // picture 0 clears
  rows.push_back({34, {0}, nullptr});                       // no layer: no switch
  for (const Row& r : rows) {
    cFlowCmd full;
    full.m_vParam.assign(r.params.begin(), r.params.end());
    full.m_vParam.resize(static_cast<size_t>(std::max<int>(CmdTypeTable[r.type].nParams, 0)), 0);
    // An animation set the database holds: only the parameters may be short.
    if (r.type == kCmdChangeAnimeSet) full.m_vParam[0] = 0;
    const int need = CharaCmdParamsRead(r.type, full.m_vParam);
    for (int n = std::max(need - 1, 0); n <= need; ++n) {
      cSceneStage& s = Playing();
      (void)s;
      cStageChara& a = Charas.front();
      cFlowCmd cmd = full;
      if (r.part) r.part(cmd);
      cmd.m_nType = static_cast<int8_t>(r.type);
      // Item type 24 is the loop: that one stays in the character set.
      cmd.m_nSet = r.type == kCmdVanish ? 0 : 1;
      cmd.m_nTime = 10;
      cmd.m_vParam.resize(static_cast<size_t>(n));
      cVector<cFlow> flows(1);
      flows[0].Clear();
      flows[0].m_nTrigger = kTrigNone;
      flows[0].m_vCmd.push_back(cmd);
      TakeBadIndexReport();
      a.SetFlows(flows, 1, -1);
      cFlowRun& run = a.m_vFlowRun.back();
      cFlowCurrentSave keep;
      FlowCurrent().m_lpChara = &a;
      run.Start();
      for (int k = 0; k < 10 && run.m_bRunning; ++k)
        if (run.Update()) break;
      // The first bad index is a parameter past the n held.
      const std::string bad = TakeBadIndexReport();
      const std::string size = "( " + std::to_string(n) + " , 4 )";
      if (n < need) EXPECT_TRUE(bad.rfind("err V[", 0) == 0 && bad.find(size) != std::string::npos) << r.type << ": " << bad;
      else EXPECT_EQ(bad, "") << "type " << r.type << " with " << n;
    }
  }
}

}  // namespace play_cmd_table_test
