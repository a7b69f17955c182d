#pragma once
// An event flow: a trigger, start conditions, an optional key-input sequence
// and the commands it runs once started. Running flows is the flow runner's
// work; this is the stored form.
#include <cstdint>
#include <string>
#include <vector>

#include "records/cond.h"
#include "core/containers.h"
#include "records/flow_cmd.h"
#include "records/key_step.h"
#include "records/record.h"

struct cLoadEnv;

class cFlow : public cRecord {
 public:
  std::string m_strName;     // the editor's name; always empty after a load
  int8_t m_nAttackGroup = 0; // trigger 20's letter, 1-26 A-Z, 0 none
  int8_t m_nID = 0;          // 0 none
  int8_t m_bTestOnly = 0;    // dropped at load outside test play
  cVector<cCond> m_vCond;
  int8_t m_nJoin = 0;        // 0 all hold, 1 at least one
  int8_t m_bKeepTrue = 0;
  int8_t m_nTrigger = 0;     // 0-22
  int8_t m_bStoreOther = 0;
  int8_t m_nOtherSlot = 0;   // 0-3
  int8_t m_nKeyGap = 3;      // frames the key matcher may skip back per step
  int8_t m_bKeyHold = 0;
  cVector<cKeyStep> m_vKeyStep;
  cVector<cFlowCmd> m_vCmd;

  static constexpr size_t kMinBytes = 28;

  void RegisterFields(cFields& f, uint32_t nVersion) override;
  // Reads, upgrades the trigger numbers of old files, empties the name and
  // normalises the commands.
  bool Load(cReader& r) override;
  void Save(cWriter& w) override;  // normalises against the writer's environment, then writes

  void Normalize(const cLoadEnv* env);
  void ValidatePaletteRefs(const cLoadEnv* env);

  // Nothing in it at all: no group, ID or trigger, no conditions, key steps
  // or commands. Character checks remove such flows.
  bool IsEmpty() const;
};

// int32 count, then the flows; the vector is emptied first.
bool ReadFlowList(cReader& r, std::vector<cFlow>& v);
// Erases every test-only flow, keeping the order of the others.
void RemoveTestFlows(std::vector<cFlow>& v);
