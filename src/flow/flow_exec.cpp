/*
 * Runs flow commands by using their type byte as an index into a table of executors, and turns
 * stored direction codes into concrete ones. A character command is stepped repeatedly through
 * ExecFlowCmd, so one-shot executors sit behind adapters that let only the first step through; an
 * item command has no run state and executes at once. Directions that depend on input read either
 * the live keys or the index held by the current flow run.
 */
#include "flow/flow_exec.h"

#include "app/key_state.h"
#include "app/main_window.h"
#include "flow/arrange.h"
#include "flow/flow_env.h"
#include "flow/flow_run.h"
#include "flow/key_match.h"
#include "play/chara.h"
#include "play/scene_stage.h"
#include "records/flow_cmd.h"

namespace {

int CmdNothing(cChara& c, cFlowCmdRun& run) {
  (void)c, (void)run;
  return 0;
}


// The commands from 17 on work once, at the first step of their command, on
// the command itself; the rest of the command is its time.
bool FirstStep(cFlowCmdRun& run) {
  // The flag is set before the executor is called, so a step that comes back while the executor is
  // still waiting inside does no work twice.
  if (run.m_bStarted || run.m_lpCmd == nullptr) return false;
  run.m_bStarted = 1;
  return true;
}

template <int (*F)(cChara&, cFlowCmd&)>
int Once(cChara& c, cFlowCmdRun& run) {
  return FirstStep(run) ? F(c, *run.m_lpCmd) : 0;
}

int StageClearOnce(cChara& c, cFlowCmdRun& run) {
  if (!FirstStep(run)) return 0;
  const int r = CmdStageClear(c, *run.m_lpCmd);
  // The result is stored whatever its value, so a 0 also overwrites an earlier one.
  if (lpPlayScene) lpPlayScene->m_nResult = r;
  return r;
}

int MessageOnce(cChara& c, cFlowCmdRun& run) {
  if (!FirstStep(run)) return 0;
  // Without a current run the message counts as a new one, not a continuation.
  const cFlowRun* flow = FlowCurrent().m_lpRun;
  return CmdMessage(c, *run.m_lpCmd, flow ? flow->m_bWaiting : 0);
}

int SoundOnce(cChara& c, cFlowCmdRun& run) { return FirstStep(run) ? CmdSound(*run.m_lpCmd, c) : 0; }

int BgmOnce(cChara& c, cFlowCmdRun& run) {
  (void)c;
  return FirstStep(run) ? CmdBgm(*run.m_lpCmd) : 0;
}

}  // namespace

// The position is the type byte, so the order must match the kCmd enum. Where an executor has two
// overloads, as CmdCode and CmdStatus do, the element type picks the run form.
const FlowCmdFunc FlowCmdFuncTable[kFlowCmdTypes] = {
    CmdNothing,                   // 0 (none)
    CmdNothing,                   // 1 wait: only lasts its time
    CmdStraightMove,              // 2
    CmdGroundTurnMove,            // 3
    CmdCircleMove,                // 4
    CmdChargeMove,                // 5
    CmdHomingMove,                // 6
    CmdAvoidMove,                 // 7
    CmdStopMove,                  // 8
    CmdChangeDir,                 // 9
    CmdJump,                      // 10
    CmdShot,                      // 11
    CmdSword,                     // 12
    CmdSummonBlock,               // 13
    CmdSummonChara,               // 14
    CmdSummonItem,                // 15
    CmdFlowControl,               // 16
    StageClearOnce,               // 17
    Once<CmdGameWait>,            // 18
    MessageOnce,                  // 19
    Once<CmdWarp>,                // 20
    Once<CmdSetTarget>,           // 21
    CmdStatus,                    // 22
    CmdStatus2,                   // 23
    Once<CmdVanish>,              // 24
    Once<CmdGetItem>,             // 25
    Once<CmdChangeGraphic>,       // 26
    Once<CmdChangeAnimeSet>,      // 27
    Once<CmdPlayAnime>,           // 28
    Once<CmdEffect>,              // 29
    Once<CmdCharaEffect>,         // 30
    Once<CmdScreenEffect>,        // 31
    Once<CmdPicture>,             // 32
    Once<CmdScreenColor>,         // 33
    Once<CmdBackground>,          // 34
    SoundOnce,                    // 35
    BgmOnce,                      // 36
    CmdCode,                      // 37
    [](cChara& c, cFlowCmdRun& run) { return CmdArrange(c, *run.m_lpCmd); },  // 38
    CmdNothing,                   // 39 loop: unrolled when the flow was given
};

int ExecFlowCmd(cChara& c, cFlowCmdRun& run) {
  // The entry for type 38 dereferences the command unchecked and relies on this test.
  if (run.m_lpCmd == nullptr) return 0;
  // Bytes from 128 up arrive as negative numbers, hence the lower bound below.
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
  // Entry 0 is never read, since index 0 returns the facing first. Index 5, for example, gives 8,
  // up-left.
  static const int kTable[10] = {0, 2, 3, 6, 7, 8, 9, 10, 11, 0};
  const int facing = nFacing == 1 ? kDirCodeRight : kDirCodeLeft;
  if (nIndex == 0) return facing;
  if (nIndex < 0 || nIndex > 9) return 0;
  if (nIndex == 9) {
    // Playback of versions up to 777 gives 0 and 778 or 779 the facing, both ignoring bFlag; live
    // play and later versions follow bFlag.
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
    // Codes 4 and 5 are quarter turns from the facing, clockwise and counterclockwise: facing
    // right, 4 is down and 5 is up.
    case 4: return right ? kDirCodeDown : kDirCodeUp;
    case 5: return right ? kDirCodeUp : kDirCodeDown;
    case 12: {
      // Stays neutral when there is no current run, which resolves to the facing.
      int index = 0;
      if (bLive)
        index = GetInputDirIndex(KeyStates.At(0));
      else if (FlowCurrent().m_lpRun != nullptr)
        index = FlowCurrent().m_lpRun->m_nInputDir;
      int code = DirIndexToCode(index, bIndexMode, m_nDir);
      // Diagonals fold to their horizontal side, so 8 becomes 2; straight up and down pass
      // unchanged.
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
