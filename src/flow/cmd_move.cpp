// Movement commands (types 2-10): straight moves by direction and angle or
// toward a point, walking that turns back at ledges, circling, charging and
// homing on a target, keeping inside the screen, stopping, turning and
// jumping. Each step hands a velocity to ApplyMoveVelocity; collision and the
// position update belong to the play loop.
#include <cmath>
#include <cstdlib>

#include "app/key_state.h"
#include "core/trig.h"
#include "flow/flow_env.h"
#include "flow/flow_exec.h"
#include "flow/flow_loops.h"
#include "flow/flow_run.h"
#include "flow/flow_units.h"
#include "flow/key_match.h"
#include "flow/move_fields.h"
#include "flow/move_toward.h"
#include "play/chara.h"
#include "play/map_block.h"
#include "play/scroll_axis.h"
#include "play/stage_geom.h"
#include "play/stage_lists.h"
#include "records/flow.h"
#include "records/flow_cmd.h"
#include "records/system_switches.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kInvSqrt2 = 0.7071067811865476;
// Horizontal speeds within this distance of zero count as standing still when PointVelocity picks
// a facing.
constexpr double kEps = 1e-8;

double Rad(double deg) { return deg * kPi / 180.0; }
double Deg(double rad) { return rad * 180.0 / kPi; }

// A movement command releases a character pinned to the screen by a warp.
void ReleaseFixedScreen(cChara& c) {
  c.m_nMoveWork[0] = 0;
  c.m_nMoveWork[1] = 0;
}

// Velocity and facing mode by direction code, with the optional angle.
void DirectionVelocity(cChara& c, cFlowCmdRun& run) {
  // Facing follows the resolved code and not the sign of the speed, so a negative speed moves the
  // character backwards while it still faces the way the code names.
  const int code = c.ResolveDirCode(run.m_nDirMode, 0, 1, c.m_bFlying);
  const double s = run.m_dSpeed;
  const bool fly = c.m_bFlying != 0;
  double vx = 0, vy = 0;
  int face = 0;
  switch (code) {
    case kDirCodeLeft: face = 1; break;
    case kDirCodeRight: face = 2; break;
    case kDirCodeUpLeft:
    case kDirCodeDownLeft: face = 1; break;
    case kDirCodeUpRight:
    case kDirCodeDownRight: face = 2; break;
    default: face = 0; break;
  }
  // On the ground the vertical part is dropped but a diagonal keeps its reduced share: up-left at
  // speed 10 gives vx -7.07 and vy 0, not a full -10.
  if (run.m_nAngle == 0) {
    switch (code) {
      case kDirCodeLeft: vx = -s; break;
      case kDirCodeRight: vx = s; break;
      case kDirCodeUp: vy = fly ? -s : 0; break;
      case kDirCodeDown: vy = fly ? s : 0; break;
      case kDirCodeUpLeft: vx = -s * kInvSqrt2, vy = fly ? -s * kInvSqrt2 : 0; break;
      case kDirCodeDownLeft: vx = -s * kInvSqrt2, vy = fly ? s * kInvSqrt2 : 0; break;
      case kDirCodeUpRight: vx = s * kInvSqrt2, vy = fly ? -s * kInvSqrt2 : 0; break;
      case kDirCodeDownRight: vx = s * kInvSqrt2, vy = fly ? s * kInvSqrt2 : 0; break;
      default: break;
    }
  } else {
    // Angles start at left and grow clockwise on the screen, where y points down: 0 left, 90 up,
    // 180 right, 270 down. With code right and angle 30 the sum is 210, so vx is +0.866 s and vy
    // +0.5 s, which is right and downward.
    int base = 0;
    // Without this flag an unlisted code would run on base 0 and move left; it has to give zero
    // velocity, as in the branch without an angle.
    bool known = true;
    switch (code) {
      case kDirCodeLeft: base = 0; break;
      case kDirCodeRight: base = 180; break;
      case kDirCodeUp: base = 90; break;
      case kDirCodeDown: base = 270; break;
      case kDirCodeUpLeft: base = 45; break;
      case kDirCodeDownLeft: base = 315; break;
      case kDirCodeUpRight: base = 135; break;
      case kDirCodeDownRight: base = 225; break;
      default: known = false; break;
    }
    if (known) {
      const double a = Rad(base + run.m_nAngle);
      vx = -Cos(a) * s;
      vy = fly ? -Sin(a) * s : 0;
    }
  }
  run.m_dVelX = vx;
  run.m_dVelY = vy;
  // For a character of fixed direction m_nFaceMode keeps whatever value it had before.
  if (!c.m_Def.m_bFixDir) run.m_nFaceMode = face;
}

// Velocity toward the goal of the point move.
void PointVelocity(cChara& c, cFlowCmdRun& run, const cEdMove& m) {
  const cScrollAxis& ax = PlayScrollX();
  const cScrollAxis& ay = PlayScrollY();
  // The character's centre in world pixels: the screen rectangle plus the scroll position. The
  // goals below are in the same space, so the two can be subtracted.
  const double cx = c.m_rcScreen[0] + (c.m_nSpriteW >> 1) + ax.m_dPos;
  const double cy = c.m_rcScreen[1] + (c.m_nSpriteH >> 1) + ay.m_dPos;
  const double ox = run.m_nOffsetX, oy = run.m_nOffsetY;
  double gx = 0, gy = 0;
  // Modes 2 and 3 add 16 to reach the middle of a 32-pixel cell: border cell 3 with offset 64
  // gives 96 + 64 + 16 = 176. An unlisted mode makes the character's own centre the goal, so the
  // distance and the velocity become zero.
  switch (MovePosMode(m)) {
    case 0: gx = c.m_dStartX + ox, gy = c.m_dStartY + oy; break;
    case 1: gx = cx + ox, gy = cy + oy; break;
    case 2: gx = ax.m_nBorder * 32 + ox + 16, gy = ay.m_nBorder * 32 + oy + 16; break;
    case 3: gx = ax.m_dPos + ox + 16, gy = ay.m_dPos + oy + 16; break;
    default: gx = cx, gy = cy; break;
  }
  // Leaving out an aim and blocking an axis differ. An axis without aim does not count in the
  // distance, so the other gets the full speed; a blocked axis still counts and only its result is
  // dropped. With dx 30, dy 40 and speed 10, blocking x leaves vy 8, while not aiming at x gives
  // vy 10.
  const double dx = MoveAimX(m) ? gx - cx : 0;
  const double dy = MoveAimY(m) ? gy - cy : 0;
  const double d = std::sqrt(dx * dx + dy * dy);
  const double s = run.m_dSpeed;
  double vx = 0, vy = 0;
  // At the goal itself the direction is undefined; the test avoids a division by zero and leaves
  // the velocity at zero.
  if (d != 0) {
    vx = MoveNoX(m) ? 0 : dx / d * s;
    vy = MoveNoY(m) ? 0 : dy / d * s;
  }
  // Taken from the velocity after the speed is applied, so here a negative speed also turns the
  // character away from the goal.
  if (!c.m_Def.m_bFixDir) run.m_nFaceMode = vx < -kEps ? 1 : vx > kEps ? 2 : 0;
  // Replaces the command's remaining time with distance over speed: 120 pixels at speed 40 give 3.
  // A zero speed never arrives and would divide by zero, so it keeps the time it had.
  if (MoveArrival(m) && s != 0) {
    run.m_nRemain = SaturateToInt(d / std::fabs(s));
    // Less than one unit of travel is left, so each axis that was really steering stops.
    if (run.m_nRemain < 1 && MoveStopOnArrival(m)) {
      if (MoveAimX(m) && !MoveNoX(m)) {
        vx = 0;
        run.m_nFaceMode = 0;
      }
      if (MoveAimY(m) && !MoveNoY(m)) vy = 0;
    }
  }
  run.m_dVelX = vx;
  run.m_dVelY = vy;
}

// Flying charges and homing: toward a point on both axes or on one.
void ChargeVelocity(cChara& c, cFlowCmdRun& run, const cEdMove& m, cChara* target, double x, double y) {
  // Blocking one axis selects the helper for the other, instead of cutting a component out of a
  // two-axis velocity.
  if (!MoveNoX(m) && !MoveNoY(m))
    MoveTowardXY(c, run, target, x, y, c.m_bScrollSync, MoveStopOnArrival(m));
  else if (MoveNoY(m))
    MoveTowardX(c, run, target, x, c.m_bScrollSync, MoveStopOnArrival(m));
  else
    MoveTowardY(c, run, target, y, c.m_bScrollSync, MoveStopOnArrival(m));
}

// In screen pixels, without the scroll position. CmdChargeMove measures both the character and its
// target this way, so the scroll cancels out of the difference.
double ScreenCentreX(const cChara& c) { return c.m_rcScreen[0] + (c.m_nSpriteW >> 1); }

// Any non-zero hit kind for the character's own team counts as ground. GroundTurnStep clamps both
// indices before calling.
bool GroundAt(const cChara& c, int col, int row) {
  return MapCellAt(col, row).GetHitKind(c.m_nTeam) != 0;
}

// The walk that turns back at ledges and when pushed aside.
void GroundTurnStep(cChara& c, cFlowCmdRun& run) {
  run.m_dVelY = 0;
  run.m_nFaceMode = 0;
  // Worked out again each step from the current facing. A turn at a ledge only sets the face mode;
  // ApplyMoveVelocity changes the facing afterwards, so the walk reverses in the next step.
  run.m_dVelX = c.GetDirSign() * run.m_dSpeed;
  // A push reverses both facing and velocity within this step. Direction 1 is right, and face mode
  // 1 turns left, mode 2 right.
  if (c.m_bPushedAside) {
    const bool facedRight = c.m_nDir == 1;
    run.m_nFaceMode = facedRight ? 1 : 2;
    run.m_dVelX = -run.m_dVelX;
    // Finds the character with the remembered serial and takes how far its x lies from the
    // remembered rectangle. A shift along the new walking direction is added twice, one against it
    // once: after facing right, d -3 adds -6 and d 3 adds 3. With no match only the reversal
    // remains.
    for (auto& other : Charas) {
      if (other.m_nSerial != c.m_nRideSerial) continue;
      const double d = other.m_dX - c.m_RideRect[0];
      const bool newWay = facedRight ? d < 0 : d > 0;
      run.m_dVelX += newWay ? 2 * d : d;
      break;
    }
    // Cleared so that one push causes one turn. The return also leaves the ledge test out for this
    // step.
    c.m_bPushedAside = 0;
    return;
  }
  // The foot row and columns are held inside the map before the cells are read.
  const int rows = PlayScrollY().m_nCells > 0 ? PlayScrollY().m_nCells : 1;
  // An axis without cells counts as having one, so that the clamps below give index 0 and not -1.
  const int cols = PlayScrollX().m_nCells > 0 ? PlayScrollX().m_nCells : 1;
  // Reaches just past the feet into the row underneath, then divides by 32: a bottom of 319 gives
  // 320.1, which is row 10.
  int row = SaturateToInt(c.m_dBottom + 1.1) >> 5;
  row = row < 0 ? 0 : row >= rows ? rows - 1 : row;
  const int colL = c.m_nCellLeft < 0 ? 0 : c.m_nCellLeft >= cols ? cols - 1 : c.m_nCellLeft;
  const int colR = c.m_nCellRight < 0 ? 0 : c.m_nCellRight >= cols ? cols - 1 : c.m_nCellRight;
  const bool left = GroundAt(c, colL, row);
  const bool right = GroundAt(c, colR, row);
  // Ground on both sides means no ledge, and ground on neither gives no side to turn to; the
  // facing stays in both cases.
  if (left == right) return;
  int face = left ? 1 : 2;
  // With a negative speed the character walks backwards, so it must face away from the ground to
  // move onto it. The OldGroundTurn switch leaves this swap out.
  if (run.m_dSpeed < 0 && !OldGroundTurn(SystemData)) face = face == 1 ? 2 : 1;
  run.m_nFaceMode = face;
}

// The velocity that brings a character back from beyond the screen edge.
void AvoidVelocity(cChara& c, cFlowCmdRun& run) {
  int code = run.m_nDirMode;
  const bool right = c.m_nDir == 1;
  // Codes 0, 1, 4 and 5 depend on the facing: facing right they become right, left, down and up,
  // facing left the opposites. Other codes pass through unchanged.
  switch (code) {
    case 0: code = right ? kDirCodeRight : kDirCodeLeft; break;
    case 1: code = right ? kDirCodeLeft : kDirCodeRight; break;
    case 4: code = right ? kDirCodeDown : kDirCodeUp; break;
    case 5: code = right ? kDirCodeUp : kDirCodeDown; break;
    default: break;
  }
  // A diagonal sets one flag per axis, so code 8 can act at the right edge through pl and at the
  // bottom edge through pu independently.
  const bool pl = code == 2 || code == 8 || code == 9;
  const bool pr = code == 3 || code == 10 || code == 11;
  const bool pu = code == 6 || code == 8 || code == 10;
  const bool pd = code == 7 || code == 9 || code == 11;
  run.m_dVelX = run.m_dVelY = 0;
  const double l = c.m_rcScreen[0], t = c.m_rcScreen[1], r = c.m_rcScreen[2], b = c.m_rcScreen[3];
  const double s = run.m_dSpeed;
  const cScrollAxis& ax = PlayScrollX();
  const cScrollAxis& ay = PlayScrollY();
  // Without auto-scroll a push comes only when less than 32 pixels of the 640 by 480 view still
  // hold the character: 608 is 640 - 32 and 448 is 480 - 32. Elsewhere the velocity stays zero.
  if (!ax.IsAutoScrolling()) {
    if (pl && l > 608)
      run.m_dVelX = -s;
    else if (pr && r < 32)
      run.m_dVelX = s;
    if (pu && t > 448)
      run.m_dVelY = -s;
    else if (pd && b < 32)
      run.m_dVelY = s;
    return;
  }
  const double cs = ax.m_dSpeed, p = ax.m_dPos, F = ax.m_nFar;
  // Under auto-scroll the margin widens with the scroll speed, and that speed is added to the
  // command's own: with cs 4 and s 6 the left push starts beyond 603 and gives -2. The tests on p
  // keep the push to times when the scroll is between its ends.
  if (pl && l > 608 - std::fabs(cs + 1) && p > 0 && cs + p <= F - 640)
    run.m_dVelX = cs - s;
    else if (pr && r < std::fabs(cs + 1) + 32 && cs + p > 0 && p < F - 640)
    run.m_dVelX = cs + s;
  const double e = ay.m_dSpeed, q = ay.m_dPos, G = ay.m_nFar;
  if (pu && t > 448 - std::fabs(e + 1) && q > 0 && e + q <= G - 480)
    run.m_dVelY = e - s;
  else if (pd && b < std::fabs(e + 1) + 32 && e + q > 0 && q < G - 480)
    run.m_dVelY = e + s;
}

}  // namespace

// The angle grows with the character's level: level 2, step 30 and angle 350 make 410, reduced to
// 50. The sum is 64-bit so that the product cannot overflow. Mirroring goes by the direction in
// the definition, not the current facing.
void cChara::CalcMoveAngle(cFlowCmdRun& run) {
  if (run.m_lpCmd == nullptr || !run.m_lpCmd->m_pMove) return;
  const cEdMove& m = *run.m_lpCmd->m_pMove;
  int64_t a = int64_t{m_nLevel} * MoveAngleStep(m) + MoveAngle(m);
  if (MoveAngleMirror(m) && m_Def.m_nDir == 1) a = 360 - a;
  // Comes after the mirroring because a mirrored 0 is 360 and must become 0 again;
  // DirectionVelocity and CmdChargeMove take 0 to mean no angle. A negative result stays as it is,
  // which sine and cosine accept.
  if (a >= 360) a %= 360;
  run.m_nAngle = static_cast<int>(a);
}

// Whole cells and single pixels are joined into one offset: 2 cells and 5 dots give 69, or -69
// mirrored. Both mirror flags hang on the same definition direction, the vertical one too.
void cChara::CalcMoveOffset(cFlowCmdRun& run) {
  if (run.m_lpCmd == nullptr || !run.m_lpCmd->m_pMove) return;
  const cEdMove& m = *run.m_lpCmd->m_pMove;
  int x = MoveTargetXBl(m) * 32 + MoveTargetXDot(m);
  int y = MoveTargetYBl(m) * 32 + MoveTargetYDot(m);
  if (m_Def.m_nDir == 1) {
    if (MoveMirrorX(m)) x = -x;
    if (MoveMirrorY(m)) y = -y;
  }
  run.m_nOffsetX = x;
  run.m_nOffsetY = y;
}

// The common end of the movement commands here. It turns the character, adds the velocity and
// returns the animation result that the commands pass on. bForce turns even a character of fixed
// direction, but the command's keep-facing flag outranks it.
int cChara::ApplyMoveVelocity(double vx, double vy, int nFaceMode, cFlowCmdRun& run, const cEdMove& m, int bForce) {
  if (!MoveKeepFacing(m) && (!m_Def.m_bFixDir || bForce)) {
    if (nFaceMode == 1) m_nDir = 0;
    if (nFaceMode == 2) m_nDir = 1;
  }
  if (MoveInertia(m)) {
    auto axis = [&](double v, double& carried, int& friction) {
      double step = PerSecondToFrame(v);
      // Only a push against the carried motion is scaled by the inertia factor. Any other push, a
      // zero one included, clears the friction flag of that axis.
      if ((carried > 0 && v < 0) || (carried < 0 && v > 0))
        step *= MoveInertiaFactor(m);
      else
        friction = 0;
      carried += step;
      // The limit is taken without its sign, so a negative maximum works like a positive one.
      // Carried 4.8 plus step 0.5 under limit 5 ends at 5.
      const double lim = std::fabs(run.m_dMaxSpeed);
      if (carried > lim) carried = lim;
      if (carried < -lim) carried = -lim;
    };
    axis(vx, m_dAccelX, m_bFrictionX);
    axis(vy, m_dAccelY, m_bFrictionY);
  } else {
    // Added and not assigned, so several movement commands in the same step sum up.
    m_dSpeedX += vx;
    m_dSpeedY += vy;
  }
  // A command with its own animation returns here, leaving m_bCmdMoved and the current sequence
  // untouched.
  if (MoveOwnAnime(m)) return MoveOwnAnime(m);
  m_bCmdMoved = 1;
  return m_Anim.ChangeSeq(m_bFlying ? 3 : 1, 1);
}

int CmdStraightMove(cChara& c, cFlowCmdRun& run) {
  ReleaseFixedScreen(c);
  if (!run.m_lpCmd->m_pMove) return 0;
  const cEdMove& m = *run.m_lpCmd->m_pMove;
  // The velocity is worked out in the first step only and kept in the run, so later steps do not
  // aim again.
  if (!run.m_bStarted) {
    run.m_bStarted = 1;
    c.CalcMoveAngle(run);
    if (MoveMode(m) == 1) {
      c.CalcMoveOffset(run);
      PointVelocity(c, run, m);
    } else {
      DirectionVelocity(c, run);
    }
    if (!c.m_bFlying) run.m_dVelY = 0;
  } else {
    if (!c.m_bFlying) run.m_dVelY = 0;
    // When the facing has changed since the last step, the stored velocity is negated and stays so
    // until the next change. Point moves take part only under the OldMirror switch.
    if (MoveMirrorOnTurn(m) && (MoveMode(m) == 0 || OldMirror(SystemData)) && c.m_Def.m_bFixDir == 1 &&
        c.m_nDir != run.m_nLastDir) {
      run.m_dVelX = -run.m_dVelX;
      run.m_dVelY = -run.m_dVelY;
    }
  }
  // Applies the axis blocks to direction moves as well; PointVelocity has already applied them for
  // point moves, whatever the switch says.
  if (!OldAxis(SystemData)) {
    if (MoveNoX(m)) run.m_dVelX = 0;
    if (MoveNoY(m)) run.m_dVelY = 0;
  }
  const int r = c.ApplyMoveVelocity(run.m_dVelX, run.m_dVelY, run.m_nFaceMode, run, m, 0);
  // Stored after the velocity is applied, so the next comparison sees only turns made in between.
  run.m_nLastDir = c.m_nDir;
  return r;
}

int CmdGroundTurnMove(cChara& c, cFlowCmdRun& run) {
  if (c.m_bFlying) return 0;
  ReleaseFixedScreen(c);
  if (!run.m_lpCmd->m_pMove) return 0;
  const cEdMove& m = *run.m_lpCmd->m_pMove;
  // While a knock is acting the character keeps its facing and both turn tests are skipped; a push
  // flag set meanwhile waits for a later step.
  if (c.m_dKnockX != 0 || c.m_dKnockY != 0) {
    run.m_dVelX = c.GetDirSign() * run.m_dSpeed;
    run.m_dVelY = 0;
    run.m_nFaceMode = 0;
  } else {
    GroundTurnStep(c, run);
  }
  // Forced, because turning is the point of this walk and has to work for a character of fixed
  // direction too.
  return c.ApplyMoveVelocity(run.m_dVelX, run.m_dVelY, run.m_nFaceMode, run, m, 1);
}

int CmdCircleMove(cChara& c, cFlowCmdRun& run) {
  if (run.m_nRadius == 0) return 0;
  ReleaseFixedScreen(c);
  if (!run.m_lpCmd->m_pMove) return 0;
  const cEdMove& m = *run.m_lpCmd->m_pMove;
  if (!run.m_bStarted) {
    run.m_bStarted = 1;
    // Both axes start from the same angle; the offset passed for the vertical one below is what
    // separates them.
    run.m_dPhaseX = run.m_nStartAngle;
    run.m_dPhaseY = run.m_nStartAngle;
  }
  // Modes 2 and 3 go by the current facing: 2 gives 1 when facing right, 3 gives 1 when facing
  // left. It is read every step, so a turn in mid-circle changes the sense.
  int s = run.m_nDirMode;
  if (s == 2) s = c.m_nDir == 1 ? 1 : 0;
  else if (s == 3) s = c.m_nDir == 0 ? 1 : 0;
  const double t = FlowSubSteps() * run.m_dSpeed;
  double vx = 0, vy = 0;
  if (!MoveNoX(m)) vx -= WaveStep(run.m_nRadius, 1, run.m_dPhaseX, t, 0) * run.m_dSpeed;
  // The offsets 90 and 270 lie half a turn apart, which makes the two senses of the circle. On the
  // ground only the horizontal swing remains.
  if (!MoveNoY(m) && c.m_bFlying) vy -= WaveStep(run.m_nRadius, 1, run.m_dPhaseY, t, s != 0 ? 90 : 270) * run.m_dSpeed;
  run.m_dVelX = vx;
  run.m_dVelY = vy;
  return c.ApplyMoveVelocity(vx, vy, 0, run, m, 0);
}

int CmdChargeMove(cChara& c, cFlowCmdRun& run) {
  ReleaseFixedScreen(c);
  if (!run.m_lpCmd->m_pMove) return 0;
  const cEdMove& m = *run.m_lpCmd->m_pMove;
  if (!run.m_bStarted) {
    // Set before the target is looked up, so a charge without a living target is not tried again:
    // later steps apply the zero velocity stored below.
    run.m_bStarted = 1;
    c.CalcMoveAngle(run);
    c.CalcMoveOffset(run);
    cChara* target = c.m_vTarget.At(MoveTargetSlot(m));
    if (target == nullptr || target->m_bDead) {
      // A dead target leaves no velocity from an earlier run behind.
      run.m_dVelX = run.m_dVelY = 0;
      return 0;
    }
    if (c.m_bFlying) {
      double x, y;
      GetMoveTargetPoint(*target, run, x, y);
      ChargeVelocity(c, run, m, target, x, y);
    } else if (MoveNoX(m)) {
      run.m_dVelX = 0;
    } else {
      ComputeChaseSpeedX(run.m_dVelX, run.m_dVelY, run.m_nFaceMode, ScreenCentreX(c),
                         ScreenCentreX(*target) + run.m_nOffsetX, run.m_dSpeed, c.m_bScrollSync, 0, target);
    }
    // The angle turns the aimed direction and rebuilds the velocity from the full command speed,
    // replacing the length the aiming gave it.
    if (run.m_nAngle != 0) {
      const double s = run.m_dSpeed;
      if (OldChargeAngle(SystemData)) {
        const double th = std::trunc(Deg(Atan2(run.m_dVelX, run.m_dVelY)) + 90) + run.m_nAngle;
        run.m_dVelX = Cos(Rad(th)) * s;
        if (c.m_bFlying) run.m_dVelY = -Sin(Rad(th)) * s;
      } else {
        // Uses the scale of DirectionVelocity, 0 for left and clockwise, in whole degrees. A
        // velocity straight to the right gives 0 + 180; angle 30 makes 210, so a flying character
        // goes right and downward.
        const double th = std::trunc(Deg(Atan2(run.m_dVelY, run.m_dVelX)) + 180) + run.m_nAngle;
        run.m_dVelX = -Cos(Rad(th)) * s;
        if (c.m_bFlying) run.m_dVelY = -Sin(Rad(th)) * s;
      }
    }
  } else if (!c.m_bFlying) {
    // A charge begun in flight loses its vertical part once the character is no longer flying, and
    // does not get it back on taking off again.
    run.m_dVelY = 0;
  }
  return c.ApplyMoveVelocity(run.m_dVelX, run.m_dVelY, run.m_nFaceMode, run, m, 0);
}

int CmdHomingMove(cChara& c, cFlowCmdRun& run) {
  ReleaseFixedScreen(c);
  if (!run.m_lpCmd->m_pMove) return 0;
  const cEdMove& m = *run.m_lpCmd->m_pMove;
  cChara* target = c.m_vTarget.At(MoveTargetSlot(m));
  // Returns before m_nStep advances, so the lag count stands still while there is no living
  // target.
  if (target == nullptr || target->m_bDead) return 0;
  if (!run.m_bStarted) {
    run.m_bStarted = 1;
    c.CalcMoveOffset(run);
  }
  if (!c.m_bFlying && MoveNoX(m)) return 0;
  FlowPoint now;
  if (c.m_bFlying)
    GetMoveTargetPoint(*target, run, now.x, now.y);
  else
    now.x = ScreenCentreX(*target) + run.m_nOffsetX;
  auto chase = [&](const FlowPoint& p) {
    if (c.m_bFlying)
      ChargeVelocity(c, run, m, target, p.x, p.y);
    else
      MoveTowardX(c, run, target, p.x, c.m_bScrollSync, MoveStopOnArrival(m));
  };
  // With a lag the aim is renewed every n steps, toward the point stored at the renewal before.
  // For n 10, step 0 aims at the current point and stores it, step 10 aims at that same point and
  // stores a new one, and step 20 aims at the point from step 10. Between renewals the velocity in
  // the run is used again.
  const int n = run.m_nHomingLag;
  const int k = run.m_nStep;
  if (n == 0) {
    chase(now);
  } else if (k == 0) {
    run.m_vHoming.clear();
    run.m_vHoming.push_back(now);
    chase(now);
  } else if (k % n == 0) {
    const FlowPoint old = run.m_vHoming.empty() ? now : run.m_vHoming.front();
    chase(old);
    run.m_vHoming.clear();
    run.m_vHoming.push_back(now);
  }
  if (!c.m_bFlying) run.m_dVelY = 0;
  const int r = c.ApplyMoveVelocity(run.m_dVelX, run.m_dVelY, run.m_nFaceMode, run, m, 0);
  ++run.m_nStep;
  return r;
}

int CmdAvoidMove(cChara& c, cFlowCmdRun& run) {
  ReleaseFixedScreen(c);
  if (!run.m_lpCmd->m_pMove) return 0;
  const cEdMove& m = *run.m_lpCmd->m_pMove;
  // Worked out anew each step, since it depends on where the character stands on the screen now.
  AvoidVelocity(c, run);
  if (!c.m_bFlying) run.m_dVelY = 0;
  const int r = c.ApplyMoveVelocity(run.m_dVelX, run.m_dVelY, run.m_nFaceMode, run, m, 0);
  ++run.m_nStep;
  return r;
}

int CmdStopMove(cChara& c, cFlowCmdRun& run) {
  (void)run;
  // Wipes what earlier commands of this step have added; a movement command that runs afterwards
  // adds its velocity again.
  c.m_dSpeedX = c.m_dSpeedY = 0;
  c.m_dAccelX = c.m_dAccelY = 0;
  c.m_dKnockX = c.m_dKnockY = 0;
  ReleaseFixedScreen(c);
  c.m_bGravityOff = 1;
  return 0;
}

int CmdChangeDir(cChara& c, cFlowCmdRun& run) {
  // Acts only on characters of fixed direction; the others take their facing from their movement.
  if (!c.m_Def.m_bFixDir) return 0;
  if (run.m_nStep == 0) {
    const cFlowCmd& cmd = *run.m_lpCmd;
    RequestCmdSound(c, cmd);
    const int p = CmdParam(cmd, 0);
    switch (p) {
      case 0: c.m_nDir = 0; break;
      case 1: c.m_nDir = 1; break;
      // The values go in pairs per target slot, even for toward and odd for away: 5 means slot 1,
      // away.
      case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: {
        cChara* t = c.m_vTarget.At((p - 2) / 2);
        if (t == nullptr) return 0;  // tried again in the next step
        const bool toRight = t->m_dX + t->m_nWidth / 2.0 > c.m_dX + c.m_nWidth / 2.0;
        const bool toward = p % 2 == 0;
        // A target on the right faced toward, or one on the left faced away from, gives right.
        // Equal centres count as a target on the left.
        c.m_nDir = (toRight == toward) ? 1 : 0;
        break;
      }
      case 10:
        // Any other wall side leaves the facing alone.
        if (c.m_nWallSide == 0 || c.m_nWallSide == 1) c.m_nDir = c.m_nWallSide;
        break;
      case 11:
        if (c.m_nWallSide == 0 || c.m_nWallSide == 1) c.m_nDir = 1 - c.m_nWallSide;
        break;
      default: break;
    }
  }
  // The count wraps to zero, so the direction is chosen again every 6 * FlowSubSteps() steps: with
  // 2 sub-steps, every 12.
  if (++run.m_nStep >= 6 * FlowSubSteps()) run.m_nStep = 0;
  return 0;
}

int CmdJump(cChara& c, cFlowCmdRun& run) {
  ReleaseFixedScreen(c);
  const cFlowCmd& cmd = *run.m_lpCmd;
  cJumpArgs a;
  a.nType = CmdParam(cmd, 0);
  // Parameters the command does not have are passed as 0.
  for (int i = 0; i < 5; ++i) a.nParam[i] = i < static_cast<int>(cmd.m_vParam.size()) ? cmd.m_vParam[i] : 0;
  a.nTime = run.m_nTime;
  a.nSubSteps = run.m_nStep;
  a.dSpeed = run.m_dSpeed;
  a.bStarted = run.m_bStarted;
  a.nSound = cmd.m_nSound;
  a.bOnScreenOnly = cmd.m_bSoundInScreen;
  // The held state is tested against the last recorded key step of the running flow; without one,
  // the key fields keep their defaults. A stage character is tested against the keys of player 0.
  if (cFlowRun* fr = FlowCurrent().m_lpRun; fr != nullptr && !fr->m_vKeyStep.empty()) {
    a.bKeysRecorded = 1;
    const int player = c.m_bStageChara ? 0 : c.m_Def.m_nPlayerNo;
    a.bHeld = CheckKeysNow(KeyStates.At(player), *fr->m_vKeyStep.back());
  }
  c.Jump(a);
  // Speed and started flag are copied back, so what Jump changes in them is carried into the next
  // step.
  run.m_dSpeed = a.dSpeed;
  run.m_bStarted = a.bStarted;
  // An ended jump ends the command by using up its remaining time.
  if (a.bEnd) run.m_nRemain = 0;
  ++run.m_nStep;
  return 0;
}
