/*
 * Moves the body box of a stage object and keeps the values derived from it in step. A step limits
 * the speed, adds it to the left or top edge and ends in the clamp of that axis, which then
 * refreshes the far edge, the hit rectangles and the cell numbers. Scaling rebuilds the sizes from
 * the unscaled ones and passes through the same x clamp. The screen rectangle is worked out on its
 * own from the camera position, and the screen and area tests read the edges that the last clamp
 * left.
 */
#include "play/stage_obj.h"

#include "core/dtoi.h"
#include "play/scroll_axis.h"
#include "records/stage_data.h"

namespace {

// Map cell of an edge coordinate.
int CellOf(double edge) { return DtoI(edge) >> 5; }

}  // namespace

void cStageObj::CopyFrom(const cStageObj& other) {
  if (this != &other) cStageObj::operator=(other);
}

// Position, far edges and cell numbers are left untouched here; a clamp on each axis has to follow
// once the position is set.
void cStageObj::InitCommon(int nSerial, int bStageChara, int nPlayer, int nTeam, int nGraphic,
                           const AnimSeqSource* const* lpAnim, int nSeq, int nOffsetX, int nOffsetY,
                           int nWidth, int nHeight, int nSpriteW, int nSpriteH, int nDir,
                           int nFlyMode, int nLevel) {
  m_nSerial = nSerial;
  m_bStageChara = bStageChara;
  m_nPlayer = nPlayer;
  m_nTeam = nTeam;
  m_nGraphic = nGraphic;
  m_nOffsetX = m_nBaseOffsetX = nOffsetX;
  m_nOffsetY = m_nBaseOffsetY = nOffsetY;
  m_nWidth = m_nBaseWidth = nWidth;
  m_nHeight = m_nBaseHeight = nHeight;
  m_nSpriteW = m_nBaseSpriteW = nSpriteW;
  m_nSpriteH = m_nBaseSpriteH = nSpriteH;
  m_nDir = nDir;
  m_nLevel = static_cast<int16_t>(nLevel);
  m_nLifeTime = kUnlimitedLife;
  m_dSpeedX = m_dSpeedY = 0;
  m_dAccelX = m_dAccelY = 0;
  m_bActive = 0;
  m_bOnScreen = 0;
  if (lpAnim) {
    m_Anim.Create(lpAnim);
    m_Anim.SetSeq(nSeq, 1);
  }
  SetBlockCollision(nFlyMode);
}

void cStageObj::SetBlockCollision(int nMode) {
  switch (nMode) {
    // The tile checks ask m_bFlying first, so the reaction stored for a walking body does not
    // change how it meets blocks.
    case 0: m_bFlying = 0; m_nBlockReact = 1; break;
    case 1: m_bFlying = 1; m_nBlockReact = 0; break;
    case 2: m_bFlying = 1; m_nBlockReact = 1; break;
    case 3: m_bFlying = 1; m_nBlockReact = 2; break;
    default: break;
  }
}

void cStageObj::SetScale(int nNew, int nOld) {
  if (nNew == nOld) return;
  // Sizes come from the base values, so repeated scaling adds up no rounding. They must be set
  // before ApplyScale, whose clamp works with the new width.
  m_nWidth = nNew * m_nBaseWidth;
  m_nHeight = nNew * m_nBaseHeight;
  m_nOffsetX = nNew * m_nBaseOffsetX;
  m_nOffsetY = nNew * m_nBaseOffsetY;
  m_nSpriteW = nNew * m_nBaseSpriteW;
  m_nSpriteH = nNew * m_nBaseSpriteH;
  ApplyScale(nNew, nOld);
  ScaleHitRects(nNew);
}

void cStageObj::ApplyScale(int nNew, int nOld) {
  KeepCenterX(nNew, nOld);
  OnScaleChanged(nNew, nOld);
}

void cStageObj::KeepCenterX(int nNew, int nOld) {
  // Going from scale 1 to 2 with a base width of 32 widens the body by 32 and moves its left edge
  // 16 to the left, so 16 pixels are added on each side.
  m_dX -= (nNew - nOld) * (m_nBaseWidth / 2);
  KeepInStageX(2);
}

int cStageObj::KeepInStageX(int nMode) {
  const cScrollAxis& ax = PlayScrollX();
  const int w = m_nWidth;
  // Upper limits are exclusive: with m_nMax 640 and width 32, a right edge of 640 puts m_dX at 608
  // and the right edge at 639.
  const double right = m_dX + w - 1;
  int code = 0;
  // Mode 0 holds the body in the camera window, 1 in the stage and 2 in the world. Limits wider
  // than the one held are not reported, and modes 0 and 1 return 0 after a clamp.
  switch (nMode) {
    case 0:
      if (m_dX < ax.m_nMin) m_dX = ax.m_nMin;
      else if (right >= ax.m_nMax) m_dX = ax.m_nMax - w;
      break;
    case 1:
      if (m_dX < ax.m_nOrigin) m_dX = ax.m_nOrigin;
      else if (right >= ax.m_nEnd) m_dX = ax.m_nEnd - w;
      else if (m_dX < ax.m_nMin || right >= ax.m_nMax) code = 1;
      break;
    case 2:
      if (m_dX < 0) m_dX = 0, code = 3;
      else if (right >= ax.m_nFar) m_dX = ax.m_nFar - w, code = 3;
      else if (m_dX < ax.m_nOrigin || right >= ax.m_nEnd) code = 2;
      else if (m_dX < ax.m_nMin || right >= ax.m_nMax) code = 1;
      break;
    default:
      break;
  }
  // Must be worked out again, since `right` dates from before the clamp. An unlisted mode clamps
  // nothing but still refreshes these values.
  m_dRight = m_dX + w - 1;
  UpdateRectsX();
  m_nCellLeft = CellOf(m_dX);
  m_nCellRight = CellOf(m_dRight);
  return code;
}

int cStageObj::KeepInStageY(int nMode) {
  const cScrollAxis& ay = PlayScrollY();
  const int h = m_nHeight;
  const double bottom = m_dY + h - 1;
  // A body as tall as the border or taller is never pushed back at the
  // world's edges: there is no room to hold it there.
  const bool fits = h < ay.m_nBorder * 32;
  int code = 0;
  switch (nMode) {
    case 0:
      if (m_dY < ay.m_nMin) m_dY = ay.m_nMin;
      else if (bottom >= ay.m_nMax) m_dY = ay.m_nMax - h;
      break;
    case 1:
      if (m_dY < ay.m_nOrigin) m_dY = ay.m_nOrigin;
      else if (bottom >= ay.m_nEnd) m_dY = ay.m_nEnd - h;
      else if (m_dY < ay.m_nMin) code = 1;
      else if (bottom >= ay.m_nMax) code = 4;
      break;
    case 2:
      if (m_dY < 0) {
        // A body that does not fit stays beyond the edge with code 0, because the weaker tests sit
        // in else branches. A border of 10 cells holds heights up to 319.
        if (fits) m_dY = 0, code = 3;
      } else if (bottom >= ay.m_nFar) {
        if (fits) m_dY = ay.m_nFar - h, code = 6;
      } else if (m_dY < ay.m_nOrigin) {
        code = 2;
      } else if (bottom >= ay.m_nEnd) {
        code = 5;
      } else if (m_dY < ay.m_nMin) {
        code = 1;
      } else if (bottom >= ay.m_nMax) {
        code = 4;
      }
      break;
    default:
      break;
  }
  m_dBottom = m_dY + h - 1;
  UpdateRectsY();
  m_nCellTop = CellOf(m_dY);
  m_nCellBottom = CellOf(m_dBottom);
  return code;
}

void cStageObj::UpdateScreenRect() {
  const cScrollAxis& ax = PlayScrollX();
  const cScrollAxis& ay = PlayScrollY();
  // The screen edge of one axis: a walking object and a flying one that does
  // not follow an auto-scrolling camera round the camera first; a follower
  // rounds its distance to the camera, so it does not shiver against it.
  auto edge = [this](double pos, int offset, const cScrollAxis& a) {
    if (!m_bFlying) return DtoI((pos - offset) - DtoI(a.m_dPos));
    if (a.IsAutoScrolling()) {
      if (m_bScrollSync) return DtoI(pos - a.m_dPos) - offset;
      return DtoI((pos - offset) - DtoI(a.m_dPos));
    }
    return DtoI(pos) - DtoI(a.m_dPos) - offset;
  };
  m_rcScreen[0] = edge(m_dX, m_nOffsetX, ax);
  // Right and bottom are inclusive: a left of 100 and a width of 32 give 131.
  m_rcScreen[2] = m_rcScreen[0] + m_nSpriteW - 1;
  m_rcScreen[1] = edge(m_dY, m_nOffsetY, ay);
  m_rcScreen[3] = m_rcScreen[1] + m_nSpriteH - 1;
}

int cStageObj::IsOnScreen() const { return IsOnScreenAxes(0, 0); }

int cStageObj::IsOnScreenAxes(int bIgnoreX, int bIgnoreY) const {
  const double sx = PlayScrollX().m_dPos;
  const double sy = PlayScrollY().m_dPos;
  // Tests the body, not the sprite. With the camera at 100, a right edge of 100 still counts as
  // visible and a left edge of 740 does not.
  if (!bIgnoreX && !(m_dRight >= sx && sx + 640 > m_dX)) return 0;
  if (!bIgnoreY && !(m_dBottom >= sy && sy + 480 > m_dY)) return 0;
  return 1;
}

int cStageObj::IsInside(int bOuter) const {
  const cScrollAxis& ax = PlayScrollX();
  const cScrollAxis& ay = PlayScrollY();
  if (bOuter) return m_dX >= 0 && m_dRight < ax.m_nFar && m_dY >= 0 && m_dBottom < ay.m_nFar;
  return ax.m_nOrigin <= m_dX && m_dRight < ax.m_nEnd && ay.m_nOrigin <= m_dY && m_dBottom < ay.m_nEnd;
}

int cStageObj::StepX(int nMode) {
  const double limit = StageData.m_dSpeedLimitStep;
  // The limited value is stored back, so speed above the limit is lost for later steps too.
  if (m_dSpeedX > limit) m_dSpeedX = limit;
  else if (m_dSpeedX < -limit) m_dSpeedX = -limit;
  m_dX += m_dSpeedX;
  return KeepInStageX(nMode);
}

int cStageObj::StepY(int nMode) {
  const double limit = StageData.m_dSpeedLimitStep;
  if (m_dSpeedY > limit) m_dSpeedY = limit;
  else if (m_dSpeedY < -limit) m_dSpeedY = -limit;
  m_dY += m_dSpeedY;
  return KeepInStageY(nMode);
}

void cStageObj::AddGravity() {
  // Adds without a limit; StepY cuts the sum to the speed limit before it moves the body.
  if (!m_bFlying) m_dSpeedY += StageData.m_dGravityStep;
}

void cStageObj::ApplyFriction(double& dSpeed, int bFlag) const {
  if (!bFlag) return;
  if (dSpeed > 0) {
    dSpeed -= m_dFriction;
    // A speed of 0.25 with friction 0.5 ends at 0 instead of turning into -0.25.
    if (dSpeed < 0) dSpeed = 0;
  } else if (dSpeed < 0) {
    dSpeed += m_dFriction;
    if (dSpeed > 0) dSpeed = 0;
  }
}

int cStageObj::IsOutsideArea(const cStageIntSet& area) const {
  if (m_bOnScreen) return 0;
  const cScrollAxis& ax = PlayScrollX();
  const cScrollAxis& ay = PlayScrollY();
  const double sx = ax.m_dPos;
  const double sy = ay.m_dPos;
  // Each side counts only when its flag is set. With the camera at 640 and m_nLeft 2 the line lies
  // at 576, and a body whose right edge is at 576 or less is out.
  if (area.m_bLeft && DtoI(sx - area.m_nLeft * 32) >= m_dRight) return 1;
  if (area.m_bRight && DtoI(sx + area.m_nRight * 32 + 640) <= m_dX) return 1;
  if (area.m_bBottom && DtoI(area.m_nBottom * 32 + sy + 480) <= m_dY) return 1;
  if (area.m_bTop && DtoI(sy - area.m_nTop * 32) >= m_dBottom) return 1;
  // The world's edges count whatever sides are set. The comparison includes the edge itself, so a
  // body that clamp mode 2 holds there, at 0 or with its right edge at m_nFar - 1, is out as well.
  if (m_dX <= 0 || m_dRight >= ax.m_nFar - 1) return 1;
  if (m_dY <= 0 || m_dBottom >= ay.m_nFar - 1) return 1;
  return 0;
}
