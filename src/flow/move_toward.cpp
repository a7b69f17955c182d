/*
 * Steers a movement run toward a point and, on a stopping arrival, settles the mover there. The
 * chase helpers write velocity and facing mode into the run; when they report a result and bStop
 * is set, Arrive places the mover by contact and clears the run's pending speeds. The helper's
 * result goes back to the caller either way.
 */
#include "flow/move_toward.h"

#include "flow/flow_run.h"
#include "flow/move_fields.h"
#include "play/chara.h"
#include "play/stage_geom.h"
#include "records/flow_cmd.h"

namespace {

// The half size is a whole-number shift, so an odd width loses its half pixel: left 100 and width
// 33 give 116.
double CentreX(const cChara& c) { return c.m_rcScreen[0] + (c.m_nSpriteW >> 1); }
double CentreY(const cChara& c) { return c.m_rcScreen[1] + (c.m_nSpriteH >> 1); }

bool KeepRects(const cFlowCmdRun& run) {
  return run.m_lpCmd != nullptr && run.m_lpCmd->m_pMove && MoveKeepRects(*run.m_lpCmd->m_pMove);
}

// axes is a bit set: 1 is x, 2 is y, 3 both; the coordinate of an absent axis comes in as 0 and is
// not read.
void Arrive(cChara& mover, cFlowCmdRun& run, cChara* ref, double x, double y, int axes) {
  if (!KeepRects(run)) {
    mover.UpdateScreenRect();
    if (ref != nullptr) ref->UpdateScreenRect();
  }
  if (axes == 3)
    mover.SetCenterByContact(x, y, &run);
  else if (axes == 1)
    mover.SetCenterXByContact(x, &run);
  else
    mover.SetCenterYByContact(y, &run);
  run.ClearPendingSpeeds();
}

}  // namespace

int MoveTowardXY(cChara& mover, cFlowCmdRun& run, cChara* ref, double x, double y, int bScrollSync, int bStop) {
  const int r = ComputeChaseSpeed(run.m_dVelX, run.m_dVelY, run.m_nFaceMode, CentreX(mover), CentreY(mover), x, y,
                                  run.m_dSpeed, bScrollSync, 0, bStop, ref);
  if (r && bStop) Arrive(mover, run, ref, x, y, 3);
  return r;
}

int MoveTowardX(cChara& mover, cFlowCmdRun& run, cChara* ref, double x, int bScrollSync, int bStop) {
  const int r = ComputeChaseSpeedX(run.m_dVelX, run.m_dVelY, run.m_nFaceMode, CentreX(mover), x, run.m_dSpeed,
                                   bScrollSync, bStop, ref);
  if (r && bStop) Arrive(mover, run, ref, x, 0, 1);
  return r;
}

int MoveTowardY(cChara& mover, cFlowCmdRun& run, cChara* ref, double y, int bScrollSync, int bStop) {
  const int r = ComputeChaseSpeedY(run.m_dVelX, run.m_dVelY, run.m_nFaceMode, CentreY(mover), y, run.m_dSpeed,
                                   bScrollSync, bStop, ref);
  if (r && bStop) Arrive(mover, run, ref, 0, y, 2);
  return r;
}

void GetMoveTargetPoint(const cChara& obj, const cFlowCmdRun& run, double& x, double& y) {
  x = CentreX(obj);
  y = CentreY(obj);
  // A run without a command or move part has no locks, so both offsets apply.
  const cEdMove* m = run.m_lpCmd != nullptr && run.m_lpCmd->m_pMove ? &*run.m_lpCmd->m_pMove : nullptr;
  if (m == nullptr || !MoveNoX(*m)) x += run.m_nOffsetX;
  if (m == nullptr || !MoveNoY(*m)) y += run.m_nOffsetY;
}
