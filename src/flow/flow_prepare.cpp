/*
 * Turns a command's stored numbers into the sub-step values its run state works with.
 * PrepareCmdRun fills in time, speed and direction first, then hands over to one routine per move
 * type. Those routines read these values back, since a timing mode may derive the speed from the
 * time or the time from the speed, so they must run after it.
 */
#include "flow/flow_prepare.h"

#include <cstdint>
#include <cstdlib>

#include "flow/flow_exec.h"
#include "flow/flow_loops.h"
#include "flow/flow_run.h"
#include "flow/flow_units.h"
#include "flow/move_fields.h"
#include "play/chara.h"
#include "records/flow_cmd.h"
#include "records/stage_data.h"

void PrepareCmdRun(cChara& c, cFlowCmdRun& run, cFlowCmd& cmd) {
  run.m_nTime = TenthsToSubSteps(cmd.m_nTime, cmd.m_nTimeStep, c.m_nLevel);
  if (cmd.m_pMove) {
    const cEdMove& m = *cmd.m_pMove;
    run.m_dSpeed = TenthsPerFrameToSpeed(MoveSpeed(m), MoveSpeedStep(m), c.m_nLevel);
    if (MoveInertia(m)) run.m_dMaxSpeed = MoveSecondSpeed(m) * 0.1 / FlowSubSteps();
    run.m_nDirMode = MoveDirCode(m);
  }
  // The types below belong to set 0, so a command of another set keeps just the values above.
  if (cmd.m_nSet != 0) return;
  switch (cmd.m_nType) {
    case kCmdStraight:
    case kCmdGroundTurn:
    case kCmdCharge:
    case kCmdAvoid: PrepareMove(c, run, cmd); break;
    case kCmdCircle: PrepareCircleMove(c, run, cmd); break;
    case kCmdHoming: PrepareHomingMove(c, run, cmd); break;
    case kCmdJump: PrepareJump(c, run, cmd); break;
    default: break;
  }
}

void PrepareMove(cChara& c, cFlowCmdRun& run, cFlowCmd& cmd) {
  if (!cmd.m_pMove) return;
  if (MoveTimingMode(*cmd.m_pMove) != 0) run.CalcMove(cmd, c.m_nLevel);
}

void PrepareHomingMove(cChara& c, cFlowCmdRun& run, cFlowCmd& cmd) {
  if (!cmd.m_pMove) return;
  const cEdMove& m = *cmd.m_pMove;
  run.m_nHomingLag = SaturateToInt((int64_t{MoveHomingLagStep(m)} * c.m_nLevel + MoveHomingLag(m)) * FlowSubSteps());
  PrepareMove(c, run, cmd);
}

void PrepareCircleMove(cChara& c, cFlowCmdRun& run, cFlowCmd& cmd) {
  if (!cmd.m_pMove) return;
  const cEdMove& m = *cmd.m_pMove;
  const int n = FlowSubSteps();
  const int level = c.m_nLevel;
  int d = 0;
  if (c.m_Def.m_nDir == 1) {
    // With both mirror flags set the direction flips twice and ends as it was, which leaves just
    // the half turn of 180 degrees.
    if (CircleMirror1(m)) {
      run.m_nDirMode = run.m_nDirMode == 0 ? 1 : run.m_nDirMode == 1 ? 0 : run.m_nDirMode;
      d = 180;
    }
    if (CircleMirror2(m)) run.m_nDirMode = run.m_nDirMode == 0 ? 1 : run.m_nDirMode == 1 ? 0 : run.m_nDirMode;
  }
  int64_t r = int64_t{CircleRadiusStep(m)} * level + CircleRadius(m);
  // Held to 0..20 before scaling: 3 with N = 2 gives 3 * 16 * 2 = 96.
  r = r < 0 ? 0 : r > 20 ? 20 : r;
  run.m_nRadius = static_cast<int>(r * 16 * n);
  run.m_nStartAngle = SaturateToInt((d + int64_t{CircleStartAngleStep(m)} * level + CircleStartAngle(m)) * n);
  run.m_nEndAngle = SaturateToInt((d + int64_t{CircleEndAngleStep(m)} * level + CircleEndAngle(m)) * n);
  const double span = CircleEndAngle(m) > CircleStartAngle(m) ? double(run.m_nEndAngle) - run.m_nStartAngle
                                                              : double(run.m_nStartAngle) - run.m_nEndAngle;
  switch (MoveTimingMode(m)) {
    // Speed from time, in degrees per sub-step. From 0 to 360 with N = 2 the span is 720, and 120
    // sub-steps give 720 / 120 / 2 = 3.
    case 0:
      // A time of 0 turns nothing instead of turning infinitely fast.
      run.m_dSpeed = run.m_nTime != 0 ? span / run.m_nTime / n : 0.0;
      break;
    // Time from speed, whereas mode 1 in CalcMove derives the speed.
    case 1: {
      const int t = run.m_dSpeed != 0 ? SaturateToInt(span / run.m_dSpeed / n) : 0;
      run.m_nTime = t == INT32_MIN ? INT32_MAX : std::abs(t);
      break;
    }
    default: break;
  }
}

void PrepareJump(cChara& c, cFlowCmdRun& run, cFlowCmd& cmd) {
  // The low byte is read as signed, so 255 means -1.
  const int h = static_cast<int8_t>(CmdParam(cmd, 2) & 0xFF);
  run.m_dSpeed = JumpSpeedForHalfBlocks(c, static_cast<int8_t>(h));
  const int tenths = JumpRiseTenths(c, static_cast<int8_t>(h));
  // The command's field has 16 bits, so the rise time is clamped before the cast, and the run time
  // is then taken from the clamped value.
  cmd.m_nTime = static_cast<int16_t>(tenths < INT16_MIN ? INT16_MIN : tenths > INT16_MAX ? INT16_MAX : tenths);
  run.m_nTime = TenthsToSubSteps(cmd.m_nTime, 0, 0);
}
