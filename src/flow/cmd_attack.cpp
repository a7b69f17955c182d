// Attack and summon commands (types 11-15): when they fire and what they hand
// to the shot code.
#include "flow/attack.h"
#include "flow/flow_exec.h"
#include "flow/flow_run.h"
#include "flow/flow_units.h"
#include "play/chara.h"
#include "records/flow_cmd.h"

namespace {

using FireFunc = void (*)(cChara&, cFlowCmdRun&, const cEdShot&);

// Fires at the first step and then every 1/10 s while the command lasts. The
// sound is silent for an inactive character, the launch happens anyway.
int FireEveryTenth(cChara& c, cFlowCmdRun& run, FireFunc fire) {
  const cFlowCmd& cmd = *run.m_lpCmd;
  if (run.m_nStep == 0) {
    RequestCmdSound(c, cmd);
    if (cmd.m_pShot) fire(c, run, *cmd.m_pShot);
  }
  if (++run.m_nStep >= 6 * FlowSubSteps()) run.m_nStep = 0;
  return 0;
}

}  // namespace

int CmdShot(cChara& c, cFlowCmdRun& run) { return FireEveryTenth(c, run, FireShots); }
int CmdSummonBlock(cChara& c, cFlowCmdRun& run) { return FireEveryTenth(c, run, FireBlockSummonShot); }
int CmdSummonChara(cChara& c, cFlowCmdRun& run) { return FireEveryTenth(c, run, FireCharaSummonShot); }
int CmdSummonItem(cChara& c, cFlowCmdRun& run) { return FireEveryTenth(c, run, FireItemSummonShot); }

int CmdSword(cChara& c, cFlowCmdRun& run) {
  const cFlowCmd& cmd = *run.m_lpCmd;
  if (run.m_nStep == 0) {
    RequestCmdSound(c, cmd);
    if (cmd.m_pShot) SwingSword(c, run, *cmd.m_pShot);
  }
  ++run.m_nStep;
  return 0;
}
