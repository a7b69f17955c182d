#include "records/index_fields.h"

#include "records/chara_def.h"
#include "records/ed_move.h"
#include "records/ed_shot.h"
#include "records/flow.h"
#include "records/flow_cmd.h"
#include "records/item_def.h"

int CharaCmdParamsRead(int type, const std::vector<int32_t>& params) {
  auto at = [&](size_t i) { return i < params.size() ? params[i] : 0; };
  switch (type) {
    case 9: return 1;                         // facing choice
    case 10: return 1;                        // the jump's kind; the others only where present
    case 16: return at(1) == 2 ? 4 : 2;       // scope 2 also reads the flow ID and whose flows
    case 17: return 9;
    case 18: return 1;
    case 19: return at(15) != 0 ? 16 : 18;    // a closing message stops at its close flag
    case 21: return 16;
    case 24: return 3;
    case 25: return at(0) == 0 || at(0) == 1 ? 2 : 1;  // the item index only for a known palette
    case 26: return 3;
    case 27: return 1;
    case 28: return 1;
    case 29: return at(0) == 0 ? 1 : 8;       // effect 0 only clears the effects
    case 30: return 3;
    case 31: return 3;
    case 32: return at(0) == 0 ? 14 : 15;     // picture 0 only clears or closes by ID
    case 33: return 8;
    case 34: return at(0) >= 1 ? 2 : 1;       // a layer number that may exist reads its switch
    case 35: return 1;
    case 36: return 2;
    // The rest read none, or only those present (the status operations, the
    // arrangement); a loop is unrolled before its flow runs.
    default: return 0;
  }
}

namespace {

// Loops are unrolled by their set and type (they always hold their count and
// length); every other command of a flow runs by its type alone.
bool FlowCmdParamsPresent(const cFlowCmd& cmd) {
  if ((cmd.m_nSet == 0 && cmd.m_nType == 39) || (cmd.m_nSet != 0 && cmd.m_nType == 24)) return true;
  return cmd.m_vParam.size() >= static_cast<size_t>(CharaCmdParamsRead(cmd.m_nType, cmd.m_vParam));
}

bool FlowParamsPresent(const cFlow& flow) {
  for (const cFlowCmd& c : flow.m_vCmd)
    if (!FlowCmdParamsPresent(c)) return false;
  return true;
}

// An item command of type t from 2 on runs the character command t + 15;
// type 1 adds its sub-flows to the taker's flows, where they run.
bool ItemCmdParamsPresent(const cFlowCmd& cmd) {
  const int t = cmd.m_nType;
  if (t == 1) {
    if (cmd.m_vParam.size() < 2) return false;
    for (const cFlow& f : cmd.m_vFlow)
      if (!FlowParamsPresent(f)) return false;
    return true;
  }
  if (t < 2 || t >= 24) return true;
  return cmd.m_vParam.size() >= static_cast<size_t>(CharaCmdParamsRead(t + 15, cmd.m_vParam));
}

}  // namespace

bool IndexFieldsInRange(const cFlowCmd& cmd) {
  if (cmd.m_pMove && !IndexInRange(cmd.m_pMove->m_nTargetSlot, kTargetSlots)) return false;
  if (cmd.m_pShot && (!IndexInRange(cmd.m_pShot->m_nAimSlot, kTargetSlots) ||
                      !IndexInRange(cmd.m_pShot->m_nTargetSlot, kTargetSlots)))
    return false;
  return AllIndexFieldsInRange(cmd.m_vFlow);
}

bool IndexFieldsInRange(const cFlow& flow) {
  return IndexInRange(flow.m_nAttackGroup, kAttackGroups) && IndexInRange(flow.m_nOtherSlot, kTargetSlots) &&
         AllIndexFieldsInRange(flow.m_vCmd);
}

bool IndexFieldsInRange(const cCharaDef& def) {
  // The player number is read by the hero's placement alone; the stage
  // checks it there (cStageData::HeaderInRange).
  if (!IndexInRange(def.m_nTeam, kTeams)) return false;
  for (const cFlow& f : def.m_vFlow)
    if (!FlowParamsPresent(f)) return false;
  return AllIndexFieldsInRange(def.m_vFlow);
}

bool IndexFieldsInRange(const cItemDef& def) {
  for (const cFlowCmd& c : def.m_vCmd)
    if (!ItemCmdParamsPresent(c)) return false;
  return AllIndexFieldsInRange(def.m_vCmd);
}
