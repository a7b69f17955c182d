#include "flow/flow_exec.h"

#include "app/key_state.h"
#include "app/main_window.h"
#include "flow/arrange.h"
#include "flow/flow_env.h"
#include "flow/flow_run.h"
#include "flow/key_match.h"
#include "play/chara.h"
#include "records/flow_cmd.h"

namespace {

int CmdNothing(cChara& c, cFlowCmdRun& run) {
  (void)c, (void)run;
  return 0;
}

// Commands of the flow-control, message, warp, status, vanish, item,
// graphics, effect, picture, sound, music and expression families come with their own executors; until then each kind does nothing
// and the command only lasts its time.
int CmdFlowControlPending(cChara& c, cFlowCmdRun& run) { return CmdNothing(c, run); }  // 16 flow control
int CmdStageClearPending(cChara& c, cFlowCmdRun& run) { return CmdNothing(c, run); }   // 17 stage clear
int CmdGameWaitPending(cChara& c, cFlowCmdRun& run) { return CmdNothing(c, run); }     // 18 game wait
int CmdMessagePending(cChara& c, cFlowCmdRun& run) { return CmdNothing(c, run); }      // 19 message
int CmdWarpPending(cChara& c, cFlowCmdRun& run) { return CmdNothing(c, run); }         // 20 warp
int CmdSetTargetPending(cChara& c, cFlowCmdRun& run) { return CmdNothing(c, run); }    // 21 target
int CmdStatusPending(cChara& c, cFlowCmdRun& run) { return CmdNothing(c, run); }       // 22 status
int CmdStatus2Pending(cChara& c, cFlowCmdRun& run) { return CmdNothing(c, run); }      // 23 status 2
int CmdVanishPending(cChara& c, cFlowCmdRun& run) { return CmdNothing(c, run); }       // 24 vanish
int CmdGetItemPending(cChara& c, cFlowCmdRun& run) { return CmdNothing(c, run); }      // 25 get item
int CmdGraphicPending(cChara& c, cFlowCmdRun& run) { return CmdNothing(c, run); }      // 26 graphic
int CmdAnimeSetPending(cChara& c, cFlowCmdRun& run) { return CmdNothing(c, run); }     // 27 animation set
int CmdPlayAnimePending(cChara& c, cFlowCmdRun& run) { return CmdNothing(c, run); }    // 28 play animation
int CmdEffectPending(cChara& c, cFlowCmdRun& run) { return CmdNothing(c, run); }       // 29 effect
int CmdCharaFxPending(cChara& c, cFlowCmdRun& run) { return CmdNothing(c, run); }      // 30 character effect
int CmdScreenFxPending(cChara& c, cFlowCmdRun& run) { return CmdNothing(c, run); }     // 31 screen effect
int CmdPicturePending(cChara& c, cFlowCmdRun& run) { return CmdNothing(c, run); }      // 32 picture
int CmdScreenColorPending(cChara& c, cFlowCmdRun& run) { return CmdNothing(c, run); }  // 33 screen colour
int CmdBackgroundPending(cChara& c, cFlowCmdRun& run) { return CmdNothing(c, run); }   // 34 background
int CmdSoundPending(cChara& c, cFlowCmdRun& run) { return CmdNothing(c, run); }        // 35 sound
int CmdBgmPending(cChara& c, cFlowCmdRun& run) { return CmdNothing(c, run); }          // 36 music
int CmdCodePending(cChara& c, cFlowCmdRun& run) { return CmdNothing(c, run); }         // 37 expression

int ItemNothing(cChara& c, cFlowCmd& cmd) {
  (void)c, (void)cmd;
  return 0;
}

}  // namespace

const FlowCmdFunc FlowCmdFuncTable[kFlowCmdTypes] = {
    CmdNothing,              // 0 (none)
    CmdNothing,              // 1 wait: only lasts its time
    CmdStraightMove,         // 2
    CmdGroundTurnMove,       // 3
    CmdCircleMove,           // 4
    CmdChargeMove,           // 5
    CmdHomingMove,           // 6
    CmdAvoidMove,            // 7
    CmdStopMove,             // 8
    CmdChangeDir,            // 9
    CmdJump,                 // 10
    CmdShot,                 // 11
    CmdSword,                // 12
    CmdSummonBlock,          // 13
    CmdSummonChara,          // 14
    CmdSummonItem,           // 15
    CmdFlowControlPending,   // 16
    CmdStageClearPending,    // 17
    CmdGameWaitPending,      // 18
    CmdMessagePending,       // 19
    CmdWarpPending,          // 20
    CmdSetTargetPending,     // 21
    CmdStatusPending,        // 22
    CmdStatus2Pending,       // 23
    CmdVanishPending,        // 24
    CmdGetItemPending,       // 25
    CmdGraphicPending,       // 26
    CmdAnimeSetPending,      // 27
    CmdPlayAnimePending,     // 28
    CmdEffectPending,        // 29
    CmdCharaFxPending,       // 30
    CmdScreenFxPending,      // 31
    CmdPicturePending,       // 32
    CmdScreenColorPending,   // 33
    CmdBackgroundPending,    // 34
    CmdSoundPending,         // 35
    CmdBgmPending,           // 36
    CmdCodePending,          // 37
    [](cChara& c, cFlowCmdRun& run) { return CmdArrange(c, *run.m_lpCmd); },  // 38
    CmdNothing,              // 39 loop: unrolled when the flow was given
};

// The item command set runs with its own executors; every kind does nothing
// until they come.
const ItemCmdFunc ItemCmdFuncTable[kItemCmdTypes] = {
    ItemNothing, ItemNothing, ItemNothing, ItemNothing, ItemNothing, ItemNothing, ItemNothing,
    ItemNothing, ItemNothing, ItemNothing, ItemNothing, ItemNothing, ItemNothing, ItemNothing,
    ItemNothing, ItemNothing, ItemNothing, ItemNothing, ItemNothing, ItemNothing, ItemNothing,
    ItemNothing, ItemNothing, ItemNothing, ItemNothing,
};

int ExecFlowCmd(cChara& c, cFlowCmdRun& run) {
  if (run.m_lpCmd == nullptr) return 0;
  const int type = run.m_lpCmd->m_nType;  // a signed byte
  // A type outside the table does nothing; the command only lasts its time.
  if (type < 0 || type >= kFlowCmdTypes) return 0;
  return FlowCmdFuncTable[type](c, run);
}

int ExecItemCmd(cChara& c, cFlowCmd& cmd) {
  const int type = cmd.m_nType;
  if (type < 0 || type >= kItemCmdTypes) return 0;
  return ItemCmdFuncTable[type](c, cmd);
}

int DirIndexToCode(int nIndex, int bFlag, int nFacing) {
  static const int kTable[10] = {0, 2, 3, 6, 7, 8, 9, 10, 11, 0};
  const int facing = nFacing == 1 ? kDirCodeRight : kDirCodeLeft;
  if (nIndex == 0) return facing;
  if (nIndex < 0 || nIndex > 9) return 0;
  if (nIndex == 9) {
    const int v = FlowEnv().nReplayVersion;
    if (v != 0 && v <= 777) return kTable[9];
    if (v == 778 || v == 779) return facing;
    return bFlag ? kTable[9] : facing;
  }
  return kTable[nIndex];
}

int cChara::ResolveDirCode(int nCode, int bLive, int bIndexMode, int bKeepDiag) {
  const int right = m_nDir == 1;
  switch (nCode) {
    case 0: return right ? kDirCodeRight : kDirCodeLeft;
    case 1: return right ? kDirCodeLeft : kDirCodeRight;
    case 4: return right ? kDirCodeDown : kDirCodeUp;
    case 5: return right ? kDirCodeUp : kDirCodeDown;
    case 12: {
      int index = 0;
      if (bLive)
        index = GetInputDirIndex(KeyStates.At(0));
      else if (FlowCurrent().m_lpRun != nullptr)
        index = FlowCurrent().m_lpRun->m_nInputDir;
      int code = DirIndexToCode(index, bIndexMode, m_nDir);
      if (!bKeepDiag) {
        if (code == kDirCodeUpLeft || code == kDirCodeDownLeft) code = kDirCodeLeft;
        if (code == kDirCodeUpRight || code == kDirCodeDownRight) code = kDirCodeRight;
      }
      return code;
    }
    default: return nCode;
  }
}

void RequestCmdSound(cChara& c, const cFlowCmd& cmd) {
  // The only-while-active byte silences a character outside the activity area.
  if (cmd.m_bSoundInScreen && !c.m_bActive) return;
  if (cmd.m_nSound != 0) RequestDataSound(cmd.m_nSound);
}
