#pragma once
// A stage in play for the flow tests: the stage defaults on a 40 x 15 cell
// map, stage characters built in the character list with the flows a test
// gives them, the input record of player 1, the sounds the commands ask for,
// and builders for commands with their move and shot parts.
#include <gtest/gtest.h>

#include <vector>

#include "app/key_state.h"
#include "app/main_window.h"
#include "app/shell_hooks.h"
#include "flow/flow_env.h"
#include "flow/flow_exec.h"
#include "flow/flow_run.h"
#include "flow/move_fields.h"
#include "play/map_block.h"
#include "play/play_fixture.h"
#include "play/stage_lists.h"
#include "records/flow.h"
#include "records/flow_cmd.h"
#include "records/save_data.h"
#include "records/stage_data.h"
#include "records/system_data.h"

inline std::vector<uintptr_t> gFlowSounds;

class FlowStage : public PlayStage {
 protected:
  cStageData savedStage_;
  cSystemData savedSystem_;
  cVector<int32_t> savedVars_;
  int savedScore_ = 0, savedLife_ = 0;
  cVector<int32_t> stageVars_ = cVector<int32_t>(1001, 0);
  int timeLeft_ = 0, noTimeLimit_ = 1;

  void SetUp() override {
    PlayStage::SetUp();
    savedStage_ = StageData;
    savedSystem_ = SystemData;
    savedVars_ = SaveData.m_vVars;
    savedScore_ = SaveData.m_nScore;
    savedLife_ = SaveData.m_nLife;
    SaveData.m_vVars.assign(1001, 0);
    StageData.SetDefaults();
    SetLevel(1, 0.4);
    ASSERT_TRUE(ResetMapBlocks(40, 15));
    KeyStates.resize(1);
    KeyStates[0].ResetEvents();
    FlowEnv() = cFlowEnv{};
    FlowEnv().lpStageVar = &stageVars_;
    FlowEnv().lpTimeLeft = &timeLeft_;
    FlowEnv().lpNoTimeLimit = &noTimeLimit_;
    FlowCurrent() = cFlowCurrent{};
    gFlowSounds.clear();
    gShellHooks.playSound = [](uintptr_t n) { gFlowSounds.push_back(n); };
    MainQueue().BindToCurrentThread();
    MainQueue().SetHandler(MainWndProc);
  }
  void TearDown() override {
    Players.clear();
    Charas.clear();
    MapBlocks.clear();
    gShellHooks = ShellHooks();
    MainQueue().Unbind();
    FlowEnv() = cFlowEnv{};
    FlowCurrent() = cFlowCurrent{};
    SaveData.m_vVars = savedVars_;
    SaveData.m_nScore = savedScore_;
    SaveData.m_nLife = savedLife_;
    SystemData = savedSystem_;
    StageData = savedStage_;
    PlayStage::TearDown();
  }


 public:
  // A stage character on stage cell (x, y) running `flows`.
  static cStageChara& MakeChara(std::vector<cFlow> flows, int x = 5, int y = 5, int fly = 0, int dir = 1,
                                int fixDir = 1) {
    Charas.emplace_back();
    cStageChara& c = Charas.back();
    cCharaDef d;
    d.m_nControl = 1;
    d.m_nTeam = 1;
    d.m_nDir = static_cast<int8_t>(dir);
    d.m_bFixDir = static_cast<uint8_t>(fixDir);
    d.m_nFlight = static_cast<uint8_t>(fly);
    d.m_vFlow.assign(flows.begin(), flows.end());
    c.Setup(static_cast<int>(Charas.size()), d, nullptr, 0, 0, 0, nullptr);
    c.PlaceAtCell(x, y);
    c.m_bActive = 1;
    c.UpdateScreenRect();
    return c;
  }

  static cFlowCmd Cmd(int type, int time = 1, int simul = 0, std::vector<int32_t> params = {}) {
    cFlowCmd c;
    c.m_nSet = 0;
    c.m_nType = static_cast<int8_t>(type);
    c.m_nTime = static_cast<int16_t>(time);
    c.m_bSimul = static_cast<int8_t>(simul);
    c.m_vParam.assign(params.begin(), params.end());
    return c;
  }
  static cFlowCmd MoveCmd(int type, int time, int speed) {
    cFlowCmd c = Cmd(type, time);
    NewEdMove(c.m_pMove);
    MoveSpeed(*c.m_pMove) = static_cast<int16_t>(speed);
    return c;
  }
  static cFlow Flow(int trigger, std::vector<cFlowCmd> cmds) {
    cFlow f;
    f.m_nTrigger = static_cast<int8_t>(trigger);
    f.m_vCmd.assign(cmds.begin(), cmds.end());
    return f;
  }

  // One sub-step of a character's own flows: trigger 0, then its act.
  static int Act(cStageChara& c) {
    c.StartFlowsOnTrigger(kTrigAlways);
    return c.Act(0);
  }
};
