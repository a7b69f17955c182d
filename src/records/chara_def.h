#pragma once
// One character: picture and animation set, team and control, statuses,
// effects, placement and copies, activation, appearance conditions and its
// flows. A palette entry, a placed character (the hero too), the definition
// every character in play holds, and the character part of a save.
#include <cstdint>
#include <string>

#include "records/cond.h"
#include "core/containers.h"
#include "records/flow.h"
#include "records/record.h"

struct cLoadEnv;

class cCharaDef : public cRecord {
 public:
  static constexpr int kGroups = 37;  // inherit flags / property groups

  int16_t m_nX = 0;  // map cell of a placed character
  int16_t m_nY = 0;
  int32_t m_nDropItem = 0;  // index in the stage's placed items; -1 none
  int8_t m_nInheritKind = 0;
  int16_t m_nInheritIndex = 0;
  cVector<uint8_t> m_vInherit = cVector<uint8_t>(kGroups, 0);
  std::string m_strName;
  cVector<cCond> m_vCond;
  uint8_t m_nCondJoin = 0;
  uint8_t m_bCondLatch = 0;
  int8_t m_nDir = 0;         // 0 left, 1 right
  int8_t m_nCloneCount = 0;  // extra copies placed with it
  int16_t m_nOffsetX = 0;
  int16_t m_nOffsetStepX = 0;
  int16_t m_nOffsetY = 0;
  int16_t m_nOffsetStepY = 0;
  uint8_t m_bOffsetFlipX = 0;
  uint8_t m_bOffsetFlipY = 0;
  int16_t m_nGraphicNo = 0;
  uint8_t m_nGraphicKind = 1;
  int16_t m_nGraphicCell = 0;
  int16_t m_nAnimeSet = 0;
  uint8_t m_nZ = 3;
  uint8_t m_bTransparent = 0;
  int16_t m_nStartFx = 0;
  int8_t m_nStartFxMode = 0;
  uint8_t m_bStartFxLoop = 1;
  int16_t m_nDeathFx = 0;
  int8_t m_nDeathFxMode = 0;
  uint8_t m_nBadgeShow = 0;
  int16_t m_nBadgeNo = 0;
  uint8_t m_nControl = 1;    // 0 player, 1 computer
  int8_t m_nPlayerNo = 0;
  uint8_t m_nTeam = 1;
  uint8_t m_nCharaId = 0;
  uint8_t m_nFlight = 0;
  uint8_t m_bFixDir = 1;
  uint8_t m_nInvincible = 0;
  int8_t m_nInvincibleColor = 0;
  uint8_t m_bBlockChara = 0;
  uint8_t m_nScale = 1;      // 1-10; checked as a signed byte
  uint8_t m_bScrollSync = 0;
  uint8_t m_nViewKind = 0;
  uint8_t m_nViewRange = 0;
  int32_t m_nMaxHP = 10;
  int32_t m_nMaxSP = 0;
  int16_t m_nStopEase = 10;
  uint8_t m_nBodyRect = 0;
  int32_t m_nBodyPower = 0;
  int8_t m_nBodyImpact = 0;
  int16_t m_nHitFx = 0;
  int32_t m_nDefence = 0;
  uint8_t m_nImpactResist = 0;
  int32_t m_nScore = 0;
  uint8_t m_bSpareFlag = 1;
  uint8_t m_bActGroup = 0;
  int16_t m_nActGroup = 0;
  uint8_t m_nActArea = 0;
  uint8_t m_nActMode = 0;
  cVector<cFlow> m_vFlow;

  static constexpr size_t kMinBytes = 105;

  void RegisterFields(cFields& f, uint32_t nVersion) override;
  // Load with the reader's environment. LoadIn takes the palettes and
  // database from `env` instead (a palette or stage being read names itself
  // there); nested flows still use the reader's.
  // Reads, drops test-only flows, upgrades, inherits, validates.
  bool Load(cReader& r) override { return LoadIn(r, r.Env()); }
  bool LoadIn(cReader& r, const cLoadEnv* env);
  void Save(cWriter& w) override;  // validates against the writer's environment, then writes

  // The drop item, registered fields and name cleared, then the defaults;
  // map cell, conditions and flows stay.
  void Reset();
  void ApplyInherit(const cLoadEnv* env);
  void Validate(const cLoadEnv* env);
  void ValidateFlowRefs(const cLoadEnv* env);

  // Placement offset of copy n; negated for facing 1 when flipped.
  double GetOffsetX(int n, int nDir) const;
  double GetOffsetY(int n, int nDir) const;
};
