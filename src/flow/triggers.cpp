// Flow triggers: every event of play that can start flows asks the character
// concerned to start its idle flows of that trigger kind, under the
// once-per-frame rules, the exclusive groups of "常時" flows, the partner
// target, the start conditions and the key conditions.
#include "app/key_state.h"
#include "flow/cond_eval.h"
#include "flow/flow_env.h"
#include "flow/flow_run.h"
#include "flow/key_match.h"
#include "play/chara.h"
#include "records/flow.h"
#include "records/system_switches.h"

void cChara::StartFlowsByTrigger(int nTrigger, cChara* lpPartner, int nId) {
  // A trigger raised inside a command (a landing during a move) gives the
  // outer command its pointers back.
  cFlowCurrentSave keep;
  FlowCurrent().m_lpChara = this;
  const int everyHit = TriggerEveryHit(SystemData);
  const int markEarly = TriggerMarkEarly(SystemData);
  const int8_t id = static_cast<int8_t>(nId);
  for (size_t i = 0; i < m_vFlowRun.size(); ++i) {
    cFlowRun* run = &m_vFlowRun[i];
    if (run->m_lpFlow == nullptr) continue;
    const cFlow& flow = *run->m_lpFlow;
    if (flow.m_nTrigger != nTrigger) continue;
    if (markEarly && !everyHit) {
      if (run->m_bTried) continue;
      run->m_bTried = 1;
    }
    if (run->m_bRunning || run->m_bPaused || run->m_bHalted || run->m_bStarted) continue;
    const int g = flow.m_nAttackGroup;
    if (nTrigger == kTrigAlways && g != 0 && (m_vGroupRunning.At(g) || m_vGroupStartedNow.At(g))) continue;
    if (id >= 1 && flow.m_nID != id) continue;
    if (!markEarly && !everyHit) {
      if (run->m_bTried) continue;
      run->m_bTried = 1;
    }
    if (flow.m_bStoreOther && lpPartner != nullptr) {
      const int slot = flow.m_nOtherSlot;
      cChara* old = m_vTarget.At(slot);
      SetCharaTarget(*this, slot, lpPartner, 1);
      if (!CheckFlowCond(*run, this) || !CheckKeyCond(*run)) {
        SetCharaTarget(*this, slot, old, 1);
        continue;
      }
    } else if (!CheckFlowCond(*run, this) || !CheckKeyCond(*run)) {
      continue;
    }
    const int player = m_bStageChara ? 0 : m_Def.m_nPlayerNo;
    run->m_nInputDir = GetInputDirIndex(KeyStates.At(player));
    run->Start();
  }
}

void cChara::StartFlowsOnTrigger(int nTrigger) { StartFlowsByTrigger(nTrigger, nullptr, 0); }

void cChara::ResetTriggerMarks() {
  for (auto& run : m_vFlowRun) {
    run.m_bTried = 0;
    run.m_bStarted = 0;
  }
  for (auto& g : m_vGroupStartedNow) g = 0;
}

int cChara::CheckKeyCond(cFlowRun& run) {
  if (run.m_vKeyStep.empty() || run.m_lpFlow == nullptr) return 1;
  const cFlow& flow = *run.m_lpFlow;
  // Key conditions read player 1's record, whatever character is tested.
  const cKeyState& input = KeyStates.At(0);
  const int faceLeft = m_nDir != 1;
  if (flow.m_bKeyHold) {
    const int m = MatchKeySequence(run.m_vKeyStep, flow.m_nKeyGap, input, faceLeft, run.m_bKeyMatched);
    run.m_bKeyMatched = m != 0;
    return m;
  }
  run.m_bKeyMatched = 0;
  const int m = MatchKeySequence(run.m_vKeyStep, flow.m_nKeyGap, input, faceLeft, 0);
  if (m == 0) {
    run.m_bKeyEdge = 0;
    return 0;
  }
  int result = m;
  if (run.m_bKeyEdge) {
    // The keys still match from before: the group stays blocked until the
    // end of this act.
    const int g = flow.m_nAttackGroup;
    if (flow.m_nTrigger == kTrigAlways && g != 0) {
      m_vGroupRunning.At(g) = 1;
      m_vGroupEnded.At(g) = 1;
      m_bGroupEnded = 1;
    }
    result = 0;
  }
  run.m_bKeyEdge = 1;
  return result;
}
