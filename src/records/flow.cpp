/*
 * Loads, upgrades and saves event flows. Loading takes the base fields, conditions, key steps and
 * commands in file order, then renumbers old triggers and normalises. Commands read their
 * sub-flows through ReadFlowList, so loading, normalising and palette checks recurse through both
 * classes.
 */
#include "records/flow.h"

#include <algorithm>

#include "records/load_env.h"

void cFlow::RegisterFields(cFields& f, uint32_t v) {
  if (v >= 676) f.String(m_strName);
  f.Field(m_nAttackGroup);
  f.Field(m_nID);
  f.Field(m_bTestOnly);
  f.Field(m_nJoin);
  f.Field(m_bKeepTrue);
  f.Field(m_nTrigger);
  if (v >= 762) f.Field(m_bStoreOther);
  if (v >= 767) f.Field(m_nOtherSlot);
  f.Field(m_nKeyGap);
  f.Field(m_bKeyHold);
}

bool cFlow::Load(cReader& r) {
  // Flows hold commands that hold flows: the reader bounds the nesting.
  if (!r.Enter()) return false;
  bool ok = LoadBase(r) && ReadCondVector(r, m_vCond) && ReadKeySteps(r, m_vKeyStep) && ReadCmdList(r, m_vCmd);
  // Leave runs before the result is checked, so a failed read also gives its nesting level back.
  r.Leave();
  if (!ok) return r.Fail();
  if (r.Older(816)) {
    // The steps build on each other's result, so their order matters: a trigger stored as 16
    // before 132 becomes 17, then 19, then 22.
    if (r.Older(132) && m_nTrigger >= 11) ++m_nTrigger;
    if (r.Older(163) && m_nTrigger != 0) m_nID = 0;
    if (r.Older(164) && m_nTrigger >= 5) m_nTrigger = static_cast<int8_t>(m_nTrigger + 2);
    if (r.Older(762) && m_nTrigger >= 18) m_nTrigger = static_cast<int8_t>(m_nTrigger + 3);
  }
  // The name is read only to keep the stream in step.
  m_strName.clear();
  Normalize(r.Env());
  return true;
}

void cFlow::Save(cWriter& w) {
  Normalize(w.Env());
  SaveBase(w);
  SaveRecordList(w, m_vCond);
  SaveRecordList(w, m_vKeyStep);
  SaveRecordList(w, m_vCmd);
}

void cFlow::Normalize(const cLoadEnv* env) {
  for (auto& c : m_vCmd) c.Normalize(env);
}

void cFlow::ValidatePaletteRefs(const cLoadEnv* env) {
  for (auto& c : m_vCmd) c.ValidatePaletteRefs(env);
}

bool cFlow::IsEmpty() const {
  return m_nAttackGroup == 0 && m_nID == 0 && m_nTrigger == 0 && m_vCond.empty() && m_vKeyStep.empty() && m_vCmd.empty();
}

bool ReadFlowList(cReader& r, std::vector<cFlow>& v) {
  int32_t n = 0;
  if (!r.Count(n, cFlow::kMinBytes)) return false;
  v.clear();
  v.resize(static_cast<size_t>(n));
  for (auto& f : v) {
    if (!f.Load(r)) return r.Fail();
  }
  return r.Ok();
}

void RemoveTestFlows(std::vector<cFlow>& v) {
  // Looks at this list alone; cFlowCmd::Load filters its own sub-flows.
  v.erase(std::remove_if(v.begin(), v.end(), [](const cFlow& f) { return f.m_bTestOnly != 0; }), v.end());
}
