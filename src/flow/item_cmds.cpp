// The item command set: what an item does to player 1 when it is taken or
// given. Apart from the flow change every item command is the character
// command of the same name (item type t from 2 on is character type t + 15),
// run at once on player 1.
#include <vector>

#include "app/app_init.h"
#include "flow/cmd_common.h"
#include "flow/flow_env.h"
#include "flow/flow_exec.h"
#include "flow/flow_run.h"
#include "play/hero.h"
#include "play/scene_stage.h"
#include "play/stage_lists.h"
#include "records/flow_cmd.h"
#include "records/item_def.h"
#include "records/palette_data.h"
#include "records/palette_ref.h"
#include "records/stage_data.h"

namespace {

// Set while an item's list runs once it has shown a message: the later ones
// continue it.
int gItemMes = 0;

// The common palette's items as this attempt uses them. An arrangement in an
// item's list changes the definition it runs from; on the common palette's
// own data that change would outlive the attempt (later stages, retries,
// replays), so the attempt works on a copy taken at each stage start.
std::vector<cItemDef> gCommonItems;
bool gCommonItemsTaken = false;

int ItemNone(cChara& c, cFlowCmd& cmd) {
  (void)c, (void)cmd;
  return 0;
}

int ItemChangeFlow(cChara& c, cFlowCmd& cmd) { return CmdChangeFlow(c, cmd, 0); }

int ItemStageClear(cChara& c, cFlowCmd& cmd) { return CmdStageClear(c, cmd); }

int ItemMessage(cChara& c, cFlowCmd& cmd) {
  CmdMessage(c, cmd, gItemMes);
  gItemMes = 1;
  return 0;
}

// Any other item command: the character command of type T, run once.
template <int T>
int ItemAsFlowCmd(cChara& c, cFlowCmd& cmd) {
  cFlowCmdRun run;
  run.m_lpCmd = &cmd;
  FlowCmdFuncTable[T](c, run);
  return 0;
}

}  // namespace

const ItemCmdFunc ItemCmdFuncTable[kItemCmdTypes] = {
    ItemNone,                          // 0 (none)
    ItemChangeFlow,                    // 1 flow change
    ItemStageClear,                    // 2 stage clear
    ItemAsFlowCmd<kCmdGameWait>,       // 3
    ItemMessage,                       // 4
    ItemAsFlowCmd<kCmdWarp>,           // 5
    ItemAsFlowCmd<kCmdSetTarget>,      // 6
    ItemAsFlowCmd<kCmdStatus>,         // 7
    ItemAsFlowCmd<kCmdStatus2>,        // 8
    ItemAsFlowCmd<kCmdVanish>,         // 9
    ItemAsFlowCmd<kCmdGetItem>,        // 10
    ItemAsFlowCmd<kCmdChangeGraphic>,  // 11
    ItemAsFlowCmd<kCmdChangeAnimeSet>, // 12
    ItemAsFlowCmd<kCmdPlayAnime>,      // 13
    ItemAsFlowCmd<kCmdEffect>,         // 14
    ItemAsFlowCmd<kCmdCharaEffect>,    // 15
    ItemAsFlowCmd<kCmdScreenEffect>,   // 16
    ItemAsFlowCmd<kCmdPicture>,        // 17
    ItemAsFlowCmd<kCmdScreenColor>,    // 18
    ItemAsFlowCmd<kCmdBackground>,     // 19
    ItemAsFlowCmd<kCmdSound>,          // 20
    ItemAsFlowCmd<kCmdBgm>,            // 21
    ItemAsFlowCmd<kCmdCode>,           // 22
    ItemAsFlowCmd<kCmdArrange>,        // 23
    ItemNone,                          // 24 loop: unrolled beforehand
};

void ClearItemMesFlag() { gItemMes = 0; }

void RefreshItemPaletteCopy() {
  gCommonItems = CommonPalette.m_vItem;
  gCommonItemsTaken = true;
}

int CmdGetItem(cChara& c, cFlowCmd& cmd) {
  (void)c;
  const int pal = CmdParam(cmd, 0);
  if (pal != 0 && pal != 1) return 0;
  if (!gCommonItemsTaken) RefreshItemPaletteCopy();
  const cPaletteLists common{nullptr, nullptr, &gCommonItems};
  const cPaletteLists stage{&StageData.m_vPalBlocks, &StageData.m_vPalCharas, &StageData.m_vPalItems};
  // The lists are this attempt's own: their items may be arranged.
  auto* def = const_cast<cItemDef*>(
      GetItemData(common, stage, static_cast<int8_t>(pal + 1), static_cast<int16_t>(CmdParam(cmd, 1))));
  if (!def || Players.empty()) return 0;
  cHero& hero = Players.front();
  const int r = hero.RunCmdList(def->m_vCmd);
  if (lpPlayScene) lpPlayScene->m_nResult = r;
  return 0;
}

int CmdChangeFlow(cChara& c, cFlowCmd& cmd, int bNow) {
  cChara* hero = Players.empty() ? nullptr : &Players.front();
  if (!bNow && hero != nullptr && FlowCurrent().m_lpChara == hero) {
    // Player 1's flows are being walked: the change waits for its act.
    Players.front().m_vQueuedFlowChanges.push_back(cmd);
    return 0;
  }
  const int id = CmdParam(cmd, 1);
  switch (CmdParam(cmd, 0)) {
    case 0: c.SetFlows(cmd.m_vFlow, 1, -1); break;
    case 1: c.SetFlows(cmd.m_vFlow, 1, c.DeleteFlowsById(id)); break;
    case 2: c.DeleteFlowsById(id); break;
    default: break;
  }
  return 0;
}
