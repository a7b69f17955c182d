/*
 * Steps a character's event flow through its commands, one sub-step at a time. Start rewinds the
 * flow, Update walks the commands reached so far, and Stop or Halt zero the remaining counts. A
 * count of 0 marks a command as not started, which makes Update call Reset on it before its first
 * Step. Reset and Step take the character and flow run from FlowCurrent(), so these must be set
 * before they are called.
 */
#include "flow/flow_run.h"

#include <cmath>
#include <cstdlib>

#include "core/message_box.h"
#include "flow/arrange.h"
#include "flow/flow_env.h"
#include "flow/flow_exec.h"
#include "flow/flow_units.h"
#include "flow/move_fields.h"
#include "play/chara.h"
#include "records/flow.h"
#include "records/flow_cmd.h"
#include "records/system_switches.h"
#include "ja_text.h"

namespace {

// A message command that waits for its window to close (until the confirm
// key, no window closed by ID).
bool IsWaitingMessage(const cFlowCmd& cmd) {
  return cmd.m_nSet == 0 && cmd.m_nType == kCmdMessage && cmd.m_vParam.size() > 15 &&
         cmd.m_vParam[15] == 0 && cmd.m_vParam[6] == 0;
}

void MarkGroupEnded(cChara* c, const cFlow& flow) {
  const int g = flow.m_nAttackGroup;
  if (g == 0 || c == nullptr) return;
  c->m_vGroupEnded.At(g) = 1;
  c->m_bGroupEnded = 1;
}

}  // namespace

void cFlowCmdRun::Reset() {
  m_nRemain = m_nTime;
  m_bDone = 0;
  m_nStep = 0;
  m_bStarted = 0;
  m_dPhaseX = 0;
  m_dPhaseY = 0;
  cFlowRun* run = FlowCurrent().m_lpRun;
  // Pending arrangements go to the next command that is not itself an arrangement, and the list is
  // then emptied so they apply once.
  if (m_lpCmd != nullptr && !(m_lpCmd->m_nSet == 0 && m_lpCmd->m_nType == kCmdArrange) && run != nullptr) {
    ApplyArrangeList(*m_lpCmd, FlowCurrent().m_lpChara, run);
    run->m_lArrange.clear();
  }
}

int cFlowCmdRun::Step() {
  FlowCurrent().m_lpCmdRun = this;
  if (cChara* c = FlowCurrent().m_lpChara; c != nullptr && m_lpCmd != nullptr) ExecFlowCmd(*c, *this);
  // Counted down after the executor ran, so a command of time 0 still runs once: 0 becomes -1, is
  // put back to 0 and reports finished.
  m_nRemain -= 1;
  if (m_nRemain <= 0) {
    m_nRemain = 0;
    return 1;
  }
  return 0;
}

int cFlowCmdRun::CalcMove(const cFlowCmd& cmd, int nLevel) {
  if (!cmd.m_pMove) return 0;
  const cEdMove& m = *cmd.m_pMove;
  double dist = MoveDistanceStep(m) != 0 ? MoveDistance(m) + double(nLevel) * MoveDistanceStep(m)
                                         : double(MoveDistance(m));
  // A distance of 3 becomes 48 pixels here. Over 24 sub-steps mode 1 gives a speed of 2, and at
  // speed 2 mode 2 gives 24 sub-steps.
  if (MoveDistUnit(m) != 1) dist *= 16;
  switch (MoveTimingMode(m)) {
    case 1:
      // A time of 0 moves nothing (the command ends in its first step).
      m_dSpeed = m_nTime != 0 ? dist / m_nTime : 0.0;
      break;
    case 2: {
      // A speed of 0 gives time 0 instead of an infinite time.
      int t = m_dSpeed != 0 ? SaturateToInt(dist / m_dSpeed) : 0;
      // With the old switch on, a negative time is kept, and Step then ends the command after one
      // sub-step.
      if (t < 0 && !OldMoveTime(SystemData)) t = t == INT32_MIN ? INT32_MAX : -t;
      m_nTime = t;
      break;
    }
    default: break;
  }
  return 0;
}

void cFlowRun::Start() {
  cChara* c = FlowCurrent().m_lpChara;
  m_bRunning = 1;
  m_nCurrent = 0;
  m_nFrames = 0;
  m_bWaiting = 0;
  for (auto& r : m_vCmdRun) r.m_bDone = 0;
  m_bStarted = 1;
  if (m_lpFlow == nullptr) return;
  const cFlow& flow = *m_lpFlow;
  if (flow.m_nTrigger == kTrigAlways && flow.m_nAttackGroup != 0 && c != nullptr) {
    c->m_vGroupRunning.At(flow.m_nAttackGroup) = 1;
    c->m_vGroupStartedNow.At(flow.m_nAttackGroup) = 1;
  }
  if (flow.m_nTrigger == kTrigBeforeStart && !m_vCmdRun.empty()) {
    // Runs nested inside whatever started it: the outer pointers come back.
    cFlowCurrentSave keep;
    FlowCurrent().m_lpRun = this;
    m_bAbort = 0;
    for (size_t i = 0; i < m_vCmdRun.size(); ++i) {
      cFlowCmdRun& r = m_vCmdRun[i];
      if (r.m_lpCmd == nullptr || r.m_lpCmd->m_nType < kCmdFlowControl || r.m_lpCmd->m_bSimul != 1) continue;
      r.Reset();
      // A command gets a single step here, so one lasting longer than a sub-step brings up the
      // message and is marked done all the same.
      if (!r.Step()) DebugBoxf("%s", ja::FlowTimeZeroOnly);
      if (m_bAbort) break;
      r.m_bDone = 1;
    }
    Stop(c);
  }
}

int cFlowRun::Update() {
  FlowCurrent().m_lpRun = this;
  m_bAbort = 0;
  const int n = static_cast<int>(m_vCmdRun.size());
  // m_nCurrent is read again on each pass. A simultaneous command raises it and the walk goes on
  // to the next command in the same sub-step, while an ordinary one raises it on finishing and
  // leaves the loop, so its successor starts one sub-step later.
  for (int i = 0; i <= m_nCurrent; ++i) {
    // A simultaneous last command moves m_nCurrent to n while it is still running.
    if (i >= n) continue;
    cFlowCmdRun& r = m_vCmdRun[i];
    if (r.m_bDone) continue;
    if (r.m_nRemain == 0) r.Reset();
    const cFlowCmd& cmd = *r.m_lpCmd;
    const bool waitMsg = IsWaitingMessage(cmd);
    const bool simul = cmd.m_bSimul == 1;
    if (!waitMsg && !simul) m_bWaiting = 0;
    const bool last = i == n - 1;
    // A flow control that restarted, ended or halted this flow leaves the
    // walk at once, finished or not: the restarted flow must find neither
    // the command marked done nor the index moved past it.
    if (simul) {
      const int finished = r.Step();
      if (m_bAbort) return 0;
      if (finished) {
        r.m_bDone = 1;
        if (last) return 1;
      }
      if (i == m_nCurrent) ++m_nCurrent;
    } else {
      const int finished = r.Step();
      if (m_bAbort) return 0;
      if (!finished) continue;
      r.m_bDone = 1;
      if (waitMsg) m_bWaiting = 1;
      // The last command decides the end of the flow, even while earlier simultaneous ones are
      // still running.
      if (last) return 1;
      ++m_nCurrent;
      break;
    }
  }
  if (n > 0 && m_vCmdRun[n - 1].m_bDone) return 1;
  ++m_nFrames;
  return 0;
}

int cFlowRun::Stop(cChara* lpChara) {
  if (!m_bRunning) return 0;
  m_bRunning = 0;
  m_lArrange.clear();
  for (auto& r : m_vCmdRun) r.m_nRemain = 0;
  if (m_lpFlow != nullptr) MarkGroupEnded(lpChara, *m_lpFlow);
  return 1;
}

// Unlike Stop, this leaves m_bRunning set and the pending arrangements in place.
void cFlowRun::Halt(cChara* lpChara) {
  m_bHalted = 1;
  if (!m_bRunning) return;
  for (auto& r : m_vCmdRun) r.m_nRemain = 0;
  if (m_lpFlow != nullptr) MarkGroupEnded(lpChara, *m_lpFlow);
}
