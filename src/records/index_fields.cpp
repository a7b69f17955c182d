#include "records/index_fields.h"

#include "records/chara_def.h"
#include "records/ed_move.h"
#include "records/ed_shot.h"
#include "records/flow.h"
#include "records/flow_cmd.h"
#include "records/item_def.h"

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
  return AllIndexFieldsInRange(def.m_vFlow);
}

bool IndexFieldsInRange(const cItemDef& def) { return AllIndexFieldsInRange(def.m_vCmd); }
