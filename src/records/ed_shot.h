#pragma once
// The shot part of a flow command: what "ショット", "ソード" and the three
// summon commands fire, swing or place. A shot object in play keeps its own
// copy. Bytes without a name here are kept exactly as stored; the shot and
// movement code gives them their roles.
#include <cstdint>

#include "records/part_ptr.h"
#include "records/record.h"

struct cLoadEnv;

class cEdShot : public cRecord {
 public:
  int8_t m_nLaunches = 0;      // number of launches; summons: number placed
  int8_t m_nFormation = 0;     // 0-5
  int16_t m_nFormParam[3] = {0, 0, 0};
  int8_t m_nByte671 = 0;       // unnamed, stored from 671
  int8_t m_nDirMode = 0;
  int8_t m_nByteDir = 0;       // unnamed
  int8_t m_nAimSlot = 0;
  int16_t m_nAngle = 0;
  int16_t m_nAngleStep = 0;
  int8_t m_bAngleMirror = 1;
  int16_t m_nSpread = 0;
  int8_t m_nByteSpread = 0;    // unnamed
  int8_t m_nClones = 0;        // each launch fires this + 1 shots
  int16_t m_nOffsetX = 0;
  int16_t m_nOffsetXStep = 0;
  int16_t m_nOffsetY = 0;
  int16_t m_nOffsetYStep = 0;
  int8_t m_bFlipX = 1;
  int8_t m_bFlipY = 0;
  int16_t m_nGraphic = 0;      // 0-119
  int8_t m_nZ = 0;
  int8_t m_bHidden = 0;
  int8_t m_nByteHidden = 1;    // unnamed
  int8_t m_nForce = 0;
  int8_t m_nByteForce = 0;     // unnamed
  int8_t m_nScale = 1;         // at least 1
  int8_t m_nByteScale = 0;     // unnamed
  int8_t m_nMoveType = 0;      // 0-9; a sword: the SwordType.dat number
  int16_t m_nMoveParam[3] = {0, 0, 0};
  int8_t m_nTargetSlot = 0;
  int8_t m_bHoming = 0;
  int16_t m_nSpeed = 0;
  int16_t m_nSpeedStep = 0;
  int8_t m_bAccel = 0;
  int16_t m_nAccel = 0;
  int16_t m_nAccelStep = 0;
  int8_t m_bRange = 0;
  int16_t m_nRange = 0;        // half blocks; summons: lifetime
  int16_t m_nRangeStep = 0;
  int8_t m_nByteRange = 0;     // unnamed
  int8_t m_bLifetime = 0;
  int16_t m_nLifetime = 0;
  int16_t m_nLifetimeStep = 0;
  int8_t m_nByteLife[2] = {0, 0};  // unnamed, one block each
  int8_t m_nByte636 = 0;       // unnamed, stored from 636
  int8_t m_nByteVanish = 0;    // unnamed
  int8_t m_nVanish = 0;
  int32_t m_nPower = 0;
  int16_t m_nWordPower = 0;    // unnamed
  int8_t m_nImpact = 0;
  int16_t m_nEffect = 0;       // Effect.dat number
  int8_t m_nItemKind = 0;      // 0 none, 1 common, 2 stage palette
  int16_t m_nItemIndex = 0;
  int8_t m_nByteItem = 0;      // unnamed
  int8_t m_nSummonPal = 0;     // 0 common, 1 stage palette
  int16_t m_nSummonIndex = 0;
  int8_t m_nTail[7] = {0, 0, 0, 0, 0, 0, 0};  // unnamed; file order 1, 2, pal, index, 0, 3, 4, 5, 6

  static constexpr size_t kMinBytes = 8;

  void RegisterFields(cFields& f, uint32_t nVersion) override;
  bool Load(cReader& r) override;  // base part, upgrades, then Validate
  void Save(cWriter& w) override;  // Validate, then the base part

  // Scale at least 1; an Effect.dat number out of range becomes 0 (when the
  // environment knows the database).
  void Validate(const cLoadEnv* env);

  // Offset of shot `n` of a volley; negated for facing 1 when flipped.
  double GetOffsetX(int n, int nDir) const;
  double GetOffsetY(int n, int nDir) const;
};

int NewEdShot(cPartPtr<cEdShot>& part);
void AssignEdShot(cPartPtr<cEdShot>& dst, const cPartPtr<cEdShot>& src);
