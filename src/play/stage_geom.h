#pragma once
// Geometry helpers of the stage objects that stand on their own: waves,
// knock-back, per-second rates, range spans and the velocity toward a point.
// N below is the stage's number of movement sub-steps per frame.

class cStageObj;

// The displacement of a cosine wave for one sub-step: amplitude a, angular
// speed b in degrees per frame, start angle c. Uses the phase before the call,
// then advances it by dStep and wraps it once at N x 360.
double WaveStep(double a, double b, double& dPhase, double dStep, double c);
// The sine counterpart with the same phase handling: -(k sin(...) (k / N) a) / N.
double WaveStepSin(double a, double b, double& dPhase, double dStep, double c);

// Knock-back speeds for an impact (-20..20) along (dx, dy): each component
// grows with the square root of its share of the impact. An impact of 0
// leaves both speeds as they are.
void ComputeKnockback(double& vx, double& vy, int nImpact, double dx, double dy);

// A rate per second as a rate per sub-step.
double PerSecondToFrame(double x);

// One axis of a range: the centre of [pos, pos + size), widened to the
// object's edges and then by `before` and `after` on the sides that have a
// range (or to the edges alone for a centred range of 0).
void RangeSpan(int& nLow, int& nHigh, int nPos, int nSize, int nBefore, int nAfter, int bFlag);
// 1 when the span of the own object meets [other low + margin, other high -
// margin]. A vertical test drops the bottom margin of a reference whose body
// fills its sprite (unless the system data keeps the older rule).
int RangeShapeTest(int nPos, int nSize, int nOtherLow, int nOtherHigh, int nMargin, int nBefore,
                   int nAfter, int bFlag, int bVertical, const cStageObj* lpOther);

// The velocity from a point toward a target at `speed` (a negative speed
// flees diagonally unless bFlag2 is set), with the camera's auto-scroll taken
// into account for the mover and the reference object. Fills vx, vy and the
// facing code (0 none, 1 left, 2 right). Returns 1 when bArrival is set and
// both distances are within |speed|.
int ComputeChaseSpeed(double& vx, double& vy, int& nDir, double fromX, double fromY, double toX,
                      double toY, double speed, int bScrollSync, int bFlag2, int bArrival,
                      const cStageObj* lpRef);
// One axis only: +-speed toward the target, the other speed 0; facing 1 or
// 2 for x, 0 for y. Returns 1 when bArrival is set and |speed| > |distance|.
int ComputeChaseSpeedX(double& vx, double& vy, int& nDir, double fromX, double toX, double speed,
                       int bScrollSync, int bArrival, const cStageObj* lpRef);
int ComputeChaseSpeedY(double& vx, double& vy, int& nDir, double fromY, double toY, double speed,
                       int bScrollSync, int bArrival, const cStageObj* lpRef);
