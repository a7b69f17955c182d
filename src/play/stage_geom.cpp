#include "play/stage_geom.h"

#include <cmath>

#include "core/trig.h"
#include "play/scroll_axis.h"
#include "play/stage_obj.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "records/system_switches.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The wave's phase before the step; the phase moves on and wraps once.
double AdvancePhase(double& dPhase, double dStep, double n) {
  const double p = dPhase;
  dPhase += dStep;
  if (dPhase >= n * 360) dPhase -= n * 360;
  return p;
}

int FacingOf(double vx) { return vx < 0 ? 1 : (vx > 0 ? 2 : 0); }

// The speed of a knock-back component: the square-root law that makes a
// stronger impact throw further but not proportionally so.
double KnockComponent(double d, double n) {
  if (d > 0) return (std::sqrt(1 + 128 * n * d) - 1) / (2 * n);
  if (d < 0) return -(std::sqrt(1 - 128 * n * d) - 1) / (2 * n);
  return 0;
}

// The interception solve of ComputeChaseSpeed; false when it stops early.
bool Intercept(double& vx, double& vy, double dx, double dy, double ox, double oy, double sx,
               double sy) {
  const double P = dx * dx;
  const double D = dy * dy;
  const double v = std::sqrt(vx * vx + vy * vy);
  const double R = P * (sy * sy) + D * (sx * sx) - 2 * dx * dy * sx * sy;
  if (std::fabs(dy) >= std::fabs(dx)) {
    if (D == 0) return false;
    const double W = P / D + 1;
    const double Y = (2 * sy * P - 2 * dx * dy * sx) / D;
    const double disc = Y * Y - 4 * W * (R / D - v * v);
    if (disc < 0) return false;  // too slow to catch it: keep the direct chase
    vy = (Y + std::sqrt(disc)) / (2 * W);
    if (dy < 0) vy = -vy;
    if (sy - vy == 0) return false;
    const double t = oy / (sy - vy);
    if (t == 0) return false;
    vx = (dx + t * sx) / t;
    return true;
  }
  const double W = D / P + 1;
  const double X = (2 * sx * D - 2 * dx * dy * sy) / P;
  const double disc = X * X - 4 * W * (R / P - v * v);
  if (disc < 0) return false;
  vx = (X + std::sqrt(disc)) / (2 * W);
  if (dx < 0) vx = -vx;
  if (sx - vx == 0) return false;
  const double t = ox / (sx - vx);
  if (t == 0) return false;
  vy = (dy + t * sy) / t;
  return true;
}

}  // namespace

double WaveStep(double a, double b, double& dPhase, double dStep, double c) {
  const double n = StageData.m_dSubSteps;
  const double p = AdvancePhase(dPhase, dStep, n);
  const double k = b * kPi / 180;
  return k * a * Cos(k * (p / n + c)) / n;
}

double WaveStepSin(double a, double b, double& dPhase, double dStep, double c) {
  const double n = StageData.m_dSubSteps;
  const double p = AdvancePhase(dPhase, dStep, n);
  const double k = b * kPi / 180;
  return -(k * Sin(k * (p / n + c)) * (k / n) * a) / n;
}

void ComputeKnockback(double& vx, double& vy, int nImpact, double dx, double dy) {
  if (nImpact == 0) return;
  const double s = std::fabs(dx) + std::fabs(dy);
  if (s == 0) {
    vx = vy = 0;
    return;
  }
  const double n = StageData.m_dSubSteps;
  vx = KnockComponent(dx * nImpact / s, n);
  vy = KnockComponent(dy * nImpact / s, n);
}

double PerSecondToFrame(double x) { return x / StageData.m_dSubSteps / 60; }

void RangeSpan(int& nLow, int& nHigh, int nPos, int nSize, int nBefore, int nAfter, int bFlag) {
  const int half = nSize / 2;
  const int centre = nPos + half;
  nLow = nHigh = centre;
  if (bFlag && nBefore == 0 && nAfter == 0) {
    nLow = centre - half;
    nHigh = centre + half;
    return;
  }
  if (nBefore != 0) nLow = centre - half - nBefore;
  if (nAfter != 0) nHigh = centre + half + nAfter;
}

int RangeShapeTest(int nPos, int nSize, int nOtherLow, int nOtherHigh, int nMargin, int nBefore,
                   int nAfter, int bFlag, int bVertical, const cStageObj* lpOther) {
  int low = 0, high = 0;
  RangeSpan(low, high, nPos, nSize, nBefore, nAfter, bFlag);
  int bottomMargin = nMargin;
  // A body that reaches the bottom of its sprite stands on it: the range
  // counts down to the sprite's bottom, not to the body offset above it.
  if (bVertical && !SystemData.m_bOldRange && lpOther &&
      lpOther->m_nHeight + nMargin + 1 >= lpOther->m_nSpriteH)
    bottomMargin = 0;
  return low <= nOtherHigh - bottomMargin && nOtherLow + nMargin <= high;
}

int ComputeChaseSpeed(double& vx, double& vy, int& nDir, double fromX, double fromY, double toX,
                      double toY, double speed, int bScrollSync, int bFlag2, int bArrival,
                      const cStageObj* lpRef) {
  const cScrollAxis& ax = PlayScrollX();
  const cScrollAxis& ay = PlayScrollY();
  const double sx = ax.AutoSpeed();
  const double sy = ay.AutoSpeed();
  const bool scrollRelative = NoScrollShare(SystemData);
  vx = vy = 0;

  if (speed < 0 && !bFlag2) {  // flee diagonally, away from the target
    const double m = std::fabs(speed) / std::sqrt(2.0);
    vx = fromX >= toX ? m : -m;
    vy = fromY >= toY ? m : -m;
    nDir = FacingOf(vx);
    if (scrollRelative) {
      vx += sx;
      vy += sy;
    } else if (lpRef && (bScrollSync != 0) != (lpRef->m_bScrollSync != 0)) {
      vx -= sx;
      vy -= sy;
    }
    return 0;
  }

  const double dx = toX - fromX;
  const double dy = toY - fromY;
  double d = std::sqrt(dx * dx + dy * dy);
  if (d == 0) d = 1;
  vx = speed * dx / d;
  vy = speed * dy / d;

  if (scrollRelative) {
    vx += sx;
    vy += sy;
  } else if (lpRef) {
    if (!lpRef->m_bScrollSync) {
      vx -= sx;
      vy -= sy;
    } else if (!bScrollSync && (ax.IsAutoScrolling() || ay.IsAutoScrolling())) {
      // Intercept a target carried by the camera: the direction whose speed
      // `speed` meets the target moving at (sx, sy). A zero divisor or no
      // real solution stops the computation with the speeds so far; a
      // non-finite speed gives way to the direct chase.
      const double directX = vx, directY = vy;
      const bool solved = Intercept(vx, vy, dx, dy, fromX - toX, fromY - toY, sx, sy);
      if (!std::isfinite(vx) || !std::isfinite(vy)) vx = directX, vy = directY;
      if (!solved) return 0;
    }
  }

  nDir = FacingOf(vx);
  return bArrival && std::fabs(dx) <= std::fabs(speed) && std::fabs(dy) <= std::fabs(speed);
}

namespace {

// One axis of the chase; `axis` is the camera axis the motion runs along.
double ChaseAxis(double from, double to, double speed, int bScrollSync, const cStageObj* lpRef,
                 const cScrollAxis& axis) {
  double v = to < from ? -speed : speed;
  if (NoScrollShare(SystemData) && !bScrollSync && lpRef && lpRef->m_bScrollSync)
    v += axis.AutoSpeed();
  return v;
}

}  // namespace

int ComputeChaseSpeedX(double& vx, double& vy, int& nDir, double fromX, double toX, double speed,
                       int bScrollSync, int bArrival, const cStageObj* lpRef) {
  vx = ChaseAxis(fromX, toX, speed, bScrollSync, lpRef, PlayScrollX());
  vy = 0;
  nDir = toX < fromX ? 1 : 2;
  return bArrival && std::fabs(speed) > std::fabs(toX - fromX);
}

int ComputeChaseSpeedY(double& vx, double& vy, int& nDir, double fromY, double toY, double speed,
                       int bScrollSync, int bArrival, const cStageObj* lpRef) {
  vy = ChaseAxis(fromY, toY, speed, bScrollSync, lpRef, PlayScrollY());
  vx = 0;
  nDir = 0;
  return bArrival && std::fabs(speed) > std::fabs(toY - fromY);
}
