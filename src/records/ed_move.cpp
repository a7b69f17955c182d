/*
 * Describes the stored layout of a movement part and upgrades parts from older files.
 * RegisterFields sets which fields a version holds, and Load then settles those that were absent.
 */
#include "records/ed_move.h"

// The order of these calls is the file layout; a new field needs a version test, or older files
// would be read out of step.
void cEdMove::RegisterFields(cFields& f, uint32_t v) {
  f.Field(m_nDestMode);
  f.Field(m_nDirMode);
  f.Field(m_nAngle);
  f.Field(m_nAngleStep);
  if (v >= 158) f.Field(m_bAngleMirror);
  f.Field(m_nByte1);
  f.Field(m_nByte2);
  f.Field(m_nTargetXBl);
  f.Field(m_nTargetYBl);
  f.Field(m_nTargetXDot);
  f.Field(m_nTargetYDot);
  f.Field(m_nCoordMode);
  f.Field(m_nByte3);
  f.Field(m_bLockX);
  f.Field(m_bLockY);
  f.Field(m_bMirrorX);
  f.Field(m_bMirrorY);
  f.Field(m_nByte4);
  f.Field(m_nByte5);
  if (v >= 162) f.Field(m_bKeepFacing);
  f.Field(m_nTimingMode);
  f.Field(m_nSpeed);
  f.Field(m_nSpeedStep);
  f.Field(m_nDistance);
  f.Field(m_nDistanceStep);
  if (v >= 159) f.Field(m_nDistUnit);
  f.Field(m_nHomingLag);
  f.Field(m_nHomingLagStep);
  f.Field(m_bInertia);
  f.Field(m_nMaxSpeed);
  f.Field(m_dInertiaFactor);
  if (v >= 162) f.Field(m_bOwnAnime);
  if (v >= 767) f.Field(m_nTargetSlot);
}

bool cEdMove::Load(cReader& r) {
  if (!LoadBase(r)) return false;
  // Not the class default of 1: parts older than 158 do not mirror their angle.
  if (r.Older(158)) m_bAngleMirror = 0;
  if (r.Older(159)) m_nDistUnit = 0;
  if (r.Older(162)) {
    m_bKeepFacing = 0;
    m_bOwnAnime = 0;
  }
  return true;
}

int NewEdMove(cPartPtr<cEdMove>& part) {
  part.Create();
  return 1;
}

void AssignEdMove(cPartPtr<cEdMove>& dst, const cPartPtr<cEdMove>& src) { dst = src; }
