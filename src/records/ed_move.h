#pragma once
// The movement part of a flow command: how a movement command (or a warp)
// picks its destination, speed and timing. Bytes without a name here are kept
// exactly as stored; the movement executors give them their roles.
#include <cstdint>

#include "records/part_ptr.h"
#include "records/record.h"

class cEdMove : public cRecord {
 public:
  int8_t m_nDestMode = 0;    // straight move: 0 by direction, 1 by target; warp: 0-5
  int8_t m_nDirMode = 0;     // 0 front ... 12 input direction
  int16_t m_nAngle = 0;
  int16_t m_nAngleStep = 0;  // per clone value
  int8_t m_bAngleMirror = 1; // 360 - angle when the character faces the other way
  int8_t m_nByte1 = 1;       // unnamed, kept as stored
  int8_t m_nByte2 = 1;       // unnamed, kept as stored
  int16_t m_nTargetXBl = 0;
  int16_t m_nTargetYBl = 0;
  int16_t m_nTargetXDot = 0;
  int16_t m_nTargetYDot = 0;
  int8_t m_nCoordMode = 0;
  int8_t m_nByte3 = 1;       // unnamed, kept as stored
  int8_t m_bLockX = 0;
  int8_t m_bLockY = 0;
  int8_t m_bMirrorX = 1;
  int8_t m_bMirrorY = 0;
  int8_t m_nByte4 = 1;       // unnamed; read by the straight move by direction
  int8_t m_nByte5 = 0;       // unnamed, kept as stored
  int8_t m_bKeepFacing = 0;
  int8_t m_nTimingMode = 0;  // 0 time+speed, 1 time+distance, 2 speed+distance
  int16_t m_nSpeed = 10;     // tenths of a pixel per frame
  int16_t m_nSpeedStep = 0;
  int16_t m_nDistance = 0;
  int16_t m_nDistanceStep = 0;
  int8_t m_nDistUnit = 0;    // 0 half blocks, 1 pixels
  int16_t m_nHomingLag = 0;
  int16_t m_nHomingLagStep = 0;
  int8_t m_bInertia = 0;
  int16_t m_nMaxSpeed = 0;
  double m_dInertiaFactor = 1.0;
  int8_t m_bOwnAnime = 0;
  int8_t m_nTargetSlot = 0;  // 0-3

  static constexpr size_t kMinBytes = 8;

  void RegisterFields(cFields& f, uint32_t nVersion) override;
  bool Load(cReader& r) override;  // base part, then the defaults old files lack
};

// A new part with its defaults, owned by `part` (whatever it owned is released).
int NewEdMove(cPartPtr<cEdMove>& part);
// A deep copy of `src` into `dst`; an empty source empties the destination.
void AssignEdMove(cPartPtr<cEdMove>& dst, const cPartPtr<cEdMove>& src);
