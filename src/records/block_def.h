#pragma once
// One kind of map block: picture, drawing, collision, the effect on a
// character standing on it, the item it holds and its appearance conditions.
// A palette entry (common or stage) and a block placed on a map alike.
#include <cstdint>
#include <string>

#include "records/cond.h"
#include "core/containers.h"
#include "records/record.h"

struct cLoadEnv;

class cBlockDef : public cRecord {
 public:
  static constexpr int kGroups = 11;  // inherit flags / property groups

  int16_t m_nX = 0;  // map cell of a placed block
  int16_t m_nY = 0;
  int8_t m_nInheritKind = 0;
  int16_t m_nInheritIndex = 0;
  cVector<uint8_t> m_vInherit = cVector<uint8_t>(kGroups, 0);
  std::string m_strName;
  cVector<cCond> m_vCond;
  uint8_t m_nCondJoin = 0;   // 0 all hold, 1 one is enough
  uint8_t m_bCondLatch = 0;
  int16_t m_nGraphicNo = 0;  // 0: the cell holds no block
  uint8_t m_nGraphicKind = 0;
  int16_t m_nGraphicCell = 0;
  uint8_t m_nLayer = 0;
  uint8_t m_bTransparent = 0;
  uint8_t m_nBadgeShow = 0;
  int16_t m_nBadgeNo = 0;
  uint8_t m_nHitKind = 1;    // 0 passable, 1 solid, 2 solid and deadly to the hero
  int8_t m_nPassTeam = -1;   // this team passes through; -1 nobody
  uint8_t m_nSpecial = 0;
  int32_t m_nSpecialValue = 0;
  int8_t m_nItemKind = 0;    // the item it holds (palette reference)
  int16_t m_nItemIndex = 0;
  uint8_t m_bSummonProof = 0;

  static constexpr size_t kMinBytes = 50;

  void RegisterFields(cFields& f, uint32_t nVersion) override;
  // Load with the reader's environment. LoadIn takes the palettes and
  // database from `env` instead (a palette or stage being read names itself
  // there); nested flows still use the reader's.
  // Reads, upgrades, inherits, validates.
  bool Load(cReader& r) override { return LoadIn(r, r.Env()); }
  bool LoadIn(cReader& r, const cLoadEnv* env);
  void Save(cWriter& w) override;  // validates against the writer's environment, then writes

  // Registered fields and name cleared, then the defaults; the map cell and
  // the conditions stay.
  void Reset();
  void ApplyInherit(const cLoadEnv* env);
  void Validate(const cLoadEnv* env);
  void ValidateItemRef(const cLoadEnv* env);
};
