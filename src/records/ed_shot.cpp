/*
 * Describes the stored layout of a shot part, upgrades older data and keeps scale and effect
 * number in range. Loading reads the base fields, derives what the file's version lacked, then
 * validates; saving validates first, so the record itself may change. The offset helpers place the
 * single shots of a volley.
 */
#include "records/ed_shot.h"

#include "records/load_env.h"

void cEdShot::RegisterFields(cFields& f, uint32_t v) {
  f.Field(m_nLaunches);
  f.Field(m_nFormation);
  f.Field(m_nFormParam, 3);
  if (v >= 671) f.Field(m_nByte671);
  f.Field(m_nDirMode);
  f.Field(m_nByteDir);
  if (v >= 767) f.Field(m_nAimSlot);
  f.Field(m_nAngle);
  f.Field(m_nAngleStep);
  if (v >= 158) f.Field(m_bAngleMirror);
  f.Field(m_nSpread);
  f.Field(m_nByteSpread);
  f.Field(m_nClones);
  f.Field(m_nOffsetX);
  f.Field(m_nOffsetXStep);
  f.Field(m_nOffsetY);
  f.Field(m_nOffsetYStep);
  f.Field(m_bFlipX);
  f.Field(m_bFlipY);
  f.Field(m_nGraphic);
  f.Field(m_nZ);
  f.Field(m_bHidden);
  f.Field(m_nByteHidden);
  f.Field(m_nForce);
  f.Field(m_nByteForce);
  f.Field(m_nScale);
  f.Field(m_nByteScale);
  f.Field(m_nMoveType);
  f.Field(m_nMoveParam, 3);
  if (v >= 767) f.Field(m_nTargetSlot);
  if (v >= 211) f.Field(m_bHoming);
  f.Field(m_nSpeed);
  f.Field(m_nSpeedStep);
  if (v >= 213) {
    f.Field(m_bAccel);
    f.Field(m_nAccel);
    f.Field(m_nAccelStep);
  }
  f.Field(m_nRange);  // the range comes before its switch in the file
  f.Field(m_bRange);
  f.Field(m_nRangeStep);
  f.Field(m_nByteRange);
  f.Field(m_bLifetime);
  f.Field(m_nLifetime);
  f.Field(m_nLifetimeStep);
  f.Field(m_nByteLife[0]);
  f.Field(m_nByteLife[1]);
  if (v >= 636) f.Field(m_nByte636);
  f.Field(m_nByteVanish);
  f.Field(m_nVanish);
  f.Field(m_nPower);
  f.Field(m_nWordPower);
  f.Field(m_nImpact);
  f.Field(m_nEffect);
  f.Field(m_nItemKind);
  f.Field(m_nItemIndex);
  f.Field(m_nByteItem);
  // The m_nTail elements are not stored in index order, and the summon fields lie between them;
  // sorting these calls would break the layout.
  f.Field(m_nTail[1]);
  if (v >= 197) f.Field(m_nTail[2]);
  f.Field(m_nSummonPal);
  f.Field(m_nSummonIndex);
  f.Field(m_nTail[0]);
  f.Field(m_nTail[3]);
  f.Field(m_nTail[4]);
  if (v >= 762) {
    f.Field(m_nTail[5]);
    f.Field(m_nTail[6]);
  }
}

bool cEdShot::Load(cReader& r) {
  if (!LoadBase(r)) return false;
  if (r.Older(816)) {
    if (r.Older(158)) m_bAngleMirror = 0;
    // Element 2 was split off from element 1, so older files give both the same value.
    if (r.Older(197)) m_nTail[2] = m_nTail[1];
    // The flag is stored from 211 but trusted only from 212: a version 211 value is replaced. Move
    // type 5 gives 1, move type 3 gives 0.
    if (r.Older(212)) m_bHoming = (m_nMoveType >= 4 && m_nMoveType <= 7) ? 1 : 0;
    if (r.Older(213)) {
      m_bAccel = 0;
      m_nAccel = 0;
      m_nAccelStep = 0;
    }
    if (r.Older(636)) m_nByte636 = m_nByteLife[1];
    if (r.Older(671)) m_nByte671 = 0;
  }
  // Runs after the upgrades, for files of every version.
  Validate(r.Env());
  return true;
}

void cEdShot::Save(cWriter& w) {
  Validate(w.Env());
  SaveBase(w);
}

void cEdShot::Validate(const cLoadEnv* env) {
  if (m_nScale <= 0) m_nScale = 1;
  const cLoadEnv& e = EnvOf(env);
  // The unsigned comparison catches negatives too: -1 becomes 4294967295, which is beyond any
  // count, so it falls back to 0.
  if (e.bHasDatabase && static_cast<uint32_t>(static_cast<int32_t>(m_nEffect)) >= static_cast<uint32_t>(e.nEffect)) m_nEffect = 0;
}

// With offset 10 and step 4, shot 2 lies at 18, or at -18 for facing 1 with the flip set.
double cEdShot::GetOffsetX(int n, int nDir) const {
  int v = m_nOffsetXStep * n + m_nOffsetX;
  if (nDir == 1 && m_bFlipX) v = -v;
  return v;
}

double cEdShot::GetOffsetY(int n, int nDir) const {
  int v = m_nOffsetYStep * n + m_nOffsetY;
  if (nDir == 1 && m_bFlipY) v = -v;
  return v;
}

int NewEdShot(cPartPtr<cEdShot>& part) {
  part.Create();
  return 1;
}

void AssignEdShot(cPartPtr<cEdShot>& dst, const cPartPtr<cEdShot>& src) { dst = src; }
