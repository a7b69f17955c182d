#pragma once
// One kind of item: picture and drawing, how it can be taken, the sound and
// message taking it gives, the item commands it runs on the taker and its
// appearance conditions. A palette entry, a placed item, and the record every
// item object in play and every carried drop item holds.
#include <cstdint>
#include <string>

#include "records/cond.h"
#include "core/containers.h"
#include "records/flow_cmd.h"
#include "records/record.h"

struct cLoadEnv;

class cItemDef : public cRecord {
 public:
  static constexpr int kGroups = 13;  // inherit flags / property groups

  int16_t m_nX = 0;  // map cell of a placed item
  int16_t m_nY = 0;
  int8_t m_nInheritKind = 0;
  int16_t m_nInheritIndex = 0;
  cVector<uint8_t> m_vInherit = cVector<uint8_t>(kGroups, 0);
  std::string m_strName;
  cVector<cCond> m_vCond;
  uint8_t m_nCondJoin = 0;
  uint8_t m_bCondLatch = 0;
  int16_t m_nOffsetX = 0;
  int16_t m_nOffsetY = 0;
  int16_t m_nGraphicNo = 0;
  uint8_t m_nGraphicKind = 2;
  int16_t m_nGraphicCell = 0;
  uint8_t m_nZ = 6;
  uint8_t m_bTransparent = 0;
  uint8_t m_nBadgeShow = 0;
  int16_t m_nBadgeNo = 0;
  uint8_t m_nTakeKind = 0;    // 0 once, 1 any number of times, 2 cannot be taken
  uint8_t m_bGetMessage = 1;  // stored before m_nTakeKind
  uint8_t m_nScale = 1;       // 1-10; checked as a signed byte
  int16_t m_nSound = 0;       // Sound.dat number
  cVector<cFlowCmd> m_vCmd;   // item commands run on the taker

  static constexpr size_t kMinBytes = 52;

  void RegisterFields(cFields& f, uint32_t nVersion) override;
  // Load with the reader's environment. LoadIn takes the palettes and
  // database from `env` instead (a palette or stage being read names itself
  // there); nested flows still use the reader's.
  // Reads, upgrades, inherits, validates.
  bool Load(cReader& r) override { return LoadIn(r, r.Env()); }
  bool LoadIn(cReader& r, const cLoadEnv* env);
  void Save(cWriter& w) override;  // validates against the writer's environment, then writes

  // Registered fields and name cleared, then the defaults; map cell,
  // conditions and commands stay.
  void Reset();
  void ApplyInherit(const cLoadEnv* env);
  void Validate(const cLoadEnv* env);
  void ValidateCmdRefs(const cLoadEnv* env);
};
